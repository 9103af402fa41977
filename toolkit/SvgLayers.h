// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// One curve of a picture as the strokes of its layer in a vector file,
// built from its plotted steps as a pen would draw them: one stroke per
// colour run, each run starting where the one before it ended, so that
// colour changes leave no gap. A stroke breaks only where the curve jumps
// (steps whose pixels are not neighbours) or where a later curve, a clear or
// a change of size has covered its pixels; what is covered is left out, so
// the file stays bounded as curves pile up. A step that joins no other is a
// dot.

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
};

// The path elements of the curve whose parts, in step order, are these
// entries, each seen in its clip.
std::string StrokesOfCurve(const TPictureView& picture, const std::vector<const TVectorEntry*>& parts);

}  // namespace svg
