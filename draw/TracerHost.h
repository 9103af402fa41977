// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the tracer asks its host, the window that drew it, while it runs,
// and what a run did.

#include <cstdint>
#include <optional>

#include "CurvePoints.h"
#include "Graphics.h"

namespace trace {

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

}  // namespace trace
