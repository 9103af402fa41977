// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the main window's stored layout holds besides its rows (declared
// with the window, made in MainWindowLayout.cpp): the rows of its colour
// lists and its save dialog's settings. With it come the rows' types, for
// whoever reads the layout: the real-program tests find the controls by it.

#include <span>

#include "MainWindow.h"
#include "WindowLayout.h"

// The rows of both colour lists.
std::span<const TNamedColor> MainWindowColorRows();

// The save dialog: its default extension, and its filter, in Qt's form (one
// entry a line, "Description (*.a *.b)"): all formats it offers, then each.
extern const char* const kSaveDefaultExtension;
std::string SaveDialogFilterText();
