// SPDX-License-Identifier: GPL-3.0-or-later

#include "Tracer.h"
#include "FastPass.h"
#include "Runtime.h"
#include "StepTable.h"
#include "TraceRun.h"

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
    TTraceRun run(FPicture, FHost, FStats);
    TTraceState& state = run.S;
    FStats = TTraceStats{};
    const StepTable& table = StepTable::Instance();
    for (int pass = 0; pass < 2; ++pass) {
        state.Pass = pass;
        if (pass == 1)
            StartRecord(run);
        bool goOn = true;
        try {
            // A fast pass handles no events, so nothing it reads can change
            // while it runs: its points can be computed ahead.
            const std::optional<TCurveKind> kind = FHost.Kind();
            if (FBatched && FHost.FastDraw() && kind && !FHost.Terminated())
                RunFastPass(run, FCurve, *kind, std::min(table.LimitStep(), FStepLimit));
            else
                goOn = RunPass(run);
        } catch (...) {
            FStats.Steps[pass] = state.StepCount;
            // A fault leaves its own step untaken; an error of the event
            // pump comes after a step that a live drawing has recorded.
            if (pass == 1)
                run.Record->Finish(std::max(run.Record->LastStep(), state.StepCount - 1));
            EndPass(run);
            throw;
        }
        FStats.Steps[pass] = state.StepCount;
        if (pass == 1)
            run.Record->Finish(goOn ? state.StepCount : state.StepCount - 1);  // an invalid kind takes no point
        EndPass(run);
        if (pass == 0)
            FStats.Interval = state.Schedule.Interval;
        if (!goOn)
            return;
    }
    FStats.Finished = true;
}

void TTrochoidTracer::StartRecord(TTraceRun& run)
{
    run.Record = std::make_shared<TCurveRecord>(FCurve, run.S.Schedule.Interval, run.S.PrevX, run.S.PrevY);
    FPicture.AddVectorItem(TCurveRecord::Item(run.Record, 1));
}

namespace {

// The points of the group of steps that holds the current one, computed
// once for the group's steps, and again when the kind changes within it.
struct TStepGroup {
    std::int64_t First = 0;
    std::optional<TCurveKind> Kind;
    std::int32_t X[TCurvePoints::kGroup], Y[TCurvePoints::kGroup];
    bool Valid[TCurvePoints::kGroup];
};

}  // namespace

bool TTrochoidTracer::RunPass(TTraceRun& run)
{
    TTraceState& s = run.S;
    // The kind can change at any step of a live drawing.
    const TCurvePoints hypotrochoid(FCurve, TCurveKind::Hypotrochoid), epitrochoid(FCurve, TCurveKind::Epitrochoid);
    const StepTable& table = StepTable::Instance();
    const bool plotting = s.Pass == 1;
    TStepGroup group;

    s.StepCount = 0;
    s.t = 0.0;
    for (;;) {
        ++s.StepCount;
        const std::optional<TCurveKind> kind = FHost.Kind();
        if (!kind) {
            FHost.ResetKind();
            return false;
        }
        const TCurvePoints& curve = *kind == TCurveKind::Hypotrochoid ? hypotrochoid : epitrochoid;
        const std::int64_t first = TCurvePoints::GroupStart(s.StepCount);
        if (group.First != first || group.Kind != kind) {
            if (plotting && group.Kind != kind)
                run.Record->NoteKind(s.StepCount, *kind);
            double t[TCurvePoints::kGroup];
            table.Fill(first, TCurvePoints::kGroup, t);  // the running sum's values (see StepTable)
            curve.ComputeGroup(t, group.X, group.Y, group.Valid);
            group.First = first;
            group.Kind = kind;
        }
        const auto lane = static_cast<size_t>(s.StepCount - first);
        if (!group.Valid[lane])
            curve.RaiseFault(s.t);
        const std::int32_t x = group.X[lane], y = group.Y[lane];
        run.TakePoint(x, y, s.t == 0.0, plotting);
        s.t += kStepT;
        if (!FHost.FastDraw()) {
            if (plotting)
                run.Record->SetLastStep(s.StepCount);  // what a picture command in the pump sees drawn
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

void TTraceRun::ChangeColorsOver(std::int64_t from, std::int64_t to)
{
    for (std::int64_t j = from; j <= to; ++j) {
        const double threshold = S.Schedule.Threshold;
        if (!(static_cast<double>(j) > threshold)) {
            if (!(threshold < static_cast<double>(to)))
                return;  // none due up to `to` (nor ever, below a threshold that is not a number)
            j = static_cast<std::int64_t>(std::floor(threshold)) + 1;
        }
        S.StepCount = static_cast<std::int32_t>(j);
        ChangeColor();
    }
}

// Ends every pass, on every way out of it: shows the picture again after
// fast drawing and works out the colour-change interval from the count.
void TTrochoidTracer::EndPass(TTraceRun& run)
{
    TTraceState& s = run.S;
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
