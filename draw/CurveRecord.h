// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the plotting pass of one drawing needs to be walked again exactly:
// the curve, what the counting pass left it (the colour-change interval and
// the previous point), how far it got, and the changes made while it ran (a
// new kind, a colour other than the expected one). Never its points: a
// replay computes them again, with the same code and in the same groups of
// steps as the drawing, so it finds the very pixels the drawing wrote.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CurvePoints.h"
#include "VectorItems.h"

namespace trace {

class TCurveRecord {
public:
    // At the start of the plotting pass: the interval the counting pass
    // worked out, and the point of its last step, which the first step of
    // the plotting pass is compared with.
    TCurveRecord(const TCurve& curve, double interval, std::int32_t prevX, std::int32_t prevY);

    // The kind from this step on; called where the kind differs from the
    // step before (and at step 1).
    void NoteKind(std::int32_t step, TCurveKind kind);
    // The colour a change at this step took: kept only where a replay would
    // not expect it, that is when the automatic colour is switched, or when
    // the pen colour differs from the one noted last.
    void NoteColor(std::int32_t step, bool autoColor, std::uint32_t word)
    {
        if (FColors.empty() || FColors.back().Auto != autoColor || (!autoColor && FColors.back().Word != word))
            AddColorNote(step, autoColor, word);
    }
    // The last step taken so far, while the drawing runs.
    void SetLastStep(std::int32_t step) { FLastStep = step; }
    // The drawing has ended with this step, on whatever way out.
    void Finish(std::int32_t lastStep)
    {
        FLastStep = lastStep;
        FFinished = true;
    }

    std::int32_t LastStep() const { return FLastStep; }
    bool Finished() const { return FFinished; }

    // The steps first ... last (at most the last step taken) that wrote a
    // pixel, in step order.
    void Replay(std::int32_t first, std::int32_t last, TPlottedStepSink& sink) const;
    // "Hypotrochoide R=280 r=120 d=75": the kind of the steps from `first`
    // to the last step taken, and the numbers the curve was drawn with, in
    // the fields' notation (the runtime's decimal separator, "R=100,5"), each
    // reading back as the very number. Where the kind changed among those
    // steps, each kind drawn, in the order drawn first, joined by "/":
    // "Hypotrochoide/Epitrochoide R=280 r=120 d=120".
    std::string Label(std::int32_t first) const;

    // A part of the drawing that the picture holds: its steps from `first`
    // on, up to the last step taken until Continuation() ends the part.
    static std::shared_ptr<TVectorItem> Item(const std::shared_ptr<const TCurveRecord>& record, std::int32_t first);

private:
    // Out of line: the tracer's colour change only compares.
    void AddColorNote(std::int32_t step, bool autoColor, std::uint32_t word);

    struct TKindNote {
        std::int32_t Step;
        TCurveKind Kind;
    };
    struct TColorNote {
        std::int32_t Step;
        bool Auto;
        std::uint32_t Word;
    };

    TCurve FCurve;
    double FInterval;
    std::int32_t FPrevX, FPrevY;
    std::vector<TKindNote> FKinds;
    std::vector<TColorNote> FColors;
    std::int32_t FLastStep = 0;
    bool FFinished = false;
};

}  // namespace trace
