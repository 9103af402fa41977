// Number texts and the floating-point rules the drawing relies on.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "FloatRules.h"
#include "Runtime.h"

namespace {

// Both constants feed the case tables; kNaN also stands for any NaN result, checked with
// std::isnan because NaN never equals itself.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct FloatTextCase {
    const char* Locale;
    const char* Text;
    bool IsNumber;
    double Value;  // when IsNumber; NaN means "a not-a-number value"
};

// Each locale refuses its thousands separator rather than skipping it, so "1.000" in de_DE is no
// number, not 1000. Exponents take either case, inf and nan any mixed case with a sign and blanks
// around, while "Infinity" and a value beyond the double range are refused.
const FloatTextCase kFloatTexts[] = {
    // German: "," is the decimal separator, "." the thousands separator.
    {"de_DE", "1,5", true, 1.5},
    {"de_DE", "1.5", false, 0},
    {"de_DE", "1.000", false, 0},
    {"de_DE", "1.000,5", false, 0},
    {"de_DE", "  -2,25  ", true, -2.25},
    {"de_DE", "280", true, 280},
    {"de_DE", "", false, 0},
    {"de_DE", "   ", false, 0},
    {"de_DE", ",", false, 0},
    {"de_DE", "1,5x", false, 0},
    {"de_DE", "1 5", false, 0},
    {"de_DE", "1,5e3", true, 1500},
    {"de_DE", "-1,5E-2", true, -0.015},
    {"de_DE", "1e", false, 0},
    {"de_DE", "Inf", true, kInf},
    {"de_DE", "-inf", true, -kInf},
    {"de_DE", " +iNF ", true, kInf},
    {"de_DE", "-NaN", true, kNaN},
    {"de_DE", "nan", true, kNaN},
    {"de_DE", "Infinity", false, 0},
    {"de_DE", "--1", false, 0},
    // C: "." decimal, "," thousands.
    {"C", "1.5", true, 1.5},
    {"C", "1,5", false, 0},
    {"C", "1,000", false, 0},
    {"C", " 100.5\t", true, 100.5},
    {"C", "+3", true, 3},
    {"C", "", false, 0},
    {"C", "abc", false, 0},
    {"C", "2.5e2", true, 250},
    {"C", "1e400", false, 0},  // beyond the double range
    {"C", "INF", true, kInf},
    {"C", "NAN", true, kNaN},
};

}  // namespace

TEST(NumberTexts, TextToDoubleFollowsTheLocale)
{
    for (const FloatTextCase& c : kFloatTexts) {
        SCOPED_TRACE(std::string(c.Locale) + " \"" + c.Text + "\"");
        const TFormatSettings settings = FormatSettingsForLocale(c.Locale);
        // Preset to a value no case expects, so a conversion that reports success without writing
        // its result shows up.
        double value = -12345;
        const bool ok = TryStrToFloat(c.Text, value, settings);
        // ASSERT ends the test at the first case whose answer is wrong, before its value is read.
        ASSERT_EQ(ok, c.IsNumber);
        if (!c.IsNumber) {
            // Every text TryStrToFloat refuses must make StrToFloat throw EConvertError, so the
            // two agree on what is a number.
            EXPECT_THROW(StrToFloat(c.Text, settings), EConvertError);
            continue;
        }
        if (std::isnan(c.Value))
            EXPECT_TRUE(std::isnan(value));
        else
            EXPECT_EQ(value, c.Value);
        EXPECT_NO_THROW(StrToFloat(c.Text, settings));
    }
}

TEST(NumberTexts, DefaultFormatIsTheOneInForce)
{
    // DefaultFormatSettings() hands out the settings used when none are passed, shared with every
    // other test, so they are saved here and put back at the end.
    TFormatSettings saved = DefaultFormatSettings();
    DefaultFormatSettings() = FormatSettingsForLocale("de_DE");
    EXPECT_EQ(StrToFloat("1,5"), 1.5);
    EXPECT_THROW(StrToFloat("1.5"), EConvertError);
    DefaultFormatSettings() = FormatSettingsForLocale("C");
    EXPECT_EQ(StrToFloat("1.5"), 1.5);
    EXPECT_THROW(StrToFloat("1,5"), EConvertError);
    DefaultFormatSettings() = saved;
}

TEST(NumberTexts, TextToWholeNumber)
{
    struct Case {
        const char* Text;
        bool IsNumber;
        std::int32_t Value;
    };
    // Only decimal digits within the 32-bit range, with one optional sign and blanks around, are
    // taken: one past either end, hex, a point or a thousands separator are refused, and "-0"
    // reads as 0.
    const Case cases[] = {
        {"42", true, 42},
        {"-42", true, -42},
        {"+7", true, 7},
        {"  12  ", true, 12},
        {"0", true, 0},
        {"-0", true, 0},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"", false, 0},
        {" ", false, 0},
        {"-", false, 0},
        {"12a", false, 0},
        {"1.0", false, 0},
        {"1,000", false, 0},
        {"0x10", false, 0},
        {"1 2", false, 0},
        {"+-1", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.Text + "\"");
        std::int32_t value = -999;
        ASSERT_EQ(TryStrToInt(c.Text, value), c.IsNumber);
        if (c.IsNumber)
            EXPECT_EQ(StrToInt(c.Text), c.Value);
        else
            EXPECT_THROW(StrToInt(c.Text), EConvertError);
    }
}

TEST(NumberTexts, WholeNumberToPlainText)
{
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-50), "-50");
    EXPECT_EQ(IntToStr(1234567), "1234567");
    // IntToStr takes 64-bit values; the most negative one must print whole.
    EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(IntToStr(INT64_MAX), "9223372036854775807");
}

namespace {

// What a case's operation should give: a plain result, or which of three errors it raises.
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
    // Dividing a nonzero finite number by zero raises EZeroDivide, 0 / 0 and inf / inf raise
    // EInvalidOp, and inf / 0 just gives inf. A finite result past DBL_MAX raises EOverflow, while
    // underflow and an inexact result pass. Any comparison with a NaN raises EInvalidOp, and
    // CheckTrigArgument refuses infinity but lets 1e300 through.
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
        {"NaN < NaN", [] { return Less(kNaN, kNaN) ? 1.0 : 0.0; }, Outcome::Invalid},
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
            // The comparison is exact, so the inexact quotient must equal the plain double
            // division 1.0 / 3.0.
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
    // Halves round to the even neighbour: 0.5 to 0, 1.5 and 2.5 to 2, 101.5 to 102.
    // 0.49999999999999994 must stay 0, which adding 0.5 and cutting would turn into 1. 2^63, the
    // next double below -2^63, infinities and NaN throw EInvalidOp, while -2^63 and the largest
    // double below 2^63 fit.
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

TEST(FloatRules, CoordinateIsTheLow32BitsOfTheRoundedValue)
{
    struct Case {
        double In;
        std::int32_t Out;
    };
    // The value is rounded to 64 bits first, ties to even, and only the low 32 bits are kept as a
    // signed number: 2147483648 becomes INT32_MIN, 4294967295 becomes -1, and 4294967298.5 rounds
    // to 4294967298, whose low bits give 2.
    const Case cases[] = {
        {-1.0, -1},
        {2147483647.0, 2147483647},
        {2147483648.0, INT32_MIN},
        {4294967295.0, -1},
        {4294967296.0 + 5.0, 5},
        {4294967296.0 + 2.5, 2},  // ties to even before the cut
        {-4294967296.0 - 3.0, -3},
        {1e18, static_cast<std::int32_t>(static_cast<std::uint32_t>(1000000000000000000ULL))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.In);
        EXPECT_EQ(fp::RoundToInt32Low(c.In), c.Out);
    }
    // 1e19 lies beyond the 64-bit range, so it throws before any bits are cut.
    EXPECT_THROW(fp::RoundToInt32Low(1e19), EInvalidOp);
    // WrapAdd wraps past INT32_MAX to INT32_MIN instead of raising an error.
    EXPECT_EQ(fp::WrapAdd(INT32_MAX, 1), INT32_MIN);
}
