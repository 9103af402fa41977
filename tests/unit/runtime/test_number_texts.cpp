// SPDX-License-Identifier: GPL-3.0-or-later

// Number texts: text to double by the locale, text to a whole number,
// whole numbers as plain text, and doubles as text that reads back. No application object: the runtime alone.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "LocaleFormats.h"
#include "Runtime.h"

namespace {

// Shared by the cases below; a NaN expectation is checked with std::isnan, since NaN never
// compares equal to itself.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One locale and one text; Value is compared only when IsNumber is true.
struct FloatTextCase {
    const char* Locale;
    const char* Text;
    bool IsNumber;
    double Value;  // when IsNumber; NaN means "a not-a-number value"
};

// Each row is run through both TryStrToFloat and StrToFloat. The rows show that a thousands
// separator is never accepted, an exponent is, inf and nan are read in any letter case with an
// optional sign and spaces around, "Infinity" is not, and a text beyond the double range such as
// "1e400" is rejected rather than read as infinity.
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
        // Built from the row's locale name, so the decimal separator comes from c.Locale and not
        // from the default settings in force.
        const TFormatSettings settings = FormatSettingsForLocale(c.Locale);
        // No row expects this number, so a successful parse that left value untouched would fail
        // the comparison below.
        double value = -12345;
        const bool ok = TryStrToFloat(c.Text, value, settings);
        // ASSERT returns from the whole test at the first row whose acceptance differs, before its
        // value is compared.
        ASSERT_EQ(ok, c.IsNumber);
        if (!c.IsNumber) {
            // The throwing form must reject exactly the texts the Try form rejects, and with
            // EConvertError.
            EXPECT_THROW(StrToFloat(c.Text, settings), EConvertError);
            continue;
        }
        if (std::isnan(c.Value))
            EXPECT_TRUE(std::isnan(value));
        else
            EXPECT_EQ(value, c.Value);
        // Every text the Try form accepts must also convert without throwing.
        EXPECT_NO_THROW(StrToFloat(c.Text, settings));
    }
}

TEST(NumberTexts, DefaultFormatIsTheOneInForce)
{
    // The default settings are process-wide; the saved copy is put back at the end so later tests
    // see the setting they had before.
    TFormatSettings saved = DefaultFormatSettings();
    DefaultFormatSettings() = FormatSettingsForLocale("de_DE");
    // Without a settings argument, StrToFloat reads the default assigned at the moment of the
    // call.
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
    // 2147483648 is one past INT32_MAX and -2147483649 one below INT32_MIN, so both fail; hex
    // prefixes, decimal points, thousands separators, inner spaces and a doubled sign are all
    // rejected.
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
        // Starts at a number no row expects; TryStrToInt is checked here only for its result.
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
    // INT64_MIN's magnitude is one more than INT64_MAX, so this row shows the minimum is written
    // in full and not negated into overflow.
    EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(IntToStr(INT64_MAX), "9223372036854775807");
}


// A double as a field would hold it: the locale's separator, plain digits
// where a person types them, and always the same double when read back.
TEST(NumberTexts, DoubleToTextReadsBackTheSameDouble)
{
    struct Case {
        const char* Locale;
        double Value;
        const char* Text;
    };
    // Each text is the shortest that reads back to the same double: 0.1 stays "0.1", 1e20 is still
    // written in plain digits while 1e21 takes an exponent, and 1e-7 is plain while 9.5e-8 is
    // written with an exponent.
    const Case cases[] = {
        {"C", 280, "280"},
        {"de_DE", 280, "280"},
        {"de_DE", 100.5, "100,5"},
        {"C", 100.5, "100.5"},
        {"C", -2.25, "-2.25"},
        {"C", 0, "0"},
        {"C", -0.0, "-0"},
        {"C", 0.1, "0.1"},
        {"C", 1.0 / 3, "0.3333333333333333"},
        {"de_DE", 280.4, "280,4"},
        {"C", 4294967296, "4294967296"},
        {"C", 1e20, "100000000000000000000"},
        {"C", 1e21, "1e+21"},
        {"de_DE", 1.5e300, "1,5e+300"},
        {"C", 1e-7, "0.0000001"},
        {"C", 9.5e-8, "9.5e-08"},
        {"C", DBL_MAX, "1.7976931348623157e+308"},
        {"C", DBL_TRUE_MIN, "5e-324"},
        {"C", kInf, "Inf"},
        {"C", -kInf, "-Inf"},
        {"C", kNaN, "Nan"},
        {"C", -kNaN, "-Nan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Locale) + " " + c.Text);
        const TFormatSettings settings = FormatSettingsForLocale(c.Locale);
        const std::string text = FloatToStr(c.Value, settings);
        EXPECT_EQ(text, c.Text);
        const double back = StrToFloat(text, settings);
        // A sign check is needed because -0.0 == 0.0 and NaNs never compare equal, so the value
        // comparison alone would miss "-0" and "-Nan".
        EXPECT_EQ(std::signbit(back), std::signbit(c.Value));
        if (std::isnan(c.Value))
            EXPECT_TRUE(std::isnan(back));
        else
            EXPECT_EQ(back, c.Value);
    }
    // The default format is the one in force.
    TFormatSettings saved = DefaultFormatSettings();
    DefaultFormatSettings() = FormatSettingsForLocale("de_DE");
    EXPECT_EQ(FloatToStr(0.75), "0,75");
    DefaultFormatSettings() = saved;
}
