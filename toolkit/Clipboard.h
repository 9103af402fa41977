// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The clipboard.

class TPicture;

class TClipboard {
public:
    // Replaces the content by the picture, as a bitmap image ("image/bmp").
    void Assign(TPicture& picture);
};

TClipboard* Clipboard();
