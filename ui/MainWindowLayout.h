// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The main window's stored layout: one typed row per control (see
// WindowLayout.h), the rows of its colour lists and its save dialog's
// settings. The window is built from it; the real-program tests find the
// controls by it.

#include <span>

#include "MainWindow.h"
#include "WindowLayout.h"

template <>
struct StoredLayout<MainWindow> {
    static WindowSettings window();
    static std::span<const ControlRow<MainWindow>> controls();
};

// The rows of both colour lists.
std::span<const TNamedColor> MainWindowColorRows();

// The save dialog: its default extension, and its filter in the form
// "Description (*.a;*.b)|*.a;*.b|...".
extern const char* const kSaveDefaultExtension;
std::string SaveDialogFilterText();
