// SPDX-License-Identifier: GPL-3.0-or-later

// The floating-point rules the drawing relies on: each fault raises its
// error where it happens, rounding is to nearest with ties to even, and a
// coordinate is the low 32 bits of the rounded value.

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include "FloatRules.h"
#include "Runtime.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

namespace {

enum class Outcome { Value, ZeroDivide, Overflow, Invalid };

struct RuleCase {
    const char* Name;
    std::function<double()> Op;
    Outcome Expected;
    double Value = 0;
};

}  // namespace

TEST(FloatRules, EachFaultRaisesItsError)
{
    using namespace fp;
    const RuleCase cases[] = {
        {"1 / 0", [] { return Div(1.0, 0.0); }, Outcome::ZeroDivide},
        {"-1 / 0", [] { return Div(-1.0, 0.0); }, Outcome::ZeroDivide},
        {"0 / 0", [] { return Div(0.0, 0.0); }, Outcome::Invalid},
        {"inf / inf", [] { return Div(kInf, kInf); }, Outcome::Invalid},
        {"inf / 0 stays inf", [] { return Div(kInf, 0.0); }, Outcome::Value, kInf},
        {"120 / inf", [] { return Div(120.0, kInf); }, Outcome::Value, 0.0},
        {"max / tiny", [] { return Div(DBL_MAX, 0.5); }, Outcome::Overflow},
        {"1e300 * 1e300", [] { return Mul(1e300, 1e300); }, Outcome::Overflow},
        {"max + max", [] { return Add(DBL_MAX, DBL_MAX); }, Outcome::Overflow},
        {"-max - max", [] { return Sub(-DBL_MAX, DBL_MAX); }, Outcome::Overflow},
        {"inf - inf", [] { return Sub(kInf, kInf); }, Outcome::Invalid},
        {"inf * 0", [] { return Mul(kInf, 0.0); }, Outcome::Invalid},
        {"inf + 1", [] { return Add(kInf, 1.0); }, Outcome::Value, kInf},
        {"underflow passes", [] { return Mul(1e-300, 1e-300); }, Outcome::Value, 0.0},
        {"inexact passes", [] { return Div(1.0, 3.0); }, Outcome::Value, 1.0 / 3.0},
        {"NaN > 1", [] { return Greater(kNaN, 1.0) ? 1.0 : 0.0; }, Outcome::Invalid},
        {"1 > NaN", [] { return Greater(1.0, kNaN) ? 1.0 : 0.0; }, Outcome::Invalid},
        {"NaN > NaN", [] { return Greater(kNaN, kNaN) ? 1.0 : 0.0; }, Outcome::Invalid},
        {"2 > 1", [] { return Greater(2.0, 1.0) ? 1.0 : 0.0; }, Outcome::Value, 1.0},
        {"1 > 1 is strict", [] { return Greater(1.0, 1.0) ? 1.0 : 0.0; }, Outcome::Value, 0.0},
        {"inf > 1e308", [] { return Greater(kInf, 1e308) ? 1.0 : 0.0; }, Outcome::Value, 1.0},
        {"sin(inf)", [] { CheckTrigArgument(kInf); return 0.0; }, Outcome::Invalid},
        {"sin(1e300)", [] { CheckTrigArgument(1e300); return 0.0; }, Outcome::Value, 0.0},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.Name);
        switch (c.Expected) {
        case Outcome::Value:
            EXPECT_EQ(c.Op(), c.Value);
            break;
        case Outcome::ZeroDivide:
            EXPECT_THROW(c.Op(), EZeroDivide);
            break;
        case Outcome::Overflow:
            EXPECT_THROW(c.Op(), EOverflow);
            break;
        case Outcome::Invalid:
            EXPECT_THROW(c.Op(), EInvalidOp);
            break;
        }
    }
}

TEST(FloatRules, RoundingToWholeNumbers)
{
    struct Case {
        double In;
        bool Fits;
        std::int64_t Out;
    };
    const Case cases[] = {
        {0.5, true, 0},
        {1.5, true, 2},
        {2.5, true, 2},
        {-0.5, true, 0},
        {-1.5, true, -2},
        {-2.5, true, -2},
        {100.5, true, 100},
        {101.5, true, 102},
        {0.49999999999999994, true, 0},
        {4503599627370497.0, true, 4503599627370497},
        {9223372036854774784.0, true, 9223372036854774784LL},  // largest double below 2^63
        {-9223372036854775808.0, true, INT64_MIN},
        {9223372036854775808.0, false, 0},  // 2^63
        {-9223372036854777856.0, false, 0},  // next double below -2^63
        {kInf, false, 0},
        {-kInf, false, 0},
        {kNaN, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.In);
        if (c.Fits)
            EXPECT_EQ(fp::RoundToInt64(c.In), c.Out);
        else
            EXPECT_THROW(fp::RoundToInt64(c.In), EInvalidOp);
    }
}

namespace {

// The coordinate of a value, worked out in whole-number arithmetic from the
// double's sign, exponent and mantissa, independent of the processor's
// conversion: rounded to nearest with ties to even, the low 32 bits of the
// two's complement, read as signed.
std::int32_t ReferenceLowWord(double v)
{
    const auto bits = std::bit_cast<std::uint64_t>(v);
    const bool negative = (bits >> 63) != 0;
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
    if (exponent == 0)
        return 0;  // zero or below the smallest normal value: rounds to 0
    const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int shift = exponent - 1075;  // |v| = mantissa * 2^shift
    std::uint64_t magnitude = 0;
    if (shift >= 0) {
        magnitude = mantissa << shift;  // the caller keeps |v| below 2^63
    } else if (shift >= -53) {
        const int s = -shift;
        const std::uint64_t rest = mantissa & ((std::uint64_t{1} << s) - 1);
        const std::uint64_t half = std::uint64_t{1} << (s - 1);
        magnitude = mantissa >> s;
        if (rest > half || (rest == half && (magnitude & 1) != 0))
            ++magnitude;
    }
    const std::uint64_t word = negative ? ~magnitude + 1 : magnitude;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(word));
}

}  // namespace

// The coordinate of a step: the rounded value's low 32 bits, so values beyond
// 2^31 wrap around; written out for known cases and checked against the
// whole-number reference over random values of every magnitude.
TEST(FloatRules, CoordinateIsTheLow32BitsOfTheRoundedValue)
{
    struct Case {
        double In;
        std::int32_t Out;
    };
    const Case cases[] = {
        {0.0, 0},
        {-0.0, 0},
        {0.5, 0},
        {1.5, 2},
        {-2.5, -2},
        {-1.0, -1},
        {2147483647.0, 2147483647},
        {2147483647.5, INT32_MIN},  // ties to even: 2^31, which wraps
        {2147483648.0, INT32_MIN},
        {-2147483649.0, 2147483647},
        {4294967295.0, -1},
        {4294967296.0 + 5.0, 5},
        {4294967296.0 + 2.5, 2},  // ties to even before the cut
        {-4294967296.0 - 3.0, -3},
        {2251799813685249.5, 2},  // 2^51 + 1.5 rounds to 2^51 + 2, whose low word is 2
        {1e18, -1486618624},  // 10^18 = 232830643 * 2^32 + 2808348672
        {-1e18, 1486618624},
        {9223372036854774784.0, -1024},  // the largest double below 2^63
        {-9223372036854775808.0, 0},     // -2^63
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.In);
        EXPECT_EQ(fp::LowWord32(c.In), c.Out);
        EXPECT_EQ(ReferenceLowWord(c.In), c.Out) << "the reference itself";
    }
    // Random doubles of every magnitude below 2^63, both signs.
    std::mt19937_64 rng(20261216);
    for (int i = 0; i < 200000; ++i) {
        const int exponent = static_cast<int>(rng() % (1023 + 63));  // biased exponents 0 ... 1085
        const std::uint64_t bits = (rng() & 0x800FFFFFFFFFFFFFull) | (static_cast<std::uint64_t>(exponent) << 52);
        const double v = std::bit_cast<double>(bits);
        ASSERT_EQ(fp::LowWord32(v), ReferenceLowWord(v)) << v;
    }
    EXPECT_EQ(fp::WrapAdd(INT32_MAX, 1), INT32_MIN);
    EXPECT_EQ(fp::WrapAdd(INT32_MIN, -1), INT32_MAX);
}

// The rounding without a library call agrees with the processor's own
// round-to-nearest below 2^51, where the picture's coordinates lie.
TEST(FloatRules, RoundingShiftRoundsToNearestEven)
{
    const double cases[] = {0.5, 1.5, 2.5, -0.5, -1.5, -2.5, 1e15 + 0.5, -1e15 - 0.5, 2251799813685247.5, 0.49999999999999994};
    const double expected[] = {0, 2, 2, 0, -2, -2, 1e15, -1e15, 2251799813685248.0, 0};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i]);
        EXPECT_EQ(fp::RoundSmall(cases[i]), expected[i]);
        EXPECT_EQ(fp::NearbyInt(cases[i]), expected[i]);
    }
}
