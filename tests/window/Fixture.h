// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Shared support of the window tests: an offscreen application for the
// whole test program, the real main window built from its layout, a seam
// that answers every dialog and message box instead of a person, and the
// user's actions on the window's controls.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ColorList.h"
#include "MainWindow.h"
#include "PictureCopy.h"
#include "PictureView.h"
#include "UpDownArrows.h"
#include "PlatformSeam.h"
#include "ProcessState.h"
#include "Runtime.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QWidget>

// Answers dialogs and records messages; nothing blocks.
class FakeSeam : public TPlatformSeam {
public:
    bool ExecuteSaveDialog(TSaveDialogRequest& request) override;
    void ShowMessage(const std::string& text) override;
    void ReportException(const std::string& className, const std::string& message) override;
    void PutBitmapOnClipboard(const TBitmap& bitmap) override;

    // Save dialog: the name to choose, or cancel when empty; what it was
    // last asked with.
    std::string SaveFileName;
    int SaveDialogRuns = 0;
    TSaveDialogRequest LastRequest;
    std::vector<std::string> Messages;
    std::vector<std::string> Errors;
    // Runs while a message box "is open" (for cursor checks and nesting).
    std::function<void(const std::string&)> WhileMessageOpen;
    // Runs while the save dialog "is open".
    std::function<void()> WhileDialogOpen;
    // Clipboard: use the desktop's (default) or fail.
    bool ClipboardFails = false;
    bool UseRealClipboard = true;
    int ClipboardWrites = 0;
};

// Whether the override cursor is the hourglass.
bool HourglassShown();

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds a fresh window from its layout (hidden); Show() shows it at its
    // layout size and waits for its first drawing.
    void BuildWindow();
    void Show();
    // Handles pending events for a while.
    void Pump(int milliseconds = 0);
    void ResizeWindow(int width, int height);

    // A user's mouse click on a widget.
    void Click(QWidget* widget);
    // A user's click on a row of a colour list.
    void ClickRow(ColorList* list, int row);
    // Empties an edit, then types the text: one change for the emptying
    // (if the edit held text) and one per character.
    void Type(QLineEdit* edit, const std::string& text);
    // Types over the edit's whole text: one change per character.
    void TypeOver(QLineEdit* edit, const std::string& text);
    void Key(QWidget* widget, int qtKey);

    // An edit's text, and setting it as the program does (one change).
    static std::string Text(const QLineEdit* edit) { return edit->text().toStdString(); }
    static void SetText(QLineEdit* edit, const std::string& text) { edit->setText(QString::fromStdString(text)); }
    // The three parameter fields at once, as a program sets them.
    void SetFields(const std::string& R, const std::string& r, const std::string& d);
    // The kind choice: the checked button's index, -1 for none; checking
    // one as the program does (a change of the choice); none checked.
    int KindIndex() { return form->kindChoice->checkedId(); }
    void SetKind(int index) { form->kindChoice->button(index)->setChecked(true); }
    void ClearKind();
    QAbstractButton* KindButton(int index) { return form->kindChoice->button(index); }

    TBitmap& Picture() { return form->pictureView->bitmap(); }
    PictureCopy CopyOfPicture() { return PictureCopy::Of(Picture()); }
    int HorzPosition() { return form->pictureView->horizontalPosition(); }
    int VertPosition() { return form->pictureView->verticalPosition(); }
    void ScrollTo(int horz, int vert);

    // Number of pixels that differ from black.
    static long CountLitPixels(TBitmap& bitmap) { return PictureCopy::Of(bitmap).Lit(); }

    MainWindow* form = nullptr;
    FakeSeam seam;

private:
    void FreeWindow();

    std::unique_ptr<MainWindow> FOwned;
    std::optional<ProcessStateGuard> FState;
};
