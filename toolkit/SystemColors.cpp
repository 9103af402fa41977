// SPDX-License-Identifier: GPL-3.0-or-later

#include "SystemColors.h"

#include <QGuiApplication>
#include <QPalette>

// ---- System colours -----------------------------------------------------

namespace {

struct SystemColorRole {
    QPalette::ColorGroup Group;
    QPalette::ColorRole Role;
};

// The desktop palette entry behind each system-colour number; numbers the
// desktop has no entry for stand for a fixed grey.
bool RoleOfSystemColor(unsigned n, SystemColorRole& out)
{
    using P = QPalette;
    // Looked up linearly, and the first entry with the number wins. Several numbers share one role
    // (2, 13, 27 and 29 are all the active Highlight). Number 25 and every number above 30 have no
    // entry, so the lookup returns false and leaves `out` as it was.
    static const struct { unsigned N; P::ColorGroup G; P::ColorRole R; } table[] = {
        {0, P::Active, P::Button},           {1, P::Active, P::Dark},
        {2, P::Active, P::Highlight},        {3, P::Inactive, P::Mid},
        {4, P::Active, P::Window},           {5, P::Active, P::Base},
        {6, P::Active, P::Shadow},           {7, P::Active, P::WindowText},
        {8, P::Active, P::Text},             {9, P::Active, P::HighlightedText},
        {10, P::Active, P::Window},          {11, P::Inactive, P::Window},
        {12, P::Active, P::Mid},             {13, P::Active, P::Highlight},
        {14, P::Active, P::HighlightedText}, {15, P::Active, P::Button},
        {16, P::Active, P::Dark},            {17, P::Disabled, P::Text},
        {18, P::Active, P::ButtonText},      {19, P::Disabled, P::WindowText},
        {20, P::Active, P::Light},           {21, P::Active, P::Shadow},
        {22, P::Active, P::Midlight},        {23, P::Active, P::ToolTipText},
        {24, P::Active, P::ToolTipBase},     {26, P::Active, P::Link},
        {27, P::Active, P::Highlight},       {28, P::Inactive, P::Highlight},
        {29, P::Active, P::Highlight},       {30, P::Active, P::Window},
    };
    for (const auto& e : table)
        if (e.N == n) {
            out = {e.G, e.R};
            return true;
        }
    return false;
}

// A system colour as the desktop's palette paints it now.
bool PaletteColorOf(unsigned n, TColor& rgb)
{
    SystemColorRole role{};
    // qGuiApp is null before the QApplication exists and after it is gone. The resolver then
    // returns false, so the fixed grey the header describes applies.
    if (!qGuiApp || !RoleOfSystemColor(n, role))
        return false;
    // The palette is read on every call, so a change to the desktop palette shows in the next
    // colour that is resolved.
    QColor q = QGuiApplication::palette().color(role.Group, role.Role);
    // Only red, green and blue are taken; the palette colour's alpha is dropped.
    rgb = RGBToColor(q.red(), q.green(), q.blue());
    return true;
}

}  // namespace

// The resolver applies only after this call. ToolkitStart makes the call once its QApplication
// exists.
void ResolveSystemColorsByPalette() { SetSystemColorResolver(PaletteColorOf); }
