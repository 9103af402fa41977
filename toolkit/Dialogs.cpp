// SPDX-License-Identifier: GPL-3.0-or-later

#include "Dialogs.h"
#include "PlatformSeam.h"

#include <vector>

bool TSavePictureDialog::Execute()
{
    // The request carries the converted filter, the default extension, the current name and the
    // overwrite flag; FFileName changes only when the platform dialog succeeds.
    TSaveDialogRequest request{ToolkitFilter(), FDefaultExt, FFileName, OverwritePrompt()};
    if (!PlatformSeam().ExecuteSaveDialog(request))
        return false;
    FFileName = request.FileName;
    return true;
}

std::string TSavePictureDialog::ToolkitFilter() const
{
    // The filter is read as "description|patterns" pairs, split at each bar with empty parts kept.
    // For example, "Bitmap (*.bmp)|*.bmp;*.dib" becomes "Bitmap (*.bmp *.dib)", since any " ("
    // tail is cut from the description before the patterns are added.
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t bar = FFilter.find('|', start);
        parts.push_back(FFilter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    std::string out;
    // Writing i + 1 < size drops an unpaired last part without any unsigned underflow; the entries
    // are joined by newlines.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string desc = parts[i];
        const size_t paren = desc.find(" (");
        if (paren != std::string::npos)
            desc = desc.substr(0, paren);
        std::string patterns = parts[i + 1];
        for (char& c : patterns)
            if (c == ';')
                c = ' ';
        if (!out.empty())
            out += '\n';
        out += desc + " (" + patterns + ")";
    }
    return out;
}

void TSavePictureDialog::SetProperty(const std::string& name, const std::string& value)
{
    // Any other name raises through TComponent.
    if (name == "DefaultExt")
        FDefaultExt = value;
    else if (name == "Filter")
        FFilter = value;
    else if (name == "FileName")
        FFileName = value;
    else
        TComponent::SetProperty(name, value);
}

void ShowMessage(const std::string& text) { PlatformSeam().ShowMessage(text); }
