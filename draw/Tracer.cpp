// SPDX-License-Identifier: GPL-3.0-or-later

#include "Tracer.h"
#include "PointStream.h"
#include "Runtime.h"
#include "StepTable.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace trace {

TTrochoidTracer::TTrochoidTracer(TBitmap& picture, const TCurve& curve, TTracerHost& host, TTraceStats& stats)
    : FPicture(picture), FCurve(curve), FHost(host), FStats(stats),
      FStepLimit(std::numeric_limits<std::int64_t>::max())
{
}

void TTrochoidTracer::DrawCurve()
{
    if (FHost.FastDraw())
        FHost.SetPictureVisible(false);
    TState state;
    state.PixelWord = PixelWordOf(ColorToRGB(state.CurrentColor));
    FStats = TTraceStats{};
    for (int pass = 0; pass < 2; ++pass) {
        state.Pass = pass;
        if (pass == 1)
            StartRecord(state);
        bool goOn = true;
        try {
            // A fast pass handles no events, so nothing it reads can change
            // while it runs: its points can be computed ahead in batches.
            const std::optional<TCurveKind> kind = FHost.Kind();
            if (FBatched && FHost.FastDraw() && kind && !FHost.Terminated())
                RunPassBatched(state, *kind == TCurveKind::Hypotrochoid);
            else
                goOn = RunPass(state);
        } catch (...) {
            FStats.Steps[pass] = state.StepCount;
            // A fault leaves its own step untaken; an error of the event
            // pump comes after a step that a live drawing has recorded.
            if (pass == 1)
                FRecord->Finish(std::max(FRecord->LastStep(), state.StepCount - 1));
            EndPass(state);
            throw;
        }
        FStats.Steps[pass] = state.StepCount;
        if (pass == 1)
            FRecord->Finish(goOn ? state.StepCount : state.StepCount - 1);  // an invalid kind takes no point
        EndPass(state);
        if (pass == 0)
            FStats.Interval = state.Schedule.Interval;
        if (!goOn)
            return;
    }
    FStats.Finished = true;
}

void TTrochoidTracer::StartRecord(const TState& s)
{
    FRecord = std::make_shared<TCurveRecord>(FCurve, s.Schedule.Interval, s.PrevX, s.PrevY);
    FPicture.AddVectorItem(TCurveRecord::Item(FRecord, 1));
}

// What a step does with its point in either pass: the start point, the
// colour schedule and the pixel write (only where the point moved).
inline void TTrochoidTracer::TakePoint(TState& s, std::int32_t x, std::int32_t y, bool firstStep, bool plotting)
{
    if (firstStep) {
        s.StartX = x;
        s.StartY = y;
    }
    if (plotting && s.Schedule.Due(s.StepCount))
        ChangeColor(s);
    if (x != s.PrevX || y != s.PrevY) {
        if (plotting)
            FPicture.WritePixel(x, y, s.PixelWord);
        s.PrevX = x;
        s.PrevY = y;
    }
}

namespace {

// The points of the group of steps that holds the current one, computed
// once for the group's steps, and again when the kind changes within it.
struct TStepGroup {
    std::int64_t First = 0;
    int Kind = -1;
    std::int32_t X[TCurvePoints::kGroup], Y[TCurvePoints::kGroup];
    bool Valid[TCurvePoints::kGroup];
};

}  // namespace

bool TTrochoidTracer::RunPass(TState& s)
{
    // The kind can change at any step of a live drawing.
    const TCurvePoints curves[2] = {TCurvePoints(FCurve, true), TCurvePoints(FCurve, false)};
    const StepTable& table = StepTable::Instance();
    const bool plotting = s.Pass == 1;
    TStepGroup group;

    s.StepCount = 0;
    s.t = 0.0;
    for (;;) {
        ++s.StepCount;
        const std::optional<TCurveKind> kindShown = FHost.Kind();
        if (!kindShown) {
            FHost.ResetKind();
            return false;
        }
        const int kind = *kindShown == TCurveKind::Hypotrochoid ? 0 : 1;
        const std::int64_t first = TCurvePoints::GroupStart(s.StepCount);
        if (group.First != first || group.Kind != kind) {
            if (plotting && group.Kind != kind)
                FRecord->NoteKind(s.StepCount, kind);
            double t[TCurvePoints::kGroup];
            table.Fill(first, TCurvePoints::kGroup, t);  // the running sum's values (see StepTable)
            curves[kind].ComputeGroup(t, group.X, group.Y, group.Valid);
            group.First = first;
            group.Kind = kind;
        }
        const auto lane = static_cast<size_t>(s.StepCount - first);
        if (!group.Valid[lane])
            curves[kind].RaiseFault(s.t);
        const std::int32_t x = group.X[lane], y = group.Y[lane];
        TakePoint(s, x, y, s.t == 0.0, plotting);
        s.t += kStepT;
        if (!FHost.FastDraw()) {
            if (plotting)
                FRecord->SetLastStep(s.StepCount);  // what a picture command in the pump sees drawn
            FHost.ProcessMessages();
        }
        if (s.t > kTLimit || s.StepCount >= FStepLimit)
            break;
        if (FHost.Terminated())
            break;
        if (x == s.StartX && y == s.StartY && s.t > 1.0)
            break;
    }
    return true;
}

void TTrochoidTracer::RunPassBatched(TState& s, bool hypotrochoid)
{
    const StepTable& table = StepTable::Instance();
    const bool plotting = s.Pass == 1;
    std::int64_t lastStep = std::min(table.LimitStep(), FStepLimit);
    if (plotting && s.BatchedCount > 0)
        lastStep = std::min(lastStep, s.BatchedCount);  // both passes take the same steps
    if (plotting)
        FRecord->NoteKind(1, hypotrochoid ? 0 : 1);
    const TSkipAhead skip(FCurve, hypotrochoid, FPicture.Width(), FPicture.Height());

    s.StepCount = 0;
    s.t = 0.0;
    std::int64_t next = 1;
    std::vector<PointChunk> spare;  // the batches' arrays, from one stretch of batches to the next
    for (;;) {
        if (skip.Usable() && RunSkipping(s, hypotrochoid, skip, next, lastStep))
            break;
        if (RunBatches(s, hypotrochoid, skip, next, lastStep, spare))
            break;
    }
    s.t = table.T(s.StepCount + 1);
    if (!plotting)
        s.BatchedCount = s.StepCount;
}

namespace {
// Batches run on until a stretch this long can be left out: starting their
// threads again costs about as much as computing it.
constexpr std::int64_t kLeaveBatches = 8 * PointStream::kChunkSteps;
// Steps computed one group at a time, without a stretch this long left
// out, before batches take over.
constexpr std::int64_t kStartBatches = PointStream::kChunkSteps;
}  // namespace

bool TTrochoidTracer::RunBatches(TState& s, bool hypotrochoid, const TSkipAhead& skip, std::int64_t& next,
                                 std::int64_t lastStep, std::vector<PointChunk>& spare)
{
    const StepTable& table = StepTable::Instance();
    const bool plotting = s.Pass == 1;
    PointStream stream(FCurve, hypotrochoid, next, lastStep, &spare);
    while (!stream.AtEnd()) {
        const PointChunk& chunk = stream.Next();
        // How many steps of this chunk the pass takes, and how it ends in it:
        // the stream ends at the pass's last possible step.
        std::int64_t taken = chunk.Count;
        bool fault = chunk.FaultAt >= 0;
        bool ends = stream.AtEnd() || fault;
        if (fault)
            taken = chunk.FaultAt - chunk.First;  // the steps before it
        if (chunk.FirstReturn >= 0) {  // always before a fault in the chunk
            taken = chunk.FirstReturn - chunk.First + 1;
            fault = false;
            ends = true;
        }
        const std::int32_t* xs = chunk.X.get();
        const std::int32_t* ys = chunk.Y.get();
        if (plotting) {
            for (std::int64_t i = 0; i < taken;) {
                const std::int64_t k = chunk.First + i;
                s.StepCount = static_cast<std::int32_t>(k);
                TakePoint(s, xs[i], ys[i], k == 1, true);
                // Until the next colour change a step only writes its pixel
                // where the point moved. Locals, so that the pixel writes
                // cannot make the compiler reload them.
                const std::int64_t nextChange = s.Schedule.NextDueStep();
                const std::int64_t runEnd = std::min(taken, nextChange - chunk.First);
                TBitmap& picture = FPicture;
                const std::uint32_t word = s.PixelWord;
                std::int32_t prevX = s.PrevX, prevY = s.PrevY;
                for (++i; i < runEnd; ++i) {
                    const std::int32_t x = xs[i], y = ys[i];
                    if (x != prevX || y != prevY) {
                        picture.WritePixel(x, y, word);
                        prevX = x;
                        prevY = y;
                    }
                }
                s.PrevX = prevX;
                s.PrevY = prevY;
            }
            if (taken > 0)
                s.StepCount = static_cast<std::int32_t>(chunk.First + taken - 1);
        } else if (taken > 0) {
            // Counting: only the start point and the last point matter (the
            // previous point always ends as the last step's point).
            if (chunk.First == 1) {
                s.StartX = xs[0];
                s.StartY = ys[0];
            }
            s.PrevX = xs[taken - 1];
            s.PrevY = ys[taken - 1];
            s.StepCount = static_cast<std::int32_t>(chunk.First + taken - 1);
        }
        if (fault) {
            s.StepCount = static_cast<std::int32_t>(chunk.FaultAt);
            s.t = table.T(chunk.FaultAt);
            TCurvePoints(FCurve, hypotrochoid).RaiseFault(s.t);
        }
        if (ends)
            return true;
        if (skip.Usable() && taken > 0) {
            const std::int64_t last = chunk.First + taken - 1;
            const std::int64_t n =
                std::min(skip.Steps(xs[taken - 1], ys[taken - 1], s.StartX, s.StartY), lastStep - last - 1);
            if (n >= kLeaveBatches) {
                if (plotting)
                    ChangeColorsOver(s, last + 1, last + n);
                next = last + n + 1;
                return false;
            }
        }
    }
    return true;
}

bool TTrochoidTracer::RunSkipping(TState& s, bool hypotrochoid, const TSkipAhead& skip, std::int64_t& next,
                                  std::int64_t lastStep)
{
    const StepTable& table = StepTable::Instance();
    const bool plotting = s.Pass == 1;
    const TCurvePoints points(FCurve, hypotrochoid);
    constexpr auto group = static_cast<std::int64_t>(TCurvePoints::kGroup);
    std::int32_t xs[group], ys[group];
    bool valid[group];
    std::int64_t groupFirst = 0;
    // Steps computed since a long stretch was left out; a pass starts in
    // batches, which leave it at the end of a chunk where it can skip.
    std::int64_t steady = next == 1 ? kStartBatches : 0;
    for (std::int64_t k = next;;) {
        if (steady >= kStartBatches && (k - 1) % group == 0) {
            next = k;
            return false;
        }
        const std::int64_t first = TCurvePoints::GroupStart(k);
        if (first != groupFirst) {
            double t[group];
            table.Fill(first, group, t);  // computed as the step-by-step pass computes them
            points.ComputeGroup(t, xs, ys, valid);
            groupFirst = first;
        }
        const auto lane = static_cast<size_t>(k - first);
        s.StepCount = static_cast<std::int32_t>(k);
        if (!valid[lane]) {
            s.t = table.T(k);
            points.RaiseFault(s.t);
        }
        const std::int32_t x = xs[lane], y = ys[lane];
        TakePoint(s, x, y, k == 1, plotting);
        if (k >= lastStep || (k >= table.FirstStepBeyondOne() && x == s.StartX && y == s.StartY))
            return true;
        const std::int64_t n = std::min(skip.Steps(x, y, s.StartX, s.StartY), lastStep - k - 1);
        if (n > 0) {
            if (plotting)
                ChangeColorsOver(s, k + 1, k + n);
            k += n + 1;
            steady = n >= kStartBatches ? 0 : steady + 1;
        } else {
            ++k;
            ++steady;
        }
    }
}

void TTrochoidTracer::ChangeColorsOver(TState& s, std::int64_t from, std::int64_t to)
{
    // Each step above the threshold changes the colour once, as a step
    // taken would (step 1 is never left out).
    for (std::int64_t j = from; j <= to; ++j) {
        const double threshold = s.Schedule.Threshold;
        if (!(static_cast<double>(j) > threshold)) {
            if (!(threshold < static_cast<double>(to)))
                return;  // none due up to `to` (nor ever, below a threshold that is not a number)
            j = static_cast<std::int64_t>(std::floor(threshold)) + 1;
        }
        s.StepCount = static_cast<std::int32_t>(j);
        ChangeColor(s);
    }
}

void TTrochoidTracer::ChangeColor(TState& s)
{
    s.Schedule.Advance();
    ++FStats.ColorChanges;
    const bool autoColor = FHost.AutoColor();
    s.CurrentColor = autoColor ? s.Ramp.Next() : FHost.PenColor();
    s.PixelWord = PixelWordOf(ColorToRGB(s.CurrentColor));
    FRecord->NoteColor(s.StepCount, autoColor, s.PixelWord);
}

// Ends every pass, on every way out of it: shows the picture again after
// fast drawing and works out the colour-change interval from the count.
void TTrochoidTracer::EndPass(TState& s)
{
    if (FHost.FastDraw())
        FHost.SetPictureVisible(true);
    double interval = s.StepCount / kRampPeriod;
    if (const std::optional<std::int32_t> n = FHost.ColorChanges()) {
        if (*n != 0)
            interval = interval / *n;
        else
            interval = 1.0;
        if (interval < 1.0)
            interval = 1.0;
    }  // not a whole number: the interval stays, without the minimum
    s.Schedule.Start(interval);
}

}  // namespace trace
