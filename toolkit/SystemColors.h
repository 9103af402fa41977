// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The system colours as the desktop paints them.

#include "Graphics.h"

// From now on ColorToRGB resolves system colours by the desktop palette of
// the running application (a fixed grey while there is none).
void ResolveSystemColorsByPalette();
