// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What a renderer draws of a stroke without anti-aliasing: the pixels
// whose centres the stroke covers. A line one pixel wide with flat ends
// and round joins covers the points within half a pixel of one of its
// segments, beside it (not beyond its ends), and within half a pixel of a
// join. Renderers flatten the round joins into polygons and rasterise in
// fixed point, so only a centre inside by a small margin is lit for sure.

#include <cstddef>
#include <cstdint>

#include "SvgPathData.h"

namespace svg {

// How far from a pixel's centre a join of a line may lie and still light
// the pixel for every renderer, after the file's rounding to hundredths.
extern const double kJoinLightsWithin;

// Whether every crisp renderer lights pixel (x, y) with the line through
// these points (as the file writes them).
bool LineLightsPixel(const TCentiPoint* points, std::size_t count, std::int64_t x, std::int64_t y);

}  // namespace svg
