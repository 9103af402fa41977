// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Shared support of the picture commands' tests: the window shown at start,
// the ways a user saves, switches to live drawing and acts in the middle of
// one, and helpers that look at pictures and files.

#include "Fixture.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <string>

#include <sys/resource.h>

inline const std::string kSaveFailed = "Konnte Datei nicht speichern!";
inline const std::string kCopied = "Die Grafik wurde in die Zwischenablage kopiert!";

constexpr std::uint32_t kBlackWord = 0xFF000000;

constexpr int kRowRed = 9;
constexpr int kRowTeal = 6;
constexpr int kRowBtnFace = 37;
constexpr int kRowForm = 50;

// The image as 0xFFRRGGBB words, the bitmap's own pixel form.
PictureCopy CopyOfImage(const QImage& image);
// The desktop's button face, read from the widget toolkit's own palette.
std::uint32_t ButtonFaceWord();
// Mean difference per channel, 0 ... 255.
double MeanChannelDifference(const PictureCopy& a, const PictureCopy& b);
// The largest difference of one channel.
int ChannelDistance(std::uint32_t a, std::uint32_t b);
QByteArray ReadAll(const QString& path);
void WriteAll(const QString& path, const QByteArray& bytes);
// The process's resident memory in kB, once the C library has given back
// what it keeps of freed memory (it keeps blocks of a few MB for reuse).
long ResidentKbWithoutFreeHeap();
// A folder's entries, hidden ones too, by name.
QStringList Entries(const QString& dir);

class PictureCommandsTest : public MainWindowTest {
protected:
    void SetUp() override;

    // A user's click on a row of a colour list.
    void SelectRow(ColorList* box, int row);
    // Saves through the dialog, answered with this name.
    void SaveAs(const QString& path);
    // Saves so while the process may write files of at most `bytes` bytes,
    // as on a disk that runs out of room; false when the limit cannot be set.
    bool SaveAsWithRoomFor(const QString& path, rlim_t bytes);
    // Switches the drawings to live ones; the switch itself draws a short curve.
    void UseLiveDrawing();
    // Runs `action` once from the pump of a live drawing, in the middle of
    // its plotting pass.
    void InTheMiddleOfThePlottingPass(std::function<void()> action);

    QTemporaryDir dir;
    bool actionRan = false;
};
