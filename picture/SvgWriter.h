// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The picture as an SVG 1.1 file of exact vectors, from what the bitmap
// keeps of its background fills and curves, made for printing and plotting.
//
// The canvas is the picture, one unit a pixel (a CSS pixel, 1/96 inch). At
// the bottom lies the locked Inkscape layer "%Hintergrund" with every fill
// as a rectangle, in their order (a fill of the whole picture drops what
// came before it, and the area a change of size adds lies outside every
// earlier curve's clip, so the fills can all go below the curves). Hiding it
// prints on white; plotters' tools leave it out or apart (SvgWriter.cpp).
// Above it, one layer per curve in drawing order, labelled with its number
// in the file and what it is ("3 Hypotrochoide R=400 r=123 d=45"), holding
// its strokes (see SvgLayers.h) in the order the pen drew them.

#include <cstdint>
#include <string>
#include <vector>

#include "SvgPathData.h"
#include "VectorItems.h"

// The picture of this size, with these pixels (0xFFRRGGBB words, row by
// row) and these entries in painter's order.
std::string SvgOfPicture(int width, int height, const std::uint32_t* pixels, const std::vector<TVectorEntry>& entries);
