// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// When the plotting pass changes its colour, and the colours of the
// automatic ramp. The tracer and the replay of a drawn curve both run this
// code, so a replayed curve changes colour at exactly the steps the drawing
// did and takes the same colours.

#include <cmath>
#include <cstdint>

#include "Graphics.h"

namespace trace {

// Colour changes in one rise and fall of the ramp.
constexpr double kRampPeriod = 1520.0;

// The steps at which the colour changes: step 1, then the first step above
// the threshold, which each change raises by the interval.
struct TColorSchedule {
    double Interval = 0.0;
    double Threshold = 0.0;

    // The plotting pass starts with the interval of the counting pass.
    void Start(double interval)
    {
        Interval = interval;
        Threshold = interval;
    }
    bool Due(std::int32_t step) const { return static_cast<double>(step) > Threshold || step == 1; }
    void Advance() { Threshold += Interval; }
    // The first step after the current one that can be due: no step before
    // it is, unless it is step 1.
    std::int64_t NextDueStep() const { return static_cast<std::int64_t>(std::floor(Threshold)) + 1; }
};

// One colour change of the automatic ramp: red rises, then green, then
// blue, up to 254; then all fall back to 1 in the same order, and so on.
// The ramp starts anew with each drawing.
struct TColorRamp {
    std::int32_t Red = 0, Green = 0, Blue = 0;
    std::int32_t ColorStep = 1;

    TColor Next()
    {
        const TColor color = RGBToColor(Red, Green, Blue);
        Red += ColorStep;
        if (Red > 254) {
            Red = 254;
            Green += ColorStep;
            if (Green > 254) {
                Green = 254;
                Blue += ColorStep;
                if (Blue > 254) {
                    Blue = 254;
                    ColorStep = -ColorStep;
                }
            }
        } else if (Red < 1) {
            Red = 1;
            Green += ColorStep;
            if (Green < 1) {
                Green = 1;
                Blue += ColorStep;
                if (Blue < 1) {
                    Blue = 1;
                    ColorStep = -ColorStep;
                }
            }
        }
        return color;
    }
};

}  // namespace trace
