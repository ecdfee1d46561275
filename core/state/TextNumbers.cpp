/*
 * Converts text and var values from outside into numbers without the framework's own conversions.
 * readNumber is the base: std::from_chars over the UTF-8 text, with out-of-range results settled
 * as infinity or zero by isBeyondRange. parseNumber, toNumber, toInt and toBool build on it in
 * turn, each mapping missing or non-numeric input to a fallback or zero.
 * fitsFrameworkNumberReaders stands apart, screening text that the framework will convert itself.
 */
#include "core/state/TextNumbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace orvanth::text
{
namespace
{
/** Exponents are summed only this far: far beyond the double range either way. */
constexpr long long exponentSaturation = 1000000;

bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

/** Whether the number text [begin, end) (digits, an optional point and exponent,
    no sign) lies above the double range rather than below it: the power of ten
    of its first significant digit plus its exponent. */
bool isBeyondRange (const char* begin, const char* end)
{
    const char* p = begin;
    long long integerDigits = 0, leadingFractionZeros = 0;
    bool significant = false;

    // Integer digits count from the first non-zero one, so "00123" gives 3 and an order of 2.
    for (; p != end && isDigit (*p); ++p)
        if (significant || *p != '0')
            significant = true, ++integerDigits;

    if (p != end && *p == '.')
    {
        for (++p; p != end && isDigit (*p); ++p)
        {
            if (significant)
                continue;

            // Zeros after the point count only until the first non-zero digit: "0.0012" gives 2 of
            // them and an order of -3.
            if (*p == '0')
                ++leadingFractionZeros;
            else
                significant = true;
        }
    }

    long long exponent = 0;
    if (p != end && (*p == 'e' || *p == 'E'))
    {
        ++p;
        const bool negative = p != end && *p == '-';
        if (p != end && (*p == '-' || *p == '+'))
            ++p;

        for (; p != end && isDigit (*p); ++p)
            exponent = std::min (exponentSaturation, exponent * 10 + (*p - '0'));

        exponent = negative ? -exponent : exponent;
    }

    // Only reached after from_chars reported out of range, so the value is either huge or tiny and
    // the sign of the total decides: "5e400" gives 0 + 400, infinity; "0.05e-400" gives -2 - 400,
    // zero.
    const long long order = integerDigits > 0 ? integerDigits - 1 : -(leadingFractionZeros + 1);
    return order + exponent > 0;
}
} // namespace

std::optional<double> readNumber (const juce::String& text)
{
    const std::string utf8 = text.trimStart().toStdString();
    const char* begin = utf8.data();
    const char* end = begin + utf8.size();
    // std::from_chars rejects a leading '+', so one is skipped here.
    if (begin != end && *begin == '+')
        ++begin;

    double result = 0.0;
    const auto [next, error] = std::from_chars (begin, end, result);
    // On out of range from_chars leaves result untouched, so the magnitude is worked out from the
    // parsed text [begin, next) instead.
    if (error == std::errc::result_out_of_range)
    {
        // Too large or too small for a double: infinity or zero with its sign.
        const bool negative = *begin == '-';
        const auto* digits = negative ? begin + 1 : begin;
        const double magnitude = isBeyondRange (digits, next) ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -magnitude : magnitude;
    }

    if (error != std::errc())
        return std::nullopt;

    return result;
}

double parseNumber (const juce::String& text)
{
    return readNumber (text).value_or (0.0);
}

double toNumber (const juce::var& value, double fallback)
{
    if (value.isVoid() || value.isUndefined())
        return fallback;

    if (value.isString())
        return parseNumber (value.toString());

    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
        return (double) value;

    return fallback;
}

int toInt (const juce::var& value, int fallback)
{
    // NaN as the fallback lets a void value and text reading as "nan" both end at the caller's
    // fallback.
    const double number = toNumber (value, std::numeric_limits<double>::quiet_NaN());
    if (std::isnan (number))
        return fallback;

    // Clamped before the cast, since converting a double outside the int range is undefined
    // behaviour: "-3.7" gives -3, "1e20" the int maximum.
    return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), std::trunc (number));
}

bool toBool (const juce::var& value, bool fallback)
{
    if (value.isVoid() || value.isUndefined())
        return fallback;

    if (value.isString())
    {
        const auto text = value.toString().trim();
        if (text.equalsIgnoreCase ("true") || text.equalsIgnoreCase ("yes"))
            return true;
    }

    // Other text goes through parseNumber, so "false" and "no" read as 0 and give false, and "nan"
    // gives false by the NaN test.
    const double number = toNumber (value, 0.0);
    return number != 0.0 && ! std::isnan (number);
}

bool fitsFrameworkNumberReaders (const juce::String& text)
{
    int run = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // Counts only consecutive ASCII digits: "123.456" has runs of 3 and 3 and passes, while
        // "1234567890" reaches 10 and fails.
        run = (c >= '0' && c <= '9') ? run + 1 : 0;
        if (run > maxFrameworkSafeDigits)
            return false;
    }

    return true;
}
} // namespace orvanth::text
