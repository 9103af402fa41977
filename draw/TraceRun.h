// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// One tracer run: its state, which lives only for the run, and what a step
// does with its point (the start point, the colour schedule, the pixel
// write). The step-by-step pass and the fast pass both go through here, so
// both change colour and write pixels exactly alike.

#include <cstdint>
#include <memory>

#include "ColorSchedule.h"
#include "CurveRecord.h"
#include "Graphics.h"
#include "TracerHost.h"

namespace trace {

struct TTraceState {
    int Pass = 0;
    double t = 0.0;
    std::int32_t StepCount = 0;
    std::int32_t PrevX = -1, PrevY = -1;
    std::int32_t StartX = -1, StartY = -1;
    TColorRamp Ramp;
    TColor CurrentColor = 0;
    std::uint32_t PixelWord = 0;  // the current colour as the bitmap stores it
    TColorSchedule Schedule;
    std::int64_t BatchedCount = 0;  // steps of a counting pass run fast
};

class TTraceRun {
public:
    TTraceRun(TBitmap& picture, TTracerHost& host, TTraceStats& stats) : Picture(picture), Host(host), Stats(stats)
    {
        S.PixelWord = PixelWordOf(ColorToRGB(S.CurrentColor));
    }

    // What a step does with its point in either pass: the start point, the
    // colour schedule and the pixel write (only where the point moved).
    void TakePoint(std::int32_t x, std::int32_t y, bool firstStep, bool plotting)
    {
        if (firstStep) {
            S.StartX = x;
            S.StartY = y;
        }
        if (plotting && S.Schedule.Due(S.StepCount))
            ChangeColor();
        if (x != S.PrevX || y != S.PrevY) {
            if (plotting)
                Picture.WritePixel(x, y, S.PixelWord);
            S.PrevX = x;
            S.PrevY = y;
        }
    }

    void ChangeColor()
    {
        S.Schedule.Advance();
        ++Stats.ColorChanges;
        const bool autoColor = Host.AutoColor();
        S.CurrentColor = autoColor ? S.Ramp.Next() : Host.PenColor();
        S.PixelWord = PixelWordOf(ColorToRGB(S.CurrentColor));
        Record->NoteColor(S.StepCount, autoColor, S.PixelWord);
    }

    // The colour changes of steps from ... to (from > 1), which no point is
    // taken at: each step above the threshold changes the colour once, as
    // a step taken would.
    void ChangeColorsOver(std::int64_t from, std::int64_t to);

    TTraceState S;
    TBitmap& Picture;
    TTracerHost& Host;
    TTraceStats& Stats;
    // What the picture keeps of the plotting pass, to save it as vectors.
    std::shared_ptr<TCurveRecord> Record;
};

}  // namespace trace
