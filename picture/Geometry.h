// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Rectangles of pixels: from (Left, Top) up to, not including, (Right, Bottom).

struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};
inline TRect Rect(int l, int t, int r, int b) { return TRect{l, t, r, b}; }
