// SPDX-License-Identifier: GPL-3.0-or-later

// A window class that the builder is asked to build. Compiled twice: with
// its stored layout (WITH_LAYOUT), which must compile, and without, which
// must not: a window class without a layout cannot be built.

#include "WindowLayout.h"

#include <QPushButton>
#include <QWidget>

class WindowWithoutLayout : public QWidget {
public:
    QPushButton* goButton = nullptr;
};

#if defined(WITH_LAYOUT)
namespace {
const ControlRow<WindowWithoutLayout> kRows[] = {
    {ButtonRow<WindowWithoutLayout>{.member = &WindowWithoutLayout::goButton, .caption = "Los"},
     {.place = {8, 8, 100, 25}}},
};
}  // namespace

template <>
struct StoredLayout<WindowWithoutLayout> {
    static WindowSettings window() { return {"Fenster", {200, 50}, false}; }
    static std::span<const ControlRow<WindowWithoutLayout>> controls() { return kRows; }
};
#endif

void BuildIt(WindowWithoutLayout& window) { BuildFromStoredLayout(window); }
