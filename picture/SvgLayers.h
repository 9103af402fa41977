// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// One curve of a picture as the strokes of its layer in a vector file (see
// SvgStrokePlan.h), written as path elements (see SvgPathData.h).

#include <cstdint>
#include <string>
#include <vector>

#include "VectorItems.h"

namespace svg {

// The picture the strokes are checked against: its size and pixels
// (0xFFRRGGBB words, row by row).
struct TPictureView {
    int Width, Height;
    const std::uint32_t* Pixels;
    std::uint32_t At(std::int64_t x, std::int64_t y) const
    {
        return Pixels[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)];
    }
};

// The path elements of the curve whose parts, in step order, are these
// entries, each seen in its clip. Built from the picture and the parts
// alone, so that curves can be built side by side.
std::string StrokesOfCurve(const TPictureView& picture, const std::vector<const TVectorEntry*>& parts);

}  // namespace svg
