// SPDX-License-Identifier: GPL-3.0-or-later

#include "Clipboard.h"
#include "Graphics.h"
#include "PlatformSeam.h"

void TClipboard::Assign(TPicture& picture) { PlatformSeam().PutBitmapOnClipboard(picture.Bitmap()); }

TClipboard* Clipboard()
{
    // One clipboard object for the whole program, created on first call.
    static TClipboard clipboard;
    return &clipboard;
}
