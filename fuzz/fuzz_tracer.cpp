// SPDX-License-Identifier: GPL-3.0-or-later

// Fuzzes the tracer: random R, r and d (huge, tiny, negative, not finite or
// any bit pattern at all), kind, colour-change text, automatic colour, pen
// colour and picture size. Each curve is drawn twice into a fresh picture,
// step by step and in batches; the pictures, both passes' step counts, the
// interval, the colour changes and the error the drawing ends with must be
// the same. Any difference aborts with both answers printed. A step bound
// from the input keeps each one quick.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CurvePoints.h"
#include "Runtime.h"
#include "StepTable.h"
#include "Tracer.h"

namespace {

// The answers of a window whose controls nobody touches while it draws.
class FixedHost : public trace::TTracerHost {
public:
    int KindIndex = 0;
    bool Auto = true;
    TColor Pen = 0;
    std::string CountText;

    std::optional<trace::TCurveKind> Kind() override
    {
        if (KindIndex == 0 || KindIndex == 1)
            return KindIndex == 0 ? trace::TCurveKind::Hypotrochoid : trace::TCurveKind::Epitrochoid;
        return std::nullopt;
    }
    void ResetKind() override { KindIndex = 0; }
    bool FastDraw() override { return true; }
    bool AutoColor() override { return Auto; }
    TColor PenColor() override { return Pen; }
    // The count as the window reads its field's text.
    std::optional<std::int32_t> ColorChanges() override
    {
        std::int32_t n = 0;
        return TryStrToInt(CountText, n) ? std::optional<std::int32_t>(n) : std::nullopt;
    }
    void ProcessMessages() override {}
    bool Terminated() override { return false; }
    void SetPictureVisible(bool) override {}
};

struct Outcome {
    std::string Error;
    trace::TTraceStats Stats;
    std::vector<std::uint32_t> Pixels;
    int KindAfter = 0;
};

struct Input {
    trace::TCurve Curve;
    int Width = 1, Height = 1;
    int Kind = 0;
    bool Auto = true;
    TColor Pen = 0;
    std::string CountText;
    std::int64_t StepLimit = 1;
    std::int64_t PlacedStep = 0;  // the step placed beside an edge at the bound's speed, or 0
};

// A parameter of every kind a user can type or a drawing can reach.
double PickParameter(FuzzedDataProvider& in)
{
    switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 0:
        return in.ConsumeIntegralInRange<int>(-1000, 1000);  // what the up-downs give
    case 1:
        return in.ConsumeIntegralInRange<int>(-1000, 1000) / 8.0;
    case 2:
        return std::ldexp(in.ConsumeFloatingPointInRange<double>(-1.0, 1.0), in.ConsumeIntegralInRange<int>(-1080, 1030));
    case 3:
        return std::bit_cast<double>(in.ConsumeIntegral<std::uint64_t>());  // any bits: NaN, infinities, subnormals
    case 4: {
        static const double kEdges[] = {0.0, -0.0, INFINITY, -INFINITY, NAN, 1e308, -1e308, 1e-308, 4.9e-324,
                                        9.2233720368547758e18, 2147483648.0, 1073741824.0, 6e18, 1e300};
        return kEdges[in.ConsumeIntegralInRange<size_t>(0, std::size(kEdges) - 1)];
    }
    default:
        return in.ConsumeIntegralInRange<int>(0, 400);  // what the generator gives
    }
}

// A curve that runs at the skipping bound's speed straight at the picture's
// edge, placed so that a chosen step lies a few pixels from it, inside or
// out: the stretch left out before that step ends within a step of a pixel,
// so a skip one step too far loses the pixel. A circle (d = 0) runs at the
// bound's speed all the way, straight at a side edge at t = pi/2, 3 pi/2 ...
// and at the top or bottom edge at t = pi, 2 pi; with d = r both terms'
// velocities point the same way at t = pi, down at the top or bottom edge.
// With R beyond 2^31 the pixel is that of a wrapped copy of the picture.
std::int64_t PlaceAtTheBoundsSpeed(FuzzedDataProvider& in, Input& c)
{
    c.Curve.R = std::ldexp(in.ConsumeFloatingPointInRange<double>(1.0, 2.0), in.ConsumeIntegralInRange<int>(10, 33));
    c.Curve.r = c.Curve.R * std::ldexp(in.ConsumeFloatingPointInRange<double>(0.5, 1.0), -in.ConsumeIntegralInRange<int>(1, 12));
    const bool circle = in.ConsumeBool();
    c.Curve.d = circle ? 0.0 : c.Curve.r;
    // The step: a few dozen steps from where the point runs straight at an
    // edge, about the pixel the curve's origin lies on (coordinates wrap by
    // 2^32, as the picture's do).
    static constexpr std::int64_t kStraightAtAnEdge[] = {3142, 6283, 1571, 4712, 7854};  // top or bottom, then a side
    const size_t straight = circle ? in.ConsumeIntegralInRange<size_t>(0, std::size(kStraightAtAnEdge) - 1) : 0;
    const bool acrossX = straight >= 2;
    const std::int64_t step = kStraightAtAnEdge[straight] + in.ConsumeIntegralInRange<int>(-40, 40);
    const std::int64_t first = trace::TCurvePoints::GroupStart(step);
    double t[trace::TCurvePoints::kGroup];
    trace::StepTable::Instance().Fill(first, trace::TCurvePoints::kGroup, t);
    std::int32_t xs[trace::TCurvePoints::kGroup], ys[trace::TCurvePoints::kGroup];
    bool valid[trace::TCurvePoints::kGroup];
    trace::TCurvePoints(c.Curve, trace::TCurveKind::Hypotrochoid).ComputeGroup(t, xs, ys, valid);
    const size_t i = static_cast<size_t>(step - first);
    // The pixel it is to land on, up to four pixels inside or outside the edge.
    const int offset = in.ConsumeIntegralInRange<int>(-4, 4);
    const auto atEdge = [&](int size) { return static_cast<std::uint32_t>(in.ConsumeBool() ? offset : size - 1 - offset); };
    const auto along = [&](int size) { return in.ConsumeIntegralInRange<std::uint32_t>(0, static_cast<std::uint32_t>(size - 1)); };
    const std::uint32_t tx = acrossX ? atEdge(c.Width) : along(c.Width);
    const std::uint32_t ty = acrossX ? along(c.Height) : atEdge(c.Height);
    c.Curve.cx = valid[i] ? static_cast<std::int32_t>(tx - static_cast<std::uint32_t>(xs[i])) : 0;
    c.Curve.cy = valid[i] ? static_cast<std::int32_t>(ty - static_cast<std::uint32_t>(ys[i])) : 0;
    return step;
}

Input ReadInput(const std::uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    Input c;
    c.Curve.R = PickParameter(in);
    c.Curve.r = PickParameter(in);
    c.Curve.d = PickParameter(in);
    c.Width = in.ConsumeIntegralInRange<int>(1, 160);
    c.Height = in.ConsumeIntegralInRange<int>(1, 160);
    // One input in four a slow wheel beside an edge, one in eight a curve at
    // the skipping bound's speed at an edge (read from one byte, so that the
    // seeds of the first kind read as before).
    const int shape = in.ConsumeIntegralInRange<int>(0, 7);
    if (shape % 4 == 0) {
        // A large circle whose wheel runs slowly, started or turning a few
        // pixels from the picture's edge or the wrapped copy of it: the
        // stretches fast drawing leaves out end right beside a pixel.
        c.Curve.R = std::ldexp(1.0, in.ConsumeIntegralInRange<int>(8, 45)) * in.ConsumeFloatingPointInRange<double>(1.0, 2.0);
        c.Curve.r = c.Curve.R * std::ldexp(in.ConsumeFloatingPointInRange<double>(-1.0, 1.0), -in.ConsumeIntegralInRange<int>(1, 30));
        const double f = c.Curve.R - c.Curve.r;
        const double edge = c.Width / 2 + in.ConsumeIntegralInRange<int>(-3, 3) +
                            (in.ConsumeIntegralInRange<int>(0, 3) == 0 ? 4294967296.0 : 0.0);
        c.Curve.d = in.ConsumeBool() ? edge - f : f - edge;  // starts at the edge, or turns closest to it
    }
    // Placed for the picture's size, drawn as a hypotrochoid at least to
    // the step placed and a little beyond.
    c.PlacedStep = shape == 1 ? PlaceAtTheBoundsSpeed(in, c) : 0;
    if (shape != 1) {
        c.Curve.cx = c.Width / 2;
        c.Curve.cy = c.Height / 2;
    }
    if (in.ConsumeIntegralInRange<int>(0, 15) == 0 && shape != 1)
        c.Curve.cx = in.ConsumeIntegral<std::int32_t>();  // a centre far off, for the wrap-around
    c.Kind = in.ConsumeIntegralInRange<int>(0, 20) == 0 ? in.ConsumeIntegralInRange<int>(-3, 5) : in.ConsumeBool();
    c.Auto = in.ConsumeBool();
    c.Pen = in.ConsumeBool() ? in.ConsumeIntegral<std::uint32_t>() & 0xFFFFFF
                             : 0x80000000u + in.ConsumeIntegralInRange<std::uint32_t>(0, 31);
    static const char* const kCounts[] = {"4", "0", "1", "64", "-3", "", "x", " 7 ", "1,5", "2147483647",
                                          "99999999999"};
    c.CountText = in.ConsumeBool() ? kCounts[in.ConsumeIntegralInRange<size_t>(0, std::size(kCounts) - 1)]
                                   : in.ConsumeRandomLengthString(12);
    // Mostly short passes, many of them past the step (1000) from which a
    // return to the start counts; one in five may cross the batches' chunk
    // edges at 4096 and 8192.
    // Now and then long enough for the batches to leave out a long stretch.
    static constexpr std::int64_t kBounds[] = {400, 400, 1300, 1300, 9000, 9000, 9000, 9000, 9000, 400000};
    c.StepLimit = in.ConsumeIntegralInRange<std::int64_t>(1, kBounds[in.ConsumeIntegralInRange<size_t>(0, 9)]);
    if (c.PlacedStep > 0) {
        c.Kind = 0;
        c.StepLimit = std::max(c.StepLimit, c.PlacedStep + 100);
    }
    return c;
}

Outcome Draw(const Input& c, bool batched)
{
    TBitmap picture;
    picture.SetSize(c.Width, c.Height);
    FixedHost host;
    host.KindIndex = c.Kind;
    host.Auto = c.Auto;
    host.Pen = c.Pen;
    host.CountText = c.CountText;
    Outcome out;
    trace::TTrochoidTracer tracer(picture, c.Curve, host, out.Stats);
    tracer.SetBatched(batched);
    tracer.SetStepLimit(c.StepLimit);
    try {
        tracer.DrawCurve();
    } catch (const Exception& e) {
        out.Error = e.ClassName();
    }
    out.Pixels.assign(picture.Bits(), picture.Bits() + static_cast<size_t>(c.Width) * c.Height);
    out.KindAfter = host.KindIndex;
    return out;
}

[[noreturn]] void Mismatch(const Input& c, const char* what, const Outcome& stepwise, const Outcome& batched)
{
    std::fprintf(stderr,
                 "MISMATCH in %s: R %.17g r %.17g d %.17g, centre (%d, %d), %d x %d, kind %d, %s colour, pen %08X, "
                 "count \"%s\", bound %lld\n"
                 "  step by step: error \"%s\", steps %d / %d, interval %.17g, %d colour changes, finished %d\n"
                 "  batched:      error \"%s\", steps %d / %d, interval %.17g, %d colour changes, finished %d\n",
                 what, c.Curve.R, c.Curve.r, c.Curve.d, c.Curve.cx, c.Curve.cy, c.Width, c.Height, c.Kind,
                 c.Auto ? "automatic" : "fixed", c.Pen, c.CountText.c_str(), static_cast<long long>(c.StepLimit),
                 stepwise.Error.c_str(), stepwise.Stats.Steps[0], stepwise.Stats.Steps[1], stepwise.Stats.Interval,
                 stepwise.Stats.ColorChanges, stepwise.Stats.Finished, batched.Error.c_str(), batched.Stats.Steps[0],
                 batched.Stats.Steps[1], batched.Stats.Interval, batched.Stats.ColorChanges, batched.Stats.Finished);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    trace::StepTable::Instance();  // built once, outside the inputs' time
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const Input c = ReadInput(data, size);
    const Outcome stepwise = Draw(c, false);
    const Outcome batched = Draw(c, true);
    if (stepwise.Error != batched.Error)
        Mismatch(c, "the error", stepwise, batched);
    if (std::memcmp(stepwise.Stats.Steps, batched.Stats.Steps, sizeof stepwise.Stats.Steps) != 0)
        Mismatch(c, "the step counts", stepwise, batched);
    if (std::bit_cast<std::uint64_t>(stepwise.Stats.Interval) != std::bit_cast<std::uint64_t>(batched.Stats.Interval))
        Mismatch(c, "the interval", stepwise, batched);
    if (stepwise.Stats.ColorChanges != batched.Stats.ColorChanges || stepwise.Stats.Finished != batched.Stats.Finished)
        Mismatch(c, "the colour changes or the end", stepwise, batched);
    if (stepwise.KindAfter != batched.KindAfter)
        Mismatch(c, "the kind selector", stepwise, batched);
    if (stepwise.Pixels != batched.Pixels)
        Mismatch(c, "the picture", stepwise, batched);
    return 0;
}
