// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The picture as an SVG 1.1 file of exact vectors, from what the bitmap
// keeps of its background fills and curves.
//
// The canvas is the picture, one unit a pixel. The fills come first, as
// rectangles in their order; then one Inkscape layer per colour (labelled
// "#rrggbb"), with the lines of that colour: each runs through the
// unrounded points of consecutive plotted steps of one curve that are
// neighbouring pixels, lie where the curve is seen, and whose pixel still
// holds the step's colour. A step that joins no line is its pixel's square.
// What later drawing, a fill or a change of size has covered is left out, so
// the layers need no order among themselves and a plotter draws no hidden
// line.

#include <cstdint>
#include <string>
#include <vector>

#include "VectorItems.h"

// A dropped point of a simplified line lies less than this far from it,
// in pixels, in the file's rounded coordinates too.
constexpr double kSvgLineTolerance = 0.1;

// The picture of this size, with these pixels (0xFFRRGGBB words, row by
// row) and these entries in painter's order.
std::string SvgOfPicture(int width, int height, const std::uint32_t* pixels, const std::vector<TVectorEntry>& entries);
