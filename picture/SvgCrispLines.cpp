// SPDX-License-Identifier: GPL-3.0-or-later

#include "SvgCrispLines.h"

#include <cmath>

namespace svg {

namespace {

constexpr double kHalfWidth = 0.5;
// How far inside a segment's sides and ends a centre must lie to be lit by
// every renderer: beyond their rounding, it keeps the centre's neighbourhood
// of 1/18 pixel (a ninth of a pixel square) inside the stroke, where an
// anti-aliasing renderer then has the stroke's exact colour too.
constexpr double kMargin = 0.08;
constexpr double kSure = kHalfWidth - kMargin;
// Round joins are drawn as polygons up to 0.1 pixel inside the arc
// (cairo's tolerance, librsvg's and Inkscape's renderer).
constexpr double kJoinSure = kHalfWidth - 0.1 - 0.02;

}  // namespace

const double kJoinLightsWithin = kJoinSure - 0.01;

namespace {

TPoint PointOf(const TCentiPoint& p) { return {static_cast<double>(p.X) / 100.0, static_cast<double>(p.Y) / 100.0}; }

// Whether the segment a-b covers the point c, or the join at a does.
bool Covers(const TPoint& a, const TPoint& b, bool joinAtA, const TPoint& c)
{
    const double dx = b.X - a.X, dy = b.Y - a.Y, cx = c.X - a.X, cy = c.Y - a.Y;
    if (joinAtA && cx * cx + cy * cy <= kJoinSure * kJoinSure)
        return true;
    const double length = Length(dx, dy);
    if (length == 0.0)
        return false;
    // Along the segment and across it.
    const double along = (cx * dx + cy * dy) / length, across = std::abs(cx * dy - cy * dx) / length;
    return across <= kSure && along >= kMargin && along <= length - kMargin;
}

}  // namespace

bool LineLightsPixel(const TCentiPoint* points, std::size_t count, std::int64_t x, std::int64_t y)
{
    const TPoint centre{static_cast<double>(x) + 0.5, static_cast<double>(y) + 0.5};
    for (size_t i = 1; i < count; ++i)
        if (Covers(PointOf(points[i - 1]), PointOf(points[i]), i > 1, centre))
            return true;
    return false;
}

}  // namespace svg
