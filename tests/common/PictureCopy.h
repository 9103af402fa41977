// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A copy of a picture's pixels, to compare a picture before and after, or
// with another one.

#include <cstdint>
#include <vector>

#include "Graphics.h"

struct PictureCopy {
    int Width = 0, Height = 0;
    std::vector<std::uint32_t> Words;  // 0xFFRRGGBB, as the bitmap stores them

    static PictureCopy Of(const TBitmap& bitmap)
    {
        PictureCopy c{bitmap.Width(), bitmap.Height(), {}};
        c.Words.assign(bitmap.Bits(), bitmap.Bits() + static_cast<size_t>(c.Width) * static_cast<size_t>(c.Height));
        return c;
    }

    std::uint32_t At(int x, int y) const { return Words[static_cast<size_t>(y) * Width + x]; }
    // Red, green and blue only, as 0xRRGGBB.
    std::uint32_t Rgb(int x, int y) const { return At(x, y) & 0xFFFFFF; }

    // Pixels that are not black.
    long Lit() const
    {
        long lit = 0;
        for (std::uint32_t w : Words)
            lit += (w & 0xFFFFFF) != 0;
        return lit;
    }

    bool operator==(const PictureCopy&) const = default;
};
