#include "core/state/TextNumbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace orvanth::text
{
double parseNumber (const juce::String& text)
{
    const std::string utf8 = text.trimStart().toStdString();
    const char* begin = utf8.data();
    const char* end = begin + utf8.size();
    if (begin != end && *begin == '+')
        ++begin;

    double result = 0.0;
    const auto [next, error] = std::from_chars (begin, end, result);
    if (error == std::errc::result_out_of_range)
    {
        // Too large or too small for a double: infinity or zero with its sign.
        const bool negative = *begin == '-';
        const auto exponentAt = std::string (begin, end).find_first_of ("eE");
        const bool tiny = exponentAt != std::string::npos && exponentAt + 1 < utf8.size()
                          && std::string (begin, end)[exponentAt + 1] == '-';
        const double magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        return negative ? -magnitude : magnitude;
    }

    return error == std::errc() ? result : 0.0;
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
    const double number = toNumber (value, std::numeric_limits<double>::quiet_NaN());
    if (std::isnan (number))
        return fallback;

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

    const double number = toNumber (value, 0.0);
    return number != 0.0 && ! std::isnan (number);
}
} // namespace orvanth::text
