// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What a test prints when a program's window never showed: what the
// display holds under that title, whether a window manager and the program
// still run, and the program's stacks, so that a rare failure says where it
// happened rather than only that it did.

#include <string>

namespace realprogram {

std::string NoWindowReport(const std::string& display, long pid, const char* title);

}  // namespace realprogram
