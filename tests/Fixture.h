#pragma once
// Shared test support: an offscreen application for the whole test program,
// the real main window built from its layout, and a seam that answers every
// dialog and message box instead of a person.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Forms.h"
#include "MainForm.h"
#include "Runtime.h"

class QWidget;

// Answers dialogs and records messages; nothing blocks.
class FakeSeam : public TPlatformSeam {
public:
    bool ExecuteSaveDialog(TSavePictureDialog& dialog) override;
    void ShowMessage(const std::string& text) override;
    void ReportException(const std::string& className, const std::string& message) override;
    void PutBitmapOnClipboard(const TBitmap& bitmap) override;

    // Save dialog: the name to choose, or cancel when empty.
    std::string SaveFileName;
    int SaveDialogRuns = 0;
    std::vector<std::string> Messages;
    std::vector<std::string> Errors;
    // Runs while a message box "is open" (for cursor checks and nesting).
    std::function<void(const std::string&)> WhileMessageOpen;
    // Clipboard: use the desktop's (default) or fail.
    bool ClipboardFails = false;
    bool UseRealClipboard = true;
    int ClipboardWrites = 0;
};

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

    // A user's mouse click on a control's widget (or on a given widget).
    void Click(TControl* control);
    void ClickWidget(QWidget* widget);
    // Replaces an edit's text by typing, one change per character.
    void Type(TLabeledEdit* edit, const std::string& text);
    void Key(TControl* control, int qtKey);

    // Number of pixels that differ from black.
    static long CountLitPixels(TBitmap& bitmap);

    TfrmMainForm* form = nullptr;
    FakeSeam seam;

private:
    std::unique_ptr<TfrmMainForm> FOwned;
};
