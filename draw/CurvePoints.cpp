// SPDX-License-Identifier: GPL-3.0-or-later

#include "CurvePoints.h"
#include "SinCos.h"
#include "TrochoidFormula.h"

#include <bit>
#include <memory>

namespace trace {

namespace {

using Plain = TrochoidFormula<PlainArithmetic>;
using Checked = TrochoidFormula<CheckedArithmetic>;

// Scratch space of one computing thread, left uninitialised: a batch
// writes every element before it reads it, and a short pass touches only
// the pages it uses.
struct Scratch {
    static constexpr size_t kArrays = 8;
    // The arrays a little more than kMaxSteps apart, so that the same
    // element of each does not fall in the same set of the processor's
    // first cache (a power of two apart, the eight of them and the steps'
    // t and points evict each other there).
    static constexpr size_t kStride = TCurvePoints::kMaxSteps + 24;
    std::unique_ptr<double[]> Block{new double[kArrays * kStride]};
    double* Array(size_t i) const { return Block.get() + i * kStride; }
    double* const A1 = Array(0);
    double* const A2 = Array(1);
    double* const S1 = Array(2);
    double* const C1 = Array(3);
    double* const S2 = Array(4);
    double* const C2 = Array(5);
    double* const X = Array(6);
    double* const Y = Array(7);
};

Scratch& ThreadScratch()
{
    thread_local Scratch scratch;
    return scratch;
}

// The element-wise loops, each built for the widest vector unit the
// processor has. They are plain IEEE operations with no contraction, so
// every build and every batch size gives the same values.
#define ROLLBILD_VECTOR_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))

ROLLBILD_VECTOR_CLONES void Angles(const double* t, double a, double rate2, double* a1, double* a2, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        a1[i] = Plain::Angle(a, t[i]);
        a2[i] = Plain::Angle(rate2, t[i]);
    }
}

template <bool Hypotrochoid>
inline void PointsOf(double f, double d, const double* s1, const double* c1, const double* s2, const double* c2,
                     double* x, double* y, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        x[i] = Plain::X(Hypotrochoid, f, d, c1[i], c2[i]);
        y[i] = Plain::Y(f, d, s1[i], s2[i]);
    }
}

ROLLBILD_VECTOR_CLONES void Points(bool hypotrochoid, double f, double d, const double* s1, const double* c1,
                                   const double* s2, const double* c2, double* x, double* y, size_t n)
{
    if (hypotrochoid)
        PointsOf<true>(f, d, s1, c1, s2, c2, x, y, n);
    else
        PointsOf<false>(f, d, s1, c1, s2, c2, x, y, n);
}

// True when every value is below 2^30 in magnitude (so no fault either):
// read off the exponent bits, which compares and vectorises as integers.
ROLLBILD_VECTOR_CLONES bool AllSmall(const double* x, const double* y, size_t n)
{
    constexpr std::uint64_t kExponent = 0x7FF0000000000000ull;
    constexpr std::uint64_t kTwoTo30 = static_cast<std::uint64_t>(1023 + 30) << 52;
    std::uint64_t large = 0;
    for (size_t i = 0; i < n; ++i) {
        const auto bx = std::bit_cast<std::uint64_t>(x[i]) & kExponent;
        const auto by = std::bit_cast<std::uint64_t>(y[i]) & kExponent;
        large |= static_cast<std::uint64_t>(bx >= kTwoTo30) | static_cast<std::uint64_t>(by >= kTwoTo30);
    }
    return large == 0;
}

ROLLBILD_VECTOR_CLONES void SmallCoordinates(const double* v, std::int32_t centre, std::int32_t* out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = SmallCoordinate(v[i], centre);
}

}  // namespace

TCurvePoints::TCurvePoints(const TCurve& curve, TCurveKind kind)
    : FCurve(curve), FHypotrochoid(kind == TCurveKind::Hypotrochoid), FA(Plain::WheelRatio(curve.R, curve.r)),
      FRate2(Plain::SecondRate(FHypotrochoid, FA)), FRadius(Plain::CentreRadius(FHypotrochoid, curve.R, curve.r))
{
}

void TCurvePoints::Evaluate(const double* t, std::size_t n) const
{
    const Scratch& w = ThreadScratch();
    Angles(t, FA, FRate2, w.A1, w.A2, n);
    fp::SinCosBatch(w.A1, w.S1, w.C1, n);
    fp::SinCosBatch(w.A2, w.S2, w.C2, n);
    Points(FHypotrochoid, FRadius, FCurve.d, w.S1, w.C1, w.S2, w.C2, w.X, w.Y, n);
}

std::size_t TCurvePoints::Compute(const double* t, std::size_t n, std::int32_t* xs, std::int32_t* ys) const
{
    Evaluate(t, n);
    const Scratch& w = ThreadScratch();
    if (AllSmall(w.X, w.Y, n)) {
        SmallCoordinates(w.X, FCurve.cx, xs, n);
        SmallCoordinates(w.Y, FCurve.cy, ys, n);
        return n;
    }
    // Far coordinates or a fault: step by step up to the first fault.
    for (size_t i = 0; i < n; ++i) {
        if (!(fp::FitsInt64(w.X[i]) && fp::FitsInt64(w.Y[i])))
            return i;
        xs[i] = Coordinate(w.X[i], FCurve.cx);
        ys[i] = Coordinate(w.Y[i], FCurve.cy);
    }
    return n;
}

void TCurvePoints::ComputeGroup(const double* t, std::int32_t* xs, std::int32_t* ys, bool* valid) const
{
    double offsetsX[kGroup], offsetsY[kGroup];
    ComputeExact(t, kGroup, xs, ys, offsetsX, offsetsY, valid);
}

void TCurvePoints::ComputeExact(const double* t, std::size_t n, std::int32_t* xs, std::int32_t* ys, double* offsetsX,
                                double* offsetsY, bool* valid) const
{
    Evaluate(t, n);
    const Scratch& w = ThreadScratch();
    for (size_t i = 0; i < n; ++i) {
        valid[i] = fp::FitsInt64(w.X[i]) && fp::FitsInt64(w.Y[i]);
        if (valid[i]) {
            xs[i] = Coordinate(w.X[i], FCurve.cx);
            ys[i] = Coordinate(w.Y[i], FCurve.cy);
            offsetsX[i] = w.X[i] - fp::NearbyInt(w.X[i]);
            offsetsY[i] = w.Y[i] - fp::NearbyInt(w.Y[i]);
        }
    }
}

void TCurvePoints::RaiseFault(double t) const
{
    const double a = Checked::WheelRatio(FCurve.R, FCurve.r);
    const double angle1 = Checked::Angle(a, t);
    const double angle2 = Checked::Angle(Checked::SecondRate(FHypotrochoid, a), t);
    fp::CheckTrigArgument(angle1);
    fp::CheckTrigArgument(angle2);
    double s1, c1, s2, c2;
    fp::SinCos(angle1, s1, c1);
    fp::SinCos(angle2, s2, c2);
    const double f = Checked::CentreRadius(FHypotrochoid, FCurve.R, FCurve.r);
    fp::RoundToInt64(Checked::X(FHypotrochoid, f, FCurve.d, c1, c2));
    fp::RoundToInt64(Checked::Y(f, FCurve.d, s1, s2));
    fp::RaiseInvalidOp();  // not reached: Compute found a fault at this step
}

}  // namespace trace
