/*
 * Tests readUntrustedJson and readUntrustedJsonFile. Each returns a reading that holds either a
 * value or a refusal text naming the fault. Input is checked for size, nesting depth, UTF-8 and
 * strict JSON grammar before the framework's parser sees it. Numbers too long for that parser are
 * read by the project's own number reader. Extras the framework's parser tolerates, such as a
 * trailing comma or text after the value, still read.
 */
#include "core/state/UntrustedJson.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvanth::state;

TEST (UntrustedJson, FollowsTheParsersStringsWhenMeasuringNesting)
{
    const auto nested = [] (int depth)
    {
        // A depth of n gives n opening brackets and then n closing ones. So maxJsonDepth is the
        // deepest array that reads, and one level more is refused.
        return juce::String::repeatedString ("[", depth) + juce::String::repeatedString ("]", depth);
    };

    EXPECT_TRUE (readUntrustedJson (nested (maxJsonDepth)).value.isArray());
    EXPECT_TRUE (readUntrustedJson (nested (maxJsonDepth + 1)).refusal.contains ("nested deeper than 32 levels"));

    // The parser also takes single-quoted strings: a double quote inside one opens nothing.
    const auto walkaround = fixtureFile ("untrusted/theme/single_quote_walkaround.json").loadFileAsString();
    // The fixture puts a double quote inside a single-quoted string, with real nesting after it. A
    // depth count that took that quote as the start of a string would skip the brackets that
    // follow. The refusal shows that the count follows single-quoted strings as the parser does.
    const auto refused = readUntrustedJson (walkaround);
    EXPECT_TRUE (refused.value.isVoid());
    EXPECT_TRUE (refused.refusal.contains ("nested deeper than 32 levels")) << refused.refusal;

    // Brackets inside strings of either kind, escaped quotes included, are text.
    const auto strings = readUntrustedJson (fixtureFile ("untrusted/theme/escapes_and_single_quotes.json").loadFileAsString());
    ASSERT_TRUE (strings.value.isObject()) << strings.refusal;
    EXPECT_EQ (strings.value["name"].toString(), "a \"[{\" [");
    EXPECT_EQ (strings.value["note"].toString(), "it's [ { ");
    // Counted as brackets, 5000 "[{" pairs would be 10000 levels. The object still reads, so
    // brackets inside a string add no depth.
    EXPECT_TRUE (readUntrustedJson ("{ \"a\": \"" + juce::String::repeatedString ("[{", 5000) + "\" }").value.isObject());
}

TEST (UntrustedJson, NumbersTooLongForTheFrameworkAreReadByTheProjectsReader)
{
    struct Case
    {
        const char* text;
        double expected;
    };

    const double infinity = std::numeric_limits<double>::infinity();
    const Case cases[] {
        { "[123456789012345678901234]", 1.2345678901234568e23 },
        { "[-  99999999999999999999]", -1e20 },
        { "[1e9999999999]", infinity },
        { "[-1e9999999999]", -infinity },
        { "[1e-9999999999]", 0.0 },
        { "[0.5e0000000000000000001]", 5.0 },
        { "[123456789012345678]", 123456789012345678.0 },
        { "[1.5e300]", 1.5e300 },
    };

    for (const auto& c : cases)
    {
        const auto reading = readUntrustedJson (c.text);
        ASSERT_TRUE (reading.value.isArray()) << c.text << ": " << reading.refusal;
        // Infinite results are compared exactly. Finite ones are allowed a relative error of
        // 1e-15, because long digit runs are rounded to the nearest double.
        const double value = reading.value[0];
        if (std::isinf (c.expected))
            EXPECT_EQ (value, c.expected) << c.text;
        else
            EXPECT_NEAR (value, c.expected, std::abs (c.expected) * 1e-15) << c.text;
    }

    // "[12]" comes back as an int, so short numbers are not rewritten as doubles before parsing.
    EXPECT_TRUE (readUntrustedJson ("[12]").value[0].isInt()) << "short numbers reach the parser as they are";
    EXPECT_EQ (readUntrustedJson ("[\"1e9999999999\"]").value[0].toString(), "1e9999999999") << "strings are not numbers";
}

TEST (UntrustedJson, RefusesWhatIsNotJsonBeforeParsing)
{
    struct Case
    {
        std::string text;
        const char* reason;
    };

    const Case cases[] {
        { "", "no JSON value" },
        { "'theme'", "not a JSON object or array" },
        { "{ 'bg': 1 }", "a member name not in double quotes" },
        { "{ \"bg\" 1 }", "without a colon" },
        { "[1 2]", "a comma or closing bracket expected" },
        { "[\"open", "a string is not closed" },
        { "[\"\\u12x4\"]", "a malformed unicode escape" },
        { "[1e]", "an empty exponent" },
        { "[- x]", "a malformed number" },
        { "[nope]", "a value that is not JSON" },
        { "[[", "an object or array is not closed" },
        { "[\"\xf0\x9f\"]", "ill-formed UTF-8" },
        { "[\"" + std::string (maxJsonBytes, 'x') + "\"]", "larger than 65536 bytes" },
    };

    // Every refused case leaves the value void. Its refusal must contain the expected phrase,
    // which pins which check turned the text away.
    for (const auto& c : cases)
    {
        const auto reading = readUntrustedJson (juce::String::fromUTF8 (c.text.data(), (int) c.text.size()));
        EXPECT_TRUE (reading.value.isVoid()) << c.text;
        EXPECT_TRUE (reading.refusal.contains (c.reason)) << c.text << ": " << reading.refusal;
    }

    // What the framework's parser accepts beyond strict JSON still reads.
    EXPECT_EQ (readUntrustedJson ("[1, 2,]").value.size(), 2);
    // A trailing comma inside the object and text after its closing brace are both accepted, as
    // the framework's parser accepts them.
    EXPECT_TRUE (readUntrustedJson ("{ \"a\": [true, false, null], } trailing").value.isObject());
}

TEST (UntrustedJson, FilesMustBeUtf8)
{
    juce::TemporaryFile temp (".json");
    // The string value holds bytes that are not well-formed UTF-8. Reading it from a file is
    // refused rather than passed on.
    const char broken[] { '{', '"', 'a', '"', ':', '"', (char) 0xe2, (char) 0x82, '"', '}' };
    ASSERT_TRUE (temp.getFile().replaceWithData (broken, sizeof (broken)));
    EXPECT_TRUE (readUntrustedJsonFile (temp.getFile()).refusal.contains ("ill-formed UTF-8"));

    // A file that starts with the three bytes of a UTF-8 byte-order mark still reads as an array,
    // so the mark is skipped rather than refused.
    const char withMark[] { (char) 0xef, (char) 0xbb, (char) 0xbf, '[', '1', ']' };
    ASSERT_TRUE (temp.getFile().replaceWithData (withMark, sizeof (withMark)));
    EXPECT_TRUE (readUntrustedJsonFile (temp.getFile()).value.isArray());
}
