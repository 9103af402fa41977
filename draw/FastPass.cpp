// SPDX-License-Identifier: GPL-3.0-or-later

#include "FastPass.h"
#include "PointStream.h"
#include "SkipAhead.h"
#include "StepTable.h"
#include "TraceRun.h"

#include <algorithm>

namespace trace {

namespace {

// The plotting side of a fast pass: each change of pixel in step order,
// with the colour changes of every step up to it.
class TPlotter {
public:
    explicit TPlotter(TTraceRun& run) : R(run), S(run.S) {}

    // The point of a step that was computed: written where it differs from
    // the point before, in the colour of its step.
    void Take(std::int64_t step, std::int32_t x, std::int32_t y)
    {
        if (step == 1) {
            S.StepCount = 1;
            R.TakePoint(x, y, true, true);  // step 1 always changes the colour
            FColoured = 1;
            return;
        }
        ColoursUpTo(step);
        if (x != S.PrevX || y != S.PrevY) {
            R.Picture.WritePixel(x, y, S.PixelWord);
            S.PrevX = x;
            S.PrevY = y;
        }
    }

    // The colour changes of every step up to `step`, taken or left out.
    void ColoursUpTo(std::int64_t step)
    {
        if (step <= FColoured)
            return;
        if (step >= FNextDue) {
            R.ChangeColorsOver(FColoured + 1, step);
            FNextDue = S.Schedule.NextDueStep();
        }
        FColoured = step;
    }

private:
    TTraceRun& R;
    TTraceState& S;
    std::int64_t FColoured = 0;  // steps whose colour changes are done
    std::int64_t FNextDue = 0;   // no step before it changes the colour
};

}  // namespace

void RunFastPass(TTraceRun& run, const TCurve& curve, TCurveKind kind, std::int64_t lastStep)
{
    TTraceState& s = run.S;
    const StepTable& table = StepTable::Instance();
    const bool plotting = s.Pass == 1;
    if (plotting && s.BatchedCount > 0)
        lastStep = std::min(lastStep, s.BatchedCount);  // both passes take the same steps
    if (plotting)
        run.Record->NoteKind(1, kind);
    const TSkipAhead skip(curve, kind, run.Picture.Width(), run.Picture.Height());

    s.StepCount = 0;
    s.t = 0.0;
    PointStream stream(curve, kind, lastStep, skip.Usable() ? &skip : nullptr, plotting);
    TPlotter plotter(run);
    std::int64_t fault = -1;
    for (;;) {
        const PointChunk& c = stream.Next();
        // The last step the pass takes in this chunk.
        std::int64_t end = c.Last;
        if (c.FirstReturn >= 0) {
            end = c.FirstReturn;
        } else if (c.FaultAt >= 0) {
            end = c.FaultAt - 1;
            fault = c.FaultAt;
        }
        if (c.First == 1 && end >= 1) {
            s.StartX = c.FirstX;
            s.StartY = c.FirstY;
        }
        if (plotting) {
            if (c.First <= end)
                plotter.Take(c.First, c.FirstX, c.FirstY);
            for (std::int32_t i = 0; i < c.Changes; ++i) {
                const std::int64_t step = c.First + c.Offset[i];
                if (step > end)
                    break;
                plotter.Take(step, c.X[i], c.Y[i]);
            }
        } else if (c.First <= end) {
            // Counting: only the start point and the last point matter (the
            // previous point always ends as the last step's point).
            s.PrevX = c.LastX;
            s.PrevY = c.LastY;
        }
        if (c.FirstReturn >= 0 || c.FaultAt >= 0 || stream.AtEnd()) {
            if (plotting)
                plotter.ColoursUpTo(end);
            s.StepCount = static_cast<std::int32_t>(end);
            break;
        }
    }
    if (fault >= 0) {
        s.StepCount = static_cast<std::int32_t>(fault);
        s.t = table.T(fault);
        TCurvePoints(curve, kind).RaiseFault(s.t);
    }
    s.t = table.T(s.StepCount + 1);
    if (!plotting)
        s.BatchedCount = s.StepCount;
}

}  // namespace trace
