// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The program's floating-point rules: invalid operation, division by zero
// and overflow raise an error where they happen; underflow and inexact
// results pass quietly; rounding is to nearest, ties to even. The hardware
// traps stay off (the widget toolkit does not survive them), so these
// helpers check each operation's result instead and raise the same errors.
//
// A quiet not-a-number operand propagates without an error, as in IEEE
// arithmetic; an ordered comparison with one raises EInvalidOp.

#include <cmath>
#include <cstdint>

#include <emmintrin.h>


namespace fp {

[[noreturn]] void RaiseInvalidOp();
[[noreturn]] void RaiseZeroDivide();
[[noreturn]] void RaiseOverflow();

inline bool IsNan(double v) { return v != v; }
inline bool IsFinite(double v) { return std::isfinite(v); }

inline void CheckResult(double result, double a, double b)
{
    if (IsFinite(result))
        return;
    if (IsNan(result)) {
        if (!IsNan(a) && !IsNan(b))
            RaiseInvalidOp();  // inf - inf, 0 * inf, ...
    } else if (IsFinite(a) && IsFinite(b)) {
        RaiseOverflow();
    }
}

inline double Add(double a, double b) { double r = a + b; CheckResult(r, a, b); return r; }
inline double Sub(double a, double b) { double r = a - b; CheckResult(r, a, b); return r; }
inline double Mul(double a, double b) { double r = a * b; CheckResult(r, a, b); return r; }

inline double Div(double a, double b)
{
    if (b == 0.0 && !IsNan(a)) {
        if (a == 0.0)
            RaiseInvalidOp();  // 0 / 0
        if (IsFinite(a))
            RaiseZeroDivide();
    }
    double r = a / b;
    CheckResult(r, a, b);  // inf / inf, overflow
    return r;
}

// sin and cos of an infinite argument are invalid operations.
inline void CheckTrigArgument(double v)
{
    if (std::isinf(v))
        RaiseInvalidOp();
}

// Ordered comparison: raises on a not-a-number operand.
inline bool Greater(double a, double b)
{
    if (IsNan(a) || IsNan(b))
        RaiseInvalidOp();
    return a > b;
}

constexpr double kInt64Min = -9223372036854775808.0;  // -2^63, exact
constexpr double kInt64End = 9223372036854775808.0;   // 2^63, first value beyond

inline bool FitsInt64(double v) { return v >= kInt64Min && v < kInt64End; }

// Round to nearest, ties to even (the default rounding mode) for |v| below
// 2^51, without a library call or a branch, so that a vector unit runs it:
// adding 1.5 * 2^52 leaves no fraction bits, removing it again is exact.
constexpr double kRoundingShift = 6755399441055744.0;  // 1.5 * 2^52
constexpr double kRoundingShiftLimit = 2251799813685248.0;  // 2^51
inline double RoundSmall(double v) { return (v + kRoundingShift) - kRoundingShift; }

// Round to nearest, ties to even, for any value.
inline double NearbyInt(double v)
{
    if (v > -kRoundingShiftLimit && v < kRoundingShiftLimit)
        return RoundSmall(v);
    return std::nearbyint(v);
}

// Round to nearest, ties to even, into the signed 64-bit range; a value that
// is not finite or lies outside the range is an invalid operation.
inline std::int64_t RoundToInt64(double v)
{
    double r = NearbyInt(v);
    if (!FitsInt64(r))
        RaiseInvalidOp();
    return static_cast<std::int64_t>(r);
}

// The low 32 bits of a value already known to lie in the signed 64-bit
// range, rounded to nearest, ties to even (the processor's default rounding
// mode), without a branch: the coordinate of a tracer step.
inline std::int32_t LowWord32(double v)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(_mm_cvtsd_si64(_mm_set_sd(v))));
}

// 32-bit signed addition that wraps, as the program's integer arithmetic does.
inline std::int32_t WrapAdd(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace fp

