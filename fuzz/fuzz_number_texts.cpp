// SPDX-License-Identifier: GPL-3.0-or-later

// Fuzzes the runtime's number-text conversions: text to double under the
// C, German, French and US number formats, text to a 32-bit whole number,
// the up-down's reading of its edit, and doubles to text and back (the
// values the texts give, and the input's first eight bytes as a double). Each result is checked against a
// plain reference written here, independent of the code under test; any
// difference aborts with both answers printed.

#include "LocaleFormats.h"
#include "Runtime.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct NamedFormat {
    const char* Name;
    TFormatSettings Settings;
};

std::vector<NamedFormat>& Formats()
{
    static std::vector<NamedFormat> formats;
    return formats;
}

[[noreturn]] void Fail(const char* what, const std::string& text, const char* format, const std::string& detail)
{
    std::fprintf(stderr, "MISMATCH in %s (format %s) for text of %zu bytes: \"", what, format, text.size());
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\')
            std::fputc(c, stderr);
        else
            std::fprintf(stderr, "\\x%02X", c);
    }
    std::fprintf(stderr, "\"\n  %s\n", detail.c_str());
    std::abort();
}

std::string Describe(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g%s", v, std::signbit(v) ? " (sign set)" : "");
    return buf;
}

// Every byte up to the space counts as a blank at the ends of a text.
std::string TrimmedCopy(const std::string& text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= 0x20)
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= 0x20)
        --last;
    return text.substr(first, last - first);
}

bool AllDigits(const std::string& s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::string WithoutLeadingZeros(const std::string& digits)
{
    size_t nz = digits.find_first_not_of('0');
    return nz == std::string::npos ? std::string() : digits.substr(nz);
}

// ---- Reference: text to double ---------------------------------------------

struct FloatAnswer {
    bool Ok = false;
    double Value = 0;
};

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + ('a' - 'A'));
    return s;
}

// The shape [sign] int [sep frac] [e [sign] exp] with digits on at least one
// side of the separator; split into its parts, or false.
struct NumberParts {
    bool Negative = false;
    std::string Int, Frac, Exp;
    bool ExpNegative = false;
};

bool SplitNumber(const std::string& s, const std::string& sep, NumberParts& parts)
{
    std::string rest = s;
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
        parts.Negative = rest[0] == '-';
        rest.erase(0, 1);
    }
    // The exponent: the first 'e' or 'E' (neither can be part of a digit run
    // or of the separators used here).
    size_t e = rest.find_first_of("eE");
    std::string mantissa = rest.substr(0, e);
    if (e != std::string::npos) {
        std::string exp = rest.substr(e + 1);
        if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) {
            parts.ExpNegative = exp[0] == '-';
            exp.erase(0, 1);
        }
        if (!AllDigits(exp))
            return false;
        parts.Exp = exp;
    }
    size_t at = sep.empty() ? std::string::npos : mantissa.find(sep);
    if (at == std::string::npos) {
        parts.Int = mantissa;
    } else {
        parts.Int = mantissa.substr(0, at);
        parts.Frac = mantissa.substr(at + sep.size());
    }
    if (parts.Int.empty() && parts.Frac.empty())
        return false;
    if (!parts.Int.empty() && !AllDigits(parts.Int))
        return false;
    if (!parts.Frac.empty() && !AllDigits(parts.Frac))
        return false;
    return true;
}

FloatAnswer ReferenceFloat(const std::string& text, const TFormatSettings& settings)
{
    FloatAnswer answer;
    const std::string s = TrimmedCopy(text);
    std::string word = Lower(s);
    bool negative = false;
    if (!word.empty() && (word[0] == '+' || word[0] == '-')) {
        negative = word[0] == '-';
        word.erase(0, 1);
    }
    if (word == "inf" || word == "nan") {
        answer.Ok = true;
        answer.Value = word == "inf" ? INFINITY : NAN;
        if (negative)
            answer.Value = -answer.Value;
        return answer;
    }
    NumberParts parts;
    if (!SplitNumber(s, settings.DecimalSeparator, parts))
        return answer;

    std::string plain = (parts.Negative ? "-" : "") + (parts.Int.empty() ? "0" : parts.Int) + "." +
                        (parts.Frac.empty() ? "0" : parts.Frac) + "e" + (parts.ExpNegative ? "-" : "") +
                        (parts.Exp.empty() ? "0" : parts.Exp);
    double v = 0;
    auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), v);
    if (ec == std::errc() && end == plain.data() + plain.size()) {
        answer.Ok = std::isfinite(v);
        answer.Value = v;
        return answer;
    }
    if (ec != std::errc::result_out_of_range)
        Fail("reference", text, "-", "from_chars refused its own text " + plain);

    // Out of range: too large (not a number) or too small (a tiny value or
    // zero). Tell them apart by the decimal position of the first non-zero
    // digit.
    const std::string digits = parts.Int + parts.Frac;
    const size_t nz = digits.find_first_not_of('0');
    if (nz == std::string::npos)
        Fail("reference", text, "-", "zero out of range in " + plain);
    long long magnitude = static_cast<long long>(parts.Int.size()) - static_cast<long long>(nz);
    const std::string exp = WithoutLeadingZeros(parts.Exp);
    const long long expValue = exp.size() > 9 ? 1000000000LL : (exp.empty() ? 0 : std::stoll(exp));
    magnitude += parts.ExpNegative ? -expValue : expValue;
    answer.Ok = magnitude <= 0;
    answer.Value = parts.Negative ? -0.0 : 0.0;  // only the sign is checked below
    return answer;
}

// A double's text reads back as the same double, a NaN as a NaN of its sign.
void CheckFloatText(double value, const NamedFormat& format)
{
    const std::string text = FloatToStr(value, format.Settings);
    double back = 12345.0;
    if (!TryStrToFloat(text, back, format.Settings))
        Fail("FloatToStr", text, format.Name, "its text of " + Describe(value) + " does not read back");
    const bool same = std::isnan(value) ? std::isnan(back) && std::signbit(back) == std::signbit(value)
                                        : std::memcmp(&value, &back, sizeof back) == 0;
    if (!same)
        Fail("FloatToStr", text, format.Name, "wrote " + Describe(value) + ", read back " + Describe(back));
}

void CheckFloat(const std::string& text, const NamedFormat& format)
{
    const FloatAnswer expected = ReferenceFloat(text, format.Settings);
    double got = 12345.0;
    const bool ok = TryStrToFloat(text, got, format.Settings);
    if (ok != expected.Ok)
        Fail("TryStrToFloat", text, format.Name,
             std::string("accepted: ") + (ok ? "yes" : "no") + ", reference: " + (expected.Ok ? "yes" : "no"));

    bool threw = false;
    double thrown = 0;
    try {
        thrown = StrToFloat(text, format.Settings);
    } catch (const EConvertError&) {
        threw = true;
    }
    if (threw == ok)
        Fail("StrToFloat", text, format.Name, "raises exactly when TryStrToFloat refuses");
    if (!ok)
        return;
    CheckFloatText(got, format);
    if (std::memcmp(&thrown, &got, sizeof got) != 0 && !(std::isnan(thrown) && std::isnan(got)))
        Fail("StrToFloat", text, format.Name, "differs from TryStrToFloat: " + Describe(thrown) + " / " + Describe(got));

    if (std::isnan(expected.Value)) {
        if (!std::isnan(got) || std::signbit(got) != std::signbit(expected.Value))
            Fail("TryStrToFloat", text, format.Name, "expected a NaN of that sign, got " + Describe(got));
        return;
    }
    if (std::signbit(got) != std::signbit(expected.Value))
        Fail("TryStrToFloat", text, format.Name, "sign: got " + Describe(got) + ", reference " + Describe(expected.Value));
    if (expected.Value == 0 && !std::isinf(got) && std::fabs(got) < DBL_MIN)
        return;  // underflow: zero or a subnormal value of the right sign
    if (std::memcmp(&expected.Value, &got, sizeof got) != 0)
        Fail("TryStrToFloat", text, format.Name, "got " + Describe(got) + ", reference " + Describe(expected.Value));
}

// ---- Reference: text to 32-bit whole number ---------------------------------

bool ReferenceInt(const std::string& text, std::int32_t& value)
{
    std::string s = TrimmedCopy(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.erase(0, 1);
    }
    if (!AllDigits(s))
        return false;
    const std::string digits = WithoutLeadingZeros(s);
    if (digits.size() > 10)
        return false;
    long long v = digits.empty() ? 0 : std::stoll(digits);
    if (negative)
        v = -v;
    if (v < INT32_MIN || v > INT32_MAX)
        return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

void CheckInt(const std::string& text)
{
    std::int32_t expected = 0, got = -7;
    const bool expectedOk = ReferenceInt(text, expected);
    const bool ok = TryStrToInt(text, got);
    if (ok != expectedOk)
        Fail("TryStrToInt", text, "-",
             std::string("accepted: ") + (ok ? "yes" : "no") + ", reference: " + (expectedOk ? "yes" : "no"));
    bool threw = false;
    std::int32_t thrown = 0;
    try {
        thrown = StrToInt(text);
    } catch (const EConvertError&) {
        threw = true;
    }
    if (threw == ok)
        Fail("StrToInt", text, "-", "raises exactly when TryStrToInt refuses");
    if (!ok)
        return;
    if (got != expected || thrown != expected)
        Fail("TryStrToInt", text, "-",
             "got " + std::to_string(got) + " / " + std::to_string(thrown) + ", reference " + std::to_string(expected));
    // Writing the number and reading it back gives the number.
    std::int32_t back = 0;
    const std::string written = IntToStr(got);
    if (!TryStrToInt(written, back) || back != got)
        Fail("IntToStr", text, "-", "does not read back: " + written);
}

// ---- Reference: the up-down's reading of its edit --------------------------

bool ReferenceUpDown(const std::string& text, const TFormatSettings& settings, long long& value)
{
    const std::string& group = settings.ThousandSeparator;
    std::string kept;
    for (size_t i = 0; i < text.size();) {
        if (!group.empty() && text.compare(i, group.size(), group) == 0) {
            i += group.size();
        } else {
            kept += text[i];
            ++i;
        }
    }
    std::string s = TrimmedCopy(kept);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.erase(0, 1);
    }
    if (!AllDigits(s))
        return false;
    constexpr long long kCap = 1LL << 40;
    const std::string digits = WithoutLeadingZeros(s);
    long long v = digits.size() > 13 ? kCap : (digits.empty() ? 0 : std::stoll(digits));
    if (v > kCap)
        v = kCap;
    value = negative ? -v : v;
    return true;
}

void CheckUpDown(const std::string& text, const NamedFormat& format)
{
    long long expected = 0, got = -7;
    const bool expectedOk = ReferenceUpDown(text, format.Settings, expected);
    const bool ok = ReadUpDownText(text, got, format.Settings);
    if (ok != expectedOk)
        Fail("ReadUpDownText", text, format.Name,
             std::string("accepted: ") + (ok ? "yes" : "no") + ", reference: " + (expectedOk ? "yes" : "no"));
    if (ok && got != expected)
        Fail("ReadUpDownText", text, format.Name,
             "got " + std::to_string(got) + ", reference " + std::to_string(expected));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    for (const char* name : {"C", "de_DE", "fr_FR", "en_US"})
        Formats().push_back({name, FormatSettingsForLocale(name)});
    // The harness relies on these separators; a Qt without its locale data
    // would make the run meaningless.
    const TFormatSettings& fr = Formats()[2].Settings;
    if (Formats()[1].Settings.DecimalSeparator != "," || fr.DecimalSeparator != "," ||
        (fr.ThousandSeparator != "\xE2\x80\xAF" && fr.ThousandSeparator != "\xC2\xA0")) {
        std::fprintf(stderr, "unexpected number formats from the locale data\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    double bits = 0;
    std::memcpy(&bits, data, std::min(size, sizeof bits));
    for (const NamedFormat& format : Formats()) {
        CheckFloat(text, format);
        CheckUpDown(text, format);
        CheckFloatText(bits, format);
    }
    CheckInt(text);
    return 0;
}
