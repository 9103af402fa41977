// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The runtime the program relies on: errors as exceptions, number texts by
// the user's locale, a seeded random generator, sleeping and the tick count.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

// ---- Errors -------------------------------------------------------------

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    virtual const char* ClassName() const { return "Exception"; }
};

#define ROLLBILD_EXCEPTION(Name, Base)                                        \
    class Name : public Base {                                                \
    public:                                                                   \
        explicit Name(const std::string& message) : Base(message) {}         \
        const char* ClassName() const override { return #Name; }             \
    };

ROLLBILD_EXCEPTION(EConvertError, Exception)
ROLLBILD_EXCEPTION(EMathError, Exception)
ROLLBILD_EXCEPTION(EZeroDivide, EMathError)
ROLLBILD_EXCEPTION(EOverflow, EMathError)
ROLLBILD_EXCEPTION(EInvalidOp, EMathError)
ROLLBILD_EXCEPTION(EResNotFound, Exception)
ROLLBILD_EXCEPTION(EInvalidOperation, Exception)
ROLLBILD_EXCEPTION(EClipboardError, Exception)
ROLLBILD_EXCEPTION(EFCreateError, Exception)
ROLLBILD_EXCEPTION(EInvalidGraphic, Exception)

// ---- Number texts -------------------------------------------------------

// Separators of the runtime's default number format, as UTF-8 texts. They
// come from the user's locale when the toolkit starts.
struct TFormatSettings {
    std::string DecimalSeparator = ".";
    std::string ThousandSeparator = ",";
};

TFormatSettings& DefaultFormatSettings();

// Text to double: blanks at both ends ignored; [sign] digits [sep digits]
// [exponent], or "Inf"/"Nan" in any case after an optional sign. Raises
// EConvertError on anything else, including a text with the thousands
// separator, a "." where the decimal separator is another, an empty text and
// a value beyond the double range.
double StrToFloat(const std::string& text);
double StrToFloat(const std::string& text, const TFormatSettings& settings);
bool TryStrToFloat(const std::string& text, double& value, const TFormatSettings& settings);

// Text to a 32-bit whole number: blanks at both ends ignored, optional sign,
// decimal digits. Raises EConvertError otherwise or when out of range.
std::int32_t StrToInt(const std::string& text);
bool TryStrToInt(const std::string& text, std::int32_t& value);

// Reads a whole number as an up-down reads its edit: the thousands separator
// removed everywhere, blanks at both ends ignored, optional sign, decimal
// digits of any length. The value saturates at +-2^40, so a huge number still
// clamps to the up-down's range. False when the text is no whole number.
bool ReadUpDownText(const std::string& text, long long& value);
bool ReadUpDownText(const std::string& text, long long& value, const TFormatSettings& settings);

// Whole number to plain decimal text ("-" for negatives, no separators).
std::string IntToStr(std::int64_t value);

// Double to the shortest text that StrToFloat reads back as the very same
// double with these separators, as a parameter field would hold it: plain
// digits from 1e-7 up to below 1e21 ("280", "100,5" where "," is the decimal
// separator), an exponent beyond ("1,5e+300"), no thousands separators;
// "Inf", "-Inf", "Nan" and "-Nan". ASSUMPTION: the decimal separator is not
// empty, as in every locale.
std::string FloatToStr(double value);
std::string FloatToStr(double value, const TFormatSettings& settings);

// ---- Random numbers, time ----------------------------------------------

// Seeds the generator from the millisecond tick count.
void Randomize();
void RandSeed(std::uint64_t seed);
// Uniform whole number k with 0 <= k < n (n > 0).
std::int32_t Random(std::int32_t n);

// Sleeps the calling thread.
void Sleep(std::uint32_t milliseconds);
// Milliseconds since an arbitrary start.
std::uint64_t GetTickCount64();

// Tests drive long waits without waiting: these replace the sleep and the
// tick count; an empty function restores the real one. Each returns the
// function it replaces (empty for the real one), for a test to put back.
std::function<void(std::uint32_t)> SetSleepFunction(std::function<void(std::uint32_t)> sleeper);
std::function<std::uint64_t()> SetTickCountFunction(std::function<std::uint64_t()> ticker);
