// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// How one curve's plotted steps become the strokes of its layer, as a pen
// would draw them: one stroke per colour run, the next run starting where
// it ends, so that colour changes leave no gap.
//
// A step's pixel holds the curve where it passes through the pixel's
// square, so a colour run ends, and the next begins, where the curve
// leaves the square of the run's last pixel, on the chord between the two
// steps' points. A stroke breaks only where the curve jumps (steps whose
// pixels are not neighbours) or where a later curve, a clear or a change of
// size has covered its pixels; what is covered is left out, so the file
// stays bounded as curves pile up. A stroke toward a covered neighbour ends
// at the square's edge, where the curve goes under; a gap of at most two
// covered steps inside one colour run is bridged, which keeps one stroke.
// A step that joins no other is a dot.
//
// Each stroke is checked against the picture as a crisp renderer draws it
// (SvgCrispLines.h): every seen step needs a pixel of its colour lit within
// one pixel. Where the curve only cuts the corner of a pixel and its
// stroke would light none, the stroke turns toward that pixel's centre,
// just far enough for the turn to light it (at most 0.34 pixels off the
// curve); a step at the end of a stroke where the curve jumps becomes a
// dot.

#include <cstdint>
#include <vector>

#include "SvgPathData.h"

namespace svg {

// The covered steps next to a seen one that the strokes need: where a
// stroke goes under, and what a bridge crosses. Others need not be kept.
constexpr std::size_t kCoveredStepsNeeded = 2;

// A plotted step of the curve as the strokes need it.
struct TStep {
    std::int32_t X, Y;  // its pixel
    TPoint Point;       // the unrounded point, in the pixel's square
    std::uint32_t Word;
    bool Seen;          // its pixel shows its colour
    bool AfterBreak;    // the step kept before it is not the one before it
};

// A stroke of one colour: a line through its points, as the file writes
// them, or the dot of one step.
struct TFragment {
    std::size_t First = 0, Last = 0;  // its steps
    std::uint32_t Word = 0;
    bool Dot = false;
    std::size_t LineStart = 0, LineSize = 0;  // its points in TStrokes::Points
};

// The strokes of a curve, in step order.
struct TStrokes {
    std::vector<TFragment> Fragments;
    std::vector<TCentiPoint> Points;  // of every line, one after the other
    const TCentiPoint* LineOf(const TFragment& f) const { return Points.data() + f.LineStart; }
};

TStrokes StrokesOfSteps(const std::vector<TStep>& steps);

// Whether the pixels of two steps kept one after the other are neighbours
// (the curve went on from one to the other).
bool Neighbours(const TStep& a, const TStep& b);

}  // namespace svg
