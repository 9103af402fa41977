// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The stored layout of the main window as plain data: one table of its
// components with their bounds, alignment and settings, and the rows of its
// colour lists. The toolkit builds the window from it; the real-program
// tests find the controls by it, with neither the window nor Qt.

#include <vector>

#include "FormResource.h"

// The stored layout of TfrmMainForm and the rows of its colour lists.
const TFormResource& MainFormResource();
const std::vector<TNamedColor>& MainFormColorRows();
