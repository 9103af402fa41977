// SPDX-License-Identifier: GPL-3.0-or-later

#include "TracerFixture.h"
#include "Runtime.h"

// Each call builds a fresh tracer around the picture's centre, offset by (dx, dy), sharing the
// fixture's picture, host and stats.
const char* TracerTest::Draw(const CurveText& c, bool batched, std::int64_t stepLimit, std::int32_t dx, std::int32_t dy)
{
    trace::TTrochoidTracer tracer(picture, {c.R, c.r, c.d, CentreX() + dx, CentreY() + dy}, host, stats);
    tracer.SetBatched(batched);
    // A stepLimit of zero or below leaves the tracer's own limit in place.
    if (stepLimit > 0)
        tracer.SetStepLimit(stepLimit);
    try {
        tracer.DrawCurve();
    } catch (const Exception& e) {
        return e.ClassName();
    }
    return "";
}
