// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The pass of fast drawing: no events are handled while it runs, so
// nothing it reads can change, and its points are worked out ahead on
// every core (PointStream.h), leaving out the stretches that can neither
// plot nor end the pass. The thread that plots walks only the changes of
// pixel, with the colour changes of the steps between; the picture, the
// step count, the colour changes and a fault's step are those of the
// step-by-step pass.

#include <cstdint>

#include "CurvePoints.h"

namespace trace {

class TTraceRun;

// Runs the pass run.S.Pass of the curve, up to lastStep at most; an
// arithmetic fault raises its error with the state at its step.
void RunFastPass(TTraceRun& run, const TCurve& curve, TCurveKind kind, std::int64_t lastStep);

}  // namespace trace
