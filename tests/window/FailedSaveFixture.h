// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Shared support of the tests of failing saves: the formats each with its
// own encoder, the picture sizes, and what a failed save must leave: the
// message, the old file byte for byte (or no file where there was none),
// no file beside it, and the picture, the view and the dialog as they were.

#include "PictureCommandsFixture.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

// One file name per encoder: the five of the table, the vectors, and one
// format beyond the table that Qt's writers know.
inline const char* const kEncoderFileNames[] = {"bild.png", "bild.jpg", "bild.tif", "bild.bmp",
                                                "bild.xpm", "bild.svg", "bild.ppm"};

// The picture a save writes: small and cleared, or the window's first
// picture at the layout's size.
enum class SavedPicture { SmallCleared, Large };

// What the window shows and keeps besides the picture's pixels.
struct WindowState {
    PictureCopy Picture;
    bool Fitted;
    QSize PictureWidget;
    std::string Caption;
    int Horz, Vert;
};

class FailedSaveTest : public PictureCommandsTest {
protected:
    void TearDown() override;

    // Makes the picture of the given kind.
    void MakePicture(SavedPicture kind);
    WindowState StateNow();
    // The save through the dialog, answered with the path, failed: the
    // message once, nothing else reported, the target holding `old` (no
    // file when there is none), the folder holding `entries`, and the
    // window as it was.
    void ExpectFailedSave(const QString& path, const std::optional<QByteArray>& old, const QStringList& entries,
                          const WindowState& before);
};
