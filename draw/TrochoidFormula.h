// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The curve's formula and its pixels, written once for every pass: the
// step-by-step and the batched computation (plain IEEE operations) and the
// fault check (every operation checked by the floating-point rules).
//
// Kind 0, hypotrochoid:  x = (R - r) cos(a t) + d cos((1 - a) t)
//                        y = (R - r) sin(a t) - d sin((1 - a) t)
// Kind 1, epitrochoid:   x = (R + r) cos(a t) - d cos((a + 1) t)
//                        y = (R + r) sin(a t) - d sin((a + 1) t)
// with a = r / R, evaluated in exactly this order: the pictures depend on it.

#include <cstdint>

#include "FloatRules.h"

namespace trace {

// Plain IEEE arithmetic: a fault shows as an infinite or not-a-number value.
struct PlainArithmetic {
    static double Add(double a, double b) { return a + b; }
    static double Sub(double a, double b) { return a - b; }
    static double Mul(double a, double b) { return a * b; }
    static double Div(double a, double b) { return a / b; }
};

// The same operations under the floating-point rules: a fault raises.
struct CheckedArithmetic {
    static double Add(double a, double b) { return fp::Add(a, b); }
    static double Sub(double a, double b) { return fp::Sub(a, b); }
    static double Mul(double a, double b) { return fp::Mul(a, b); }
    static double Div(double a, double b) { return fp::Div(a, b); }
};

template <class A>
struct TrochoidFormula {
    // a: the wheel's radius over the fixed circle's.
    static double WheelRatio(double R, double r) { return A::Div(r, R); }
    // The rate of the second angle: 1 - a inside, a + 1 outside.
    static double SecondRate(bool hypotrochoid, double a) { return hypotrochoid ? A::Sub(1.0, a) : A::Add(a, 1.0); }
    // The radius the wheel's centre runs on: R - r inside, R + r outside.
    static double CentreRadius(bool hypotrochoid, double R, double r)
    {
        return hypotrochoid ? A::Sub(R, r) : A::Add(R, r);
    }
    static double Angle(double rate, double t) { return A::Mul(rate, t); }
    // f: the centre radius; c1, s1 of the first angle, c2, s2 of the second.
    static double X(bool hypotrochoid, double f, double d, double c1, double c2)
    {
        return hypotrochoid ? A::Add(A::Mul(f, c1), A::Mul(d, c2)) : A::Sub(A::Mul(f, c1), A::Mul(d, c2));
    }
    static double Y(double f, double d, double s1, double s2) { return A::Sub(A::Mul(f, s1), A::Mul(d, s2)); }
};

// A pixel coordinate: the value rounded to nearest, ties to even, as a
// signed 64-bit number, its low 32 bits read as signed, plus the centre
// with 32-bit wrap-around.
// ASSUMPTION: fp::FitsInt64(v); a value outside that range is a fault.
inline std::int32_t Coordinate(double v, std::int32_t centre) { return fp::WrapAdd(fp::LowWord32(v), centre); }

// The same for |v| < 2^30, in a form a vector unit runs.
inline std::int32_t SmallCoordinate(double v, std::int32_t centre)
{
    return fp::WrapAdd(static_cast<std::int32_t>(fp::RoundSmall(v)), centre);
}

}  // namespace trace
