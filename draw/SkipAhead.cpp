// SPDX-License-Identifier: GPL-3.0-or-later

#include "SkipAhead.h"
#include "StepTable.h"
#include "TrochoidFormula.h"

#include <algorithm>
#include <cmath>

namespace trace {

namespace {

using Plain = TrochoidFormula<PlainArithmetic>;

constexpr double kWrap = 4294967296.0;  // pixels wrap modulo 2^32
// Coordinates stay below this, so no step can leave the 64-bit range.
constexpr double kMostCoordinate = 4503599627370496.0;  // 2^52
// Angles stay below this, where the sine routine's error bound holds.
constexpr double kMostAngle = 1e9;

// The distance from coordinate p to the nearest wrapped copy of 0 ... size - 1.
std::int64_t DistanceToRange(std::int32_t p, std::int64_t size)
{
    const auto u = static_cast<std::int64_t>(static_cast<std::uint32_t>(p));
    if (u < size)
        return 0;
    return std::min(u - (size - 1), static_cast<std::int64_t>(kWrap) - u);
}

// The distance from p to q, both wrapped.
std::int64_t Distance(std::int32_t p, std::int32_t q)
{
    const auto u = static_cast<std::int64_t>(static_cast<std::uint32_t>(p) - static_cast<std::uint32_t>(q));
    return std::min(u, static_cast<std::int64_t>(kWrap) - u);
}

}  // namespace

TSkipAhead::TSkipAhead(const TCurve& curve, TCurveKind kind, int width, int height)
    : FWidth(std::max(width, 0)), FHeight(std::max(height, 0))
{
    const double a = Plain::WheelRatio(curve.R, curve.r);
    const bool hypotrochoid = kind == TCurveKind::Hypotrochoid;
    const double rate2 = Plain::SecondRate(hypotrochoid, a);
    const double f = Plain::CentreRadius(hypotrochoid, curve.R, curve.r);
    const double d = curve.d;
    if (!(std::isfinite(a) && std::isfinite(rate2) && std::isfinite(f) && std::isfinite(d)))
        return;
    const double reach = std::fabs(f) + std::fabs(d);
    const double tMost = kTLimit + 1.0;
    if (!(reach < kMostCoordinate && std::fabs(a) * tMost < kMostAngle && std::fabs(rate2) * tMost < kMostAngle))
        return;
    // |dx/dt| and |dy/dt| are at most |f a| + |d rate2|; a step of t is the
    // double nearest 0.001 in t's binade, a little more at most.
    const double speed = std::fabs(f * a) + std::fabs(d * rate2);
    FV = speed * kStepT * (1.0 + 1e-6) + 1e-300;
    // Each computed value: a few units in the last place of the terms
    // (sine and cosine, products, sum) and the angle's rounding times the
    // speed; twice that between two steps, and each rounded to its pixel.
    FMargin = 4.0 + reach * 1e-13 + speed * tMost * 1e-14;
    FUsable = true;
}

std::int64_t TSkipAhead::Steps(std::int32_t x, std::int32_t y, std::int32_t sx, std::int32_t sy) const
{
    if (!FUsable)
        return 0;
    return StepsWithin(std::min(PictureDistance(x, y), StartDistance(x, y, sx, sy)));
}

std::int64_t TSkipAhead::Steps(std::int32_t x, std::int32_t y) const
{
    return FUsable ? StepsWithin(PictureDistance(x, y)) : 0;
}

std::int64_t TSkipAhead::StepsFromStart(std::int32_t x, std::int32_t y, std::int32_t sx, std::int32_t sy) const
{
    return FUsable ? StepsWithin(StartDistance(x, y, sx, sy)) : 0;
}

std::int64_t TSkipAhead::StartDistance(std::int32_t x, std::int32_t y, std::int32_t sx, std::int32_t sy)
{
    // Away from the start pixel when one coordinate is.
    return std::max(Distance(x, sx), Distance(y, sy));
}

std::int64_t TSkipAhead::PictureDistance(std::int32_t x, std::int32_t y) const
{
    // Off the picture when one coordinate is out of its range.
    return std::max(DistanceToRange(x, FWidth), DistanceToRange(y, FHeight));
}

std::int64_t TSkipAhead::StepsWithin(std::int64_t distance) const
{
    // Step j after this one has moved at most j V; so the first
    // floor(room / V) steps keep a margin from both, and the one after may
    // not: a pass that leaves out one step more can miss a pixel.
    const double room = static_cast<double>(distance) - FMargin;
    if (!(room >= FV))
        return 0;
    // Far beyond any pass's length when the point barely moves.
    return static_cast<std::int64_t>(std::min(std::floor(room / FV), 1e15));
}

}  // namespace trace
