// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The path data of a vector file's strokes: numbers in hundredths of a
// pixel, lines simplified within a tenth of a pixel, colours as #rrggbb.

#include <cstdint>
#include <string>
#include <vector>

// A dropped point of a simplified line lies less than this far from it,
// in pixels, in the file's rounded coordinates too.
constexpr double kSvgLineTolerance = 0.1;

namespace svg {

struct TPoint {
    double X, Y;
};

void AppendInt(std::string& out, std::int64_t v);
void AppendColor(std::string& out, std::uint32_t word);
// Text with the characters that XML gives a meaning written as entities.
void AppendEscaped(std::string& out, const std::string& text);

// Appends one stroke of this colour through `points` as path elements: a
// single point is a dot, a stroke 0.02 pixels long across the point with
// square ends (Qt's SVG renderer draws none shorter); more points a line
// with flat ends. Qt's renderer also cuts a path off after 32,767 commands,
// so a long line goes on in further elements, each from the point where the
// one before ended.
void AppendStroke(std::string& out, std::uint32_t word, const std::vector<TPoint>& points);

// Ramer-Douglas-Peucker within `tolerance`: which points of the line to keep.
std::vector<bool> PointsToKeep(const std::vector<TPoint>& line, double tolerance);

}  // namespace svg
