// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Everything modal or outside the program goes through one seam: the save
// dialog, message boxes, the standard error report and the clipboard. The
// default talks to the desktop; tests install their own, so nothing blocks.

#include <string>

class TBitmap;

// What the save dialog is asked with; FileName is also the answer.
struct TSaveDialogRequest {
    std::string Filters;  // the widget toolkit's form: one "Description (*.a *.b)" a line
    std::string DefaultExt;
    std::string FileName;
    bool OverwritePrompt = false;
};

class TPlatformSeam {
public:
    virtual ~TPlatformSeam() = default;
    // Runs the dialog modally; true when a file name was chosen.
    virtual bool ExecuteSaveDialog(TSaveDialogRequest& request);
    // The plain message box: the text and an OK button.
    virtual void ShowMessage(const std::string& text);
    // The standard error report for an error no handler caught.
    virtual void ReportException(const std::string& className, const std::string& message);
    // Replaces the clipboard's content by the bitmap.
    virtual void PutBitmapOnClipboard(const TBitmap& bitmap);
};

// Installs a seam (nullptr restores the desktop's); it is not owned.
// Returns the one it replaces (nullptr for the desktop's).
TPlatformSeam* SetPlatformSeam(TPlatformSeam* seam);
TPlatformSeam& PlatformSeam();
