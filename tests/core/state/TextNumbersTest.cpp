/*
 * Tests the project's text-to-number reader. readNumber returns an empty optional for text that
 * holds no number, and it keeps the sign of values that overflow to infinity or underflow to zero.
 * parseNumber turns unreadable text into 0. fitsFrameworkNumberReaders decides which digit runs
 * can be handed to the framework's own number readers.
 */
#include "core/state/TextNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvanth::text;

TEST (TextNumbers, NumbersBeyondTheDoubleRangeKeepTheirDirection)
{
    struct Case
    {
        juce::String text;
        double expected;
    };

    const double infinity = std::numeric_limits<double>::infinity();
    // 400 zeros give far more digits than a double can hold, so the digit count alone, with no
    // exponent, has to push the value to infinity or to zero.
    const auto zeros = juce::String::repeatedString ("0", 400);
    const Case cases[] {
        { "0." + zeros + "1", 0.0 },                    // a 400-digit fraction is tiny, not huge
        { "-0." + zeros + "1", -0.0 },
        { "1" + zeros, infinity },
        { "-1" + zeros, -infinity },
        { "1e400", infinity },
        { "1e400 then some e-5", infinity },            // an "e-" after the number is not its exponent
        { "1e-400", 0.0 },
        { "1" + zeros + "e-500", 1e-100 },
        { "0." + zeros + "1e800", infinity },
        { "1e9999999999", infinity },
        { "1e-9999999999", 0.0 },
        { "12345678901234567890123", 1.2345678901234568e22 },
        { "  +42 Hz", 42.0 },
    };

    for (const auto& c : cases)
    {
        const auto number = readNumber (c.text);
        ASSERT_TRUE (number.has_value()) << c.text.substring (0, 40);
        EXPECT_EQ (*number, c.expected) << c.text.substring (0, 40);
        // EXPECT_EQ counts 0.0 and -0.0 as equal, so the sign is compared on its own. This check
        // is what tells the "-0." cases apart from the "0." ones.
        EXPECT_EQ (std::signbit (*number), std::signbit (c.expected)) << c.text.substring (0, 40);
    }

    EXPECT_FALSE (readNumber ("loud").has_value());
    EXPECT_FALSE (readNumber ("").has_value());
    EXPECT_TRUE (std::isnan (*readNumber ("nan")));
    EXPECT_EQ (parseNumber ("loud"), 0.0);
}

TEST (TextNumbers, DigitRunsTheFrameworkReadsSafely)
{
    EXPECT_TRUE (fitsFrameworkNumberReaders ("48000.0"));
    EXPECT_TRUE (fitsFrameworkNumberReaders ("-123456789"));
    EXPECT_TRUE (fitsFrameworkNumberReaders ("1.25e-300"));
    EXPECT_TRUE (fitsFrameworkNumberReaders (""));
    // In these cases, runs of up to nine digits pass. A ten-digit integer, a ten-digit exponent
    // and an eleven-digit fraction are all refused.
    EXPECT_FALSE (fitsFrameworkNumberReaders ("-2147483648"));
    EXPECT_FALSE (fitsFrameworkNumberReaders ("1e9999999999"));
    EXPECT_FALSE (fitsFrameworkNumberReaders ("0.12345678901"));
}
