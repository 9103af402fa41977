// SPDX-License-Identifier: GPL-3.0-or-later

#include "Runtime.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <mutex>
#include <random>
#include <thread>
#include <utility>

// ---- Number texts -------------------------------------------------------

TFormatSettings& DefaultFormatSettings()
{
    // One instance serves the whole process, so a change to its separators applies to every later
    // conversion that uses the default settings.
    static TFormatSettings settings;
    return settings;
}

namespace {

// Space and every control character count as blanks. Bytes above 127, such as those of UTF-8
// characters, do not, because the cast to unsigned char keeps them high.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Only s is folded, and only the ASCII letters A to Z, so word must already be in lower case.
bool EqualsIgnoringCase(std::string_view s, std::string_view word)
{
    if (s.size() != word.size())
        return false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i])
            return false;
    }
    return true;
}

// Returns the index of the first non-digit at or after i, or s.size() when digits run to the end.
size_t SkipDigits(std::string_view s, size_t i)
{
    while (i < s.size() && IsDigit(s[i]))
        ++i;
    return i;
}

// Parses [sign] digits [sep digits] [e [sign] digits] (digits may be missing
// on one side of the separator, not on both) into a plain C-locale text.
bool NormaliseNumber(std::string_view s, const std::string& sep, std::string& out)
{
    size_t i = 0;
    out.clear();
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        out += s[i++];
    size_t intStart = i;
    i = SkipDigits(s, i);
    size_t intDigits = i - intStart;
    out.append(s.substr(intStart, intDigits));
    size_t fracDigits = 0;
    // The separator may be several bytes long. With sep "," the text "-12,5e3" becomes "-12.5e3".
    // When sep is empty, no fraction is read, so a "." stops i short of the end and the text
    // fails.
    if (!sep.empty() && s.substr(i, sep.size()) == sep) {
        i += sep.size();
        size_t fracStart = i;
        i = SkipDigits(s, i);
        fracDigits = i - fracStart;
        out += '.';
        out.append(s.substr(fracStart, fracDigits));
    }
    // No digit on either side of the separator, as in "", "-" or ",", means there is no number.
    if (intDigits + fracDigits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        out += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            out += s[i++];
        size_t expStart = i;
        i = SkipDigits(s, i);
        // An exponent mark without digits, as in "1e" or "1e+", rejects the text.
        if (i == expStart)
            return false;
        out.append(s.substr(expStart, i - expStart));
    }
    // Any character left over makes the text invalid, including a thousands separator or a "."
    // where the separator is another character.
    return i == s.size();
}

locale_t CLocale()
{
    // The C locale is made once, on first use, so strtod_l always reads "." as the point, whatever
    // locale the process has set.
    static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    return c;
}

}  // namespace

bool TryStrToFloat(const std::string& text, double& value, const TFormatSettings& settings)
{
    std::string_view s = TrimBlanks(text);
    std::string_view body = s;
    // The sign is split off only to test for the words inf and nan; NormaliseNumber below still
    // gets s with its sign.
    bool negative = false;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    // For example, " -INF " gives -HUGE_VAL and "Nan" gives a quiet NaN.
    if (EqualsIgnoringCase(body, "inf")) {
        value = negative ? -HUGE_VAL : HUGE_VAL;
        return true;
    }
    if (EqualsIgnoringCase(body, "nan")) {
        value = negative ? -std::nan("") : std::nan("");
        return true;
    }
    std::string plain;
    if (!NormaliseNumber(s, settings.DecimalSeparator, plain))
        return false;
    // errno is cleared so that an ERANGE left over from an earlier call is not taken for this one.
    errno = 0;
    char* end = nullptr;
    double v = strtod_l(plain.c_str(), &end, CLocale());
    // strtod_l has to consume the whole normalised text, or the text is rejected.
    if (end != plain.c_str() + plain.size())
        return false;
    // Only overflow fails. An underflowing text also sets ERANGE, but its small or zero result is
    // accepted.
    if (errno == ERANGE && std::isinf(v))
        return false;  // beyond the double range
    value = v;
    return true;
}

double StrToFloat(const std::string& text, const TFormatSettings& settings)
{
    double v = 0;
    // The message quotes the text as it was given, blanks included.
    if (!TryStrToFloat(text, v, settings))
        throw EConvertError("\"" + text + "\" is an invalid float");
    return v;
}

double StrToFloat(const std::string& text) { return StrToFloat(text, DefaultFormatSettings()); }

namespace {

// [sign] decimal digits and nothing else; the magnitude saturates at cap,
// so any length can be read.
bool ParseWholeNumber(std::string_view s, std::int64_t cap, std::int64_t& value)
{
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    // A sign alone, or an empty text, is no number.
    if (i == s.size())
        return false;
    std::int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (!IsDigit(s[i]))
            return false;
        // Clamping at each step keeps v * 10 far from the int64 limit for the caps used here, so a
        // text of any length is safe. For example, "99999999999" with cap 2147483649 ends at
        // 2147483649.
        v = std::min<std::int64_t>(v * 10 + (s[i] - '0'), cap);
    }
    value = negative ? -v : v;
    return true;
}

}  // namespace

bool TryStrToInt(const std::string& text, std::int32_t& value)
{
    std::int64_t v = 0;
    // Saturating just past the 32-bit range keeps every too-large text out.
    if (!ParseWholeNumber(TrimBlanks(text), 2147483649LL, v) || v < INT32_MIN || v > INT32_MAX)
        return false;
    // The range check above ensures the cast loses nothing. "-2147483648" passes because its
    // magnitude lies below the cap, while "2147483648" is rejected as greater than INT32_MAX.
    value = static_cast<std::int32_t>(v);
    return true;
}

std::int32_t StrToInt(const std::string& text)
{
    std::int32_t v = 0;
    if (!TryStrToInt(text, v))
        throw EConvertError("\"" + text + "\" is an invalid integer");
    return v;
}

bool ReadUpDownText(const std::string& text, long long& value, const TFormatSettings& settings)
{
    std::string s = text;
    const std::string& group = settings.ThousandSeparator;
    // The loop erases every occurrence and resumes at p, since the erase shifts the rest to the
    // left. For example, "1,234,567" with "," reads as 1234567, and so does "1,,234567".
    if (!group.empty())
        for (size_t p = s.find(group); p != std::string::npos; p = s.find(group, p))
            s.erase(p, group.size());
    std::int64_t v = 0;
    if (!ParseWholeNumber(TrimBlanks(s), 1LL << 40, v))
        return false;
    value = v;
    return true;
}

bool ReadUpDownText(const std::string& text, long long& value)
{
    return ReadUpDownText(text, value, DefaultFormatSettings());
}

std::string IntToStr(std::int64_t value) { return std::to_string(value); }

std::string FloatToStr(double value, const TFormatSettings& settings)
{
    // The sign of a NaN is kept, and TryStrToFloat reads "-Nan" back with its sign bit set.
    if (std::isnan(value))
        return std::signbit(value) ? "-Nan" : "Nan";
    if (std::isinf(value))
        return value < 0 ? "-Inf" : "Inf";
    // to_chars without a precision writes the shortest digits that read
    // back exactly, in either form; plain, at most 21 digits come before the
    // point and 23 after it.
    const double magnitude = std::fabs(value);
    // Zero falls below 1e-7, so it is named here to keep it in the fixed form. 1e-8 goes to the
    // exponent form, while 0.0000001 stays fixed.
    const bool plain = magnitude == 0 || (magnitude >= 1e-7 && magnitude < 1e21);
    // By the limits stated above, a sign, 21 digits, the point and 23 digits fit well inside 64
    // bytes, and the exponent form is shorter still.
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value,
                                       plain ? std::chars_format::fixed : std::chars_format::scientific);
    std::string text;
    for (const char* c = buffer; c != written.ptr; ++c) {
        // Each '.' becomes the whole separator text, which may be several bytes long; to_chars
        // writes no grouping characters.
        if (*c == '.')
            text += settings.DecimalSeparator;
        else
            text += *c;
    }
    return text;
}

std::string FloatToStr(double value) { return FloatToStr(value, DefaultFormatSettings()); }

// ---- Random numbers, time ----------------------------------------------

namespace {
std::mt19937_64& Generator()
{
    // It is seeded with 0, so a run that never calls Randomize or RandSeed draws the same sequence
    // every time.
    static std::mt19937_64 gen(0);
    return gen;
}
std::function<void(std::uint32_t)>& SleepOverride()
{
    // This stays empty until a test installs a function; Sleep and GetTickCount64 check it on
    // every call.
    static std::function<void(std::uint32_t)> f;
    return f;
}
std::function<std::uint64_t()>& TickOverride()
{
    static std::function<std::uint64_t()> f;
    return f;
}
}  // namespace

void RandSeed(std::uint64_t seed) { Generator().seed(seed); }

// When a tick override is installed, the seed comes from it rather than from the clock.
void Randomize() { RandSeed(GetTickCount64()); }

std::int32_t Random(std::int32_t n)
{
    // An n of zero or below gives 0, because the range 0 to n - 1 would be empty.
    if (n <= 0)
        return 0;
    // A new distribution is made on each call, but it draws from the one shared generator. For
    // example, Random(6) gives 0 to 5.
    std::uniform_int_distribution<std::int32_t> dist(0, n - 1);
    return dist(Generator());
}

void Sleep(std::uint32_t milliseconds)
{
    // An installed sleeper replaces the wait entirely; the real sleep runs only when none is set.
    if (SleepOverride()) {
        SleepOverride()(milliseconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::uint64_t GetTickCount64()
{
    if (TickOverride())
        return TickOverride()();
    using namespace std::chrono;
    // steady_clock never goes backwards, so a later tick is never smaller than an earlier one.
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::function<void(std::uint32_t)> SetSleepFunction(std::function<void(std::uint32_t)> sleeper)
{
    // Passing an empty function leaves the slot empty, which Sleep treats as having no override.
    return std::exchange(SleepOverride(), std::move(sleeper));
}

std::function<std::uint64_t()> SetTickCountFunction(std::function<std::uint64_t()> ticker)
{
    return std::exchange(TickOverride(), std::move(ticker));
}
