// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The trochoid tracer: walks the curve parameter t in steps of 0.001, one
// pixel per step, in a counting pass that finds how many steps the curve
// takes until it closes, and a plotting pass that writes the pixels and
// changes the colour at regular step intervals worked out from the count.
//
// It draws into a bitmap and knows no window: what it reads while it runs
// it asks its host, the window that drew it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ColorSchedule.h"
#include "CurvePoints.h"
#include "CurveRecord.h"
#include "Graphics.h"
#include "TracerHost.h"

namespace trace {

class TTraceRun;

class TTrochoidTracer {
public:
    // The curve is fixed for the whole drawing; stats are written as it goes.
    TTrochoidTracer(TBitmap& picture, const TCurve& curve, TTracerHost& host, TTraceStats& stats);

    // Runs both passes. An arithmetic fault ends the pass at its step and
    // leaves the tracer as an error, after the pass's EndPass.
    void DrawCurve();

    // Fast drawing computes its points ahead on every core (FastPass.h);
    // off, it walks step by step as live drawing does (the reference the
    // fast pass must match).
    void SetBatched(bool on) { FBatched = on; }
    // The last step a pass may take, below the one at which t passes its
    // limit; the pass then ends there as it would at the limit. For the
    // fuzzer, whose inputs must stay quick.
    void SetStepLimit(std::int64_t lastStep) { FStepLimit = lastStep; }

private:
    // Runs one pass step by step; false when the tracer must leave (an
    // invalid kind).
    bool RunPass(TTraceRun& run);
    void EndPass(TTraceRun& run);
    // The picture's record of the plotting pass, which starts now.
    void StartRecord(TTraceRun& run);

    TBitmap& FPicture;
    TCurve FCurve;
    TTracerHost& FHost;
    TTraceStats& FStats;
    bool FBatched = true;
    std::int64_t FStepLimit;
};

}  // namespace trace
