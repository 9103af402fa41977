// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The save-picture dialog and the plain message box, both modal and both
// answered through the platform seam.

#include <string>

#include "Classes.h"

class TSavePictureDialog : public TComponent {
public:
    explicit TSavePictureDialog(TComponent* owner) : TComponent(owner) {}
    const char* ClassName() const override { return "TSavePictureDialog"; }
    // Runs modally; true when a file name was chosen (then in FileName).
    bool Execute();
    const std::string& FileName() const { return FFileName; }
    void SetFileName(const std::string& f) { FFileName = f; }
    const std::string& DefaultExt() const { return FDefaultExt; }
    // Pairs of description and patterns: "Desc (*.a;*.b)|*.a;*.b|...".
    const std::string& Filter() const { return FFilter; }
    // The filter in the widget toolkit's own form, one entry a line:
    // "Description (*.a *.b)".
    std::string ToolkitFilter() const;
    bool OverwritePrompt() const { return false; }
    void SetProperty(const std::string& name, const std::string& value) override;

private:
    std::string FFileName;
    std::string FDefaultExt;
    std::string FFilter;
};

// The plain message box: the text and an OK button; returns when closed.
void ShowMessage(const std::string& text);
