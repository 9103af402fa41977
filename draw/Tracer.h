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
#include <optional>
#include <string>
#include <vector>

#include "ColorSchedule.h"
#include "CurvePoints.h"
#include "CurveRecord.h"
#include "Graphics.h"
#include "SkipAhead.h"

namespace trace {

struct PointChunk;

enum class TCurveKind { Hypotrochoid, Epitrochoid };

// What the tracer asks while it runs. A live drawing lets the host handle
// events after every step, so the answers can change in the middle.
class TTracerHost {
public:
    virtual ~TTracerHost() = default;
    // The kind the kind choice holds, at every step; none when it holds no
    // kind (the tracer then resets it and ends the drawing).
    virtual std::optional<TCurveKind> Kind() = 0;
    // Sets the kind choice to the first kind, after it held none.
    virtual void ResetKind() = 0;
    // Fast drawing: no events are handled until the drawing is over.
    virtual bool FastDraw() = 0;
    // At every colour change: the automatic colour ramp or the pen colour.
    virtual bool AutoColor() = 0;
    virtual TColor PenColor() = 0;
    // At the end of every pass: the colour-change count, none when its
    // field holds no whole number.
    virtual std::optional<std::int32_t> ColorChanges() = 0;
    // After every step of a live drawing.
    virtual void ProcessMessages() = 0;
    virtual bool Terminated() = 0;
    // Fast drawing hides the picture during the counting pass.
    virtual void SetPictureVisible(bool visible) = 0;
};

// What a tracer run did, for whoever wants to look while or after it runs:
// the step count of each pass and the colour-change interval that the
// counting pass gave.
struct TTraceStats {
    std::int32_t Steps[2] = {0, 0};
    double Interval = 0.0;
    int ColorChanges = 0;
    bool Finished = false;  // the plotting pass ran to its end
};

class TTrochoidTracer {
public:
    // The curve is fixed for the whole drawing; stats are written as it goes.
    TTrochoidTracer(TBitmap& picture, const TCurve& curve, TTracerHost& host, TTraceStats& stats);

    // Runs both passes. An arithmetic fault ends the pass at its step and
    // leaves the tracer as an error, after the pass's EndPass.
    void DrawCurve();

    // Fast drawing computes its points in batches; off, it walks step by
    // step as live drawing does (the reference the batches must match).
    void SetBatched(bool on) { FBatched = on; }
    // The last step a pass may take, below the one at which t passes its
    // limit; the pass then ends there as it would at the limit. For the
    // fuzzer, whose inputs must stay quick.
    void SetStepLimit(std::int64_t lastStep) { FStepLimit = lastStep; }

private:
    struct TState {
        int Pass = 0;
        double t = 0.0;
        std::int32_t StepCount = 0;
        std::int32_t PrevX = -1, PrevY = -1;
        std::int32_t StartX = -1, StartY = -1;
        TColorRamp Ramp;
        TColor CurrentColor = 0;
        std::uint32_t PixelWord = 0;  // the current colour as the bitmap stores it
        TColorSchedule Schedule;
        std::int64_t BatchedCount = 0;  // steps of a counting pass run in batches
    };

    void EndPass(TState& s);
    // Runs one pass step by step; false when the tracer must leave (an
    // invalid kind).
    bool RunPass(TState& s);
    // The same pass for fast drawing, with the points computed in batches,
    // leaving out the stretches that can neither plot nor end the pass.
    void RunPassBatched(TState& s, bool hypotrochoid);
    // From step `next` on, with the batches on every core, up to the end of
    // the pass (true) or a point from which a long stretch can be left out
    // (false, next then the step after it).
    bool RunBatches(TState& s, bool hypotrochoid, const TSkipAhead& skip, std::int64_t& next, std::int64_t lastStep,
                    std::vector<PointChunk>& spare);
    // From step `next` on, one group of steps at a time, leaving out what
    // can be; up to the end of the pass (true) or a stretch near the picture
    // long enough for batches (false, next then the first step of a group).
    bool RunSkipping(TState& s, bool hypotrochoid, const TSkipAhead& skip, std::int64_t& next, std::int64_t lastStep);
    // The colour changes of steps from ... to, which no point is taken at.
    void ChangeColorsOver(TState& s, std::int64_t from, std::int64_t to);
    void TakePoint(TState& s, std::int32_t x, std::int32_t y, bool firstStep, bool plotting);
    void ChangeColor(TState& s);
    // The picture's record of the plotting pass, which starts now.
    void StartRecord(const TState& s);

    TBitmap& FPicture;
    TCurve FCurve;
    TTracerHost& FHost;
    TTraceStats& FStats;
    bool FBatched = true;
    std::int64_t FStepLimit;
    // What the picture keeps of the plotting pass, to save it as vectors.
    std::shared_ptr<TCurveRecord> FRecord;
};

}  // namespace trace
