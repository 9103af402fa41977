// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// How many steps of a fast pass can be left out: those that can neither
// plot a pixel nor end the pass. A step moves the point by at most V
// pixels in x and in y (the formula's derivative times the step of t), and
// every computed value lies within Margin of the exact one; so from a point
// at distance D from every wrapped copy of the picture and from the start
// pixel, the next floor((D - Margin) / V) steps land on neither. A pass
// that plots nothing (the counting pass) needs only the start pixel's
// distance: no step of it lights a pixel.
//
// Only for curves whose every step is proven free of faults: finite
// parameters, coordinates far inside the 64-bit range, angles small enough
// for the sine routine's error bound. Otherwise Usable() is false and the
// pass steps through every point.

#include <cstdint>

#include "CurvePoints.h"

namespace trace {

class TSkipAhead {
public:
    TSkipAhead(const TCurve& curve, TCurveKind kind, int width, int height);

    bool Usable() const { return FUsable; }
    // The steps after the one whose pixel is (x, y) that neither land on the
    // picture nor on the start pixel (sx, sy); 0 when the pass must not skip.
    std::int64_t Steps(std::int32_t x, std::int32_t y, std::int32_t sx, std::int32_t sy) const;
    // The same for the picture alone, where no start pixel ends anything.
    std::int64_t Steps(std::int32_t x, std::int32_t y) const;
    // The same for the start pixel alone: a pass that plots nothing (the
    // counting pass) needs only the steps that could end it.
    std::int64_t StepsFromStart(std::int32_t x, std::int32_t y, std::int32_t sx, std::int32_t sy) const;

private:
    // Pixels from the picture's nearest wrapped copy: 0 on it.
    std::int64_t PictureDistance(std::int32_t x, std::int32_t y) const;
    // Pixels from the start pixel (sx, sy), wrapped: 0 on it.
    static std::int64_t StartDistance(std::int32_t x, std::int32_t y, std::int32_t sx, std::int32_t sy);
    // The steps left out from a point this many pixels from what they must not reach.
    std::int64_t StepsWithin(std::int64_t distance) const;

    bool FUsable = false;
    double FV = 0.0;       // the most pixels a step moves in x or y
    double FMargin = 0.0;  // pixels, for rounding
    std::int64_t FWidth, FHeight;
};

}  // namespace trace
