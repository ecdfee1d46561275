/*
 * Reads JSON from outside sources in stages, each of which can refuse: a byte limit, the
 * text-hazard check, then a scan that walks the text with an explicit stack, bounds nesting depth
 * and checks the syntax the framework's parser takes. The scan also rewrites any number whose
 * integer or exponent digits exceed what that parser gathers without overflow. Only then does
 * juce::JSON::parse run, on the rewritten text when a number was replaced, else on the original.
 * The first problem met becomes the reading's refusal and leaves its value void.
 */
#include "core/state/UntrustedJson.h"
#include "core/state/TextNumbers.h"
#include "core/state/UntrustedText.h"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace orvanth::state
{
namespace
{
/** The framework's JSON parser gathers the digits before a point or exponent in a
    64-bit integer: 18 of them always fit. */
constexpr size_t maxIntegerDigits = 18;
/** Its exponent is gathered in an int: nine significant digits always fit. */
constexpr size_t maxExponentDigits = 9;
/** Significant digits written for a number read by the project's reader. */
constexpr int rewrittenPrecision = 16;
/** A number text the framework reads as infinity without overflowing. */
constexpr const char* infiniteNumberText = "1e999";

bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

/** A number's magnitude as text that the framework reads safely. */
std::string safeNumberText (double magnitude)
{
    // Non-finite magnitudes become "1e999"; 1e300 is written as "1.0000000000000000e+300", one
    // integer digit and a three-digit exponent, well inside both digit limits.
    if (! std::isfinite (magnitude))
        return infiniteNumberText;

    if (magnitude == 0.0)
        return "0";

    char buffer[64];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), magnitude, std::chars_format::scientific, rewrittenPrecision);
    return std::string (buffer, result.ptr);
}

/** Walks JSON text as the framework's parser reads it, with an explicit stack
    in place of its recursion. */
class JsonScanner
{
public:
    explicit JsonScanner (std::string_view textToScan) : text (textToScan) {}

    /** The problem found, or empty; `rewritten` then holds the text to parse
        when a number had to be rewritten (empty when none had). */
    juce::String scan()
    {
        skipSpace();
        if (pos >= text.size())
            return fail ("no JSON value");

        // Only an object or array is taken at the top, so a bare number or string is refused
        // before the loop.
        if (text[pos] != '{' && text[pos] != '[')
            return fail ("the text is not a JSON object or array");

        // value means a value must start here; member means an array element, an object's name or
        // a closing bracket may start; separator means a comma or closing bracket must follow.
        enum class Next { value, member, separator };
        auto next = Next::value;

        while (problem.isEmpty())
        {
            // Once the top-level container closes, scanning stops; any text after it is left to
            // the parser.
            if (next == Next::separator && stack.empty())
                break;

            skipSpace();
            if (pos >= text.size())
            {
                fail (stack.empty() ? "the text ends where a value was expected" : "an object or array is not closed");
                break;
            }

            // In the member and separator states the stack is never empty: separator with an empty
            // stack broke out above, and member is entered only after an opening or a comma inside
            // a container.
            const char c = text[pos];

            if (next == Next::value)
            {
                if (c == '{' || c == '[')
                {
                    ++pos;
                    stack.push_back (c);
                    // With a limit of N, the (N+1)th nested opening fails, and the recorded
                    // problem ends the loop.
                    if ((int) stack.size() > maxJsonDepth)
                        fail ("objects and arrays nested deeper than " + juce::String (maxJsonDepth) + " levels");
                    next = Next::member;
                }
                else
                {
                    readScalar();
                    next = Next::separator;
                }
            }
            else if (c == (stack.back() == '{' ? '}' : ']'))
            {
                // After "{", "[" or "," (the framework allows a trailing comma) or after a value.
                ++pos;
                stack.pop_back();
                next = Next::separator;
            }
            else if (next == Next::separator)
            {
                if (c != ',')
                    fail ("a comma or closing bracket expected");

                ++pos;
                next = Next::member;
            }
            else if (stack.back() == '[')
            {
                // The element is read as a value on the next pass; nothing is consumed here.
                next = Next::value;
            }
            else
            {
                // An object's member: its name in double quotes, then a colon.
                if (c != '"' || ! readString())
                {
                    // fail keeps only the first problem, so an unclosed or malformed name string
                    // reports readString's message rather than this one.
                    fail ("a member name not in double quotes");
                    break;
                }

                skipSpace();
                if (pos >= text.size() || text[pos] != ':')
                    fail ("a member name without a colon");

                // Taken even after a missing colon, but the recorded problem ends the loop before
                // another value is read.
                ++pos;
                next = Next::value;
            }
        }

        // rewritten holds text only up to the end of the last replaced number, so the rest of the
        // original is added for it to parse whole.
        if (problem.isEmpty() && ! rewritten.empty())
            rewritten.append (text.substr (copiedUpTo));

        return problem;
    }

    std::string rewritten;

private:
    std::string_view text;
    size_t pos = 0;
    size_t copiedUpTo = 0;
    std::vector<char> stack;
    juce::String problem;

    juce::String fail (const juce::String& what)
    {
        // The offset is the byte index into the UTF-8 text where scanning stood.
        if (problem.isEmpty())
            problem = what + " (at offset " + juce::String ((juce::int64) pos) + ")";
        return problem;
    }

    void skipSpace() noexcept
    {
        while (pos < text.size() && isSpace (text[pos]))
            ++pos;
    }

    // substr clamps at the end of the text, so a literal cut short compares unequal instead of
    // reading past it.
    bool at (std::string_view s) const noexcept { return text.substr (pos, s.size()) == s; }

    /** A string, number or literal. */
    void readScalar()
    {
        const char c = text[pos];

        // Single-quoted strings are taken as values, though member names must use double quotes.
        if (c == '"' || c == '\'')
        {
            readString();
            return;
        }

        // Spaces between the minus and the digits are passed over; the minus stays outside the
        // number's token, so a rewrite keeps it.
        if (c == '-')
        {
            ++pos;
            skipSpace();
            readNumber();
            return;
        }

        if (isDigit (c))
        {
            readNumber();
            return;
        }

        for (const auto* literal : { "true", "false", "null" })
        {
            if (at (literal))
            {
                pos += std::string_view (literal).size();
                return;
            }
        }

        fail ("a value that is not JSON");
    }

    bool readString()
    {
        // The opening quote decides the closing one, so a double quote inside a single-quoted
        // string does not end it.
        const char quote = text[pos++];

        while (pos < text.size())
        {
            const char c = text[pos++];

            if (c == quote)
                return true;

            if (c != '\\')
                continue;

            if (pos >= text.size())
                break;

            // Any escaped character but 'u' is passed over unchecked; 'u' needs four hex digits.
            if (text[pos++] != 'u')
                continue;

            for (int i = 0; i < 4; ++i, ++pos)
            {
                if (pos >= text.size() || juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) text[pos]) < 0)
                {
                    fail ("a malformed unicode escape");
                    return false;
                }
            }
        }

        fail ("a string is not closed");
        return false;
    }

    /** A number's digits (its sign already passed); one too long for the
        framework's readers is replaced by the value the project's reader gives. */
    void readNumber()
    {
        const auto start = pos;
        if (pos >= text.size() || ! isDigit (text[pos]))
        {
            fail ("a malformed number");
            return;
        }

        size_t integerDigits = 0;
        // Leading zeros count too: "0000000000000000001" has 19 integer digits and is rewritten as
        // "1.0000000000000000e+00".
        while (pos < text.size() && isDigit (text[pos]))
            ++pos, ++integerDigits;

        if (pos < text.size() && text[pos] == '.')
        {
            ++pos;
            // Fraction digits are passed over without a limit; only integer and exponent digits
            // decide a rewrite.
            while (pos < text.size() && isDigit (text[pos]))
                ++pos;
        }

        size_t exponentDigits = 0;
        if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E'))
        {
            ++pos;
            if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
                ++pos;

            const auto exponentStart = pos;
            bool significant = false;
            while (pos < text.size() && isDigit (text[pos]))
            {
                // The exponent's leading zeros are not significant: "1e0000000005" counts one
                // digit and is left as written.
                significant = significant || text[pos] != '0';
                exponentDigits += significant ? 1 : 0;
                ++pos;
            }

            if (pos == exponentStart)
            {
                fail ("a number with an empty exponent");
                return;
            }
        }

        // "1e1234567890" has ten exponent digits: parseNumber reads it as infinity and "1e999"
        // takes its place, while "1e-1234567890" reads as zero and becomes "0".
        if (integerDigits > maxIntegerDigits || exponentDigits > maxExponentDigits)
        {
            const auto token = text.substr (start, pos - start);
            const auto value = orvanth::text::parseNumber (juce::String::fromUTF8 (token.data(), (int) token.size()));
            // Copies the untouched text since the previous rewrite, with any minus sign, before
            // the replacement; copiedUpTo then moves past the token.
            rewritten.append (text.substr (copiedUpTo, start - copiedUpTo));
            rewritten.append (safeNumberText (std::abs (value)));
            copiedUpTo = pos;
        }
    }
};
} // namespace

JsonReading readUntrustedJson (const juce::String& text)
{
    JsonReading reading;
    const auto* bytes = text.toRawUTF8();
    const auto numBytes = text.getNumBytesAsUTF8();

    // The size is checked before any pass over the bytes.
    if (numBytes > maxJsonBytes)
    {
        reading.refusal = "the text is larger than " + juce::String ((int) maxJsonBytes) + " bytes";
        return reading;
    }

    reading.refusal = findTextHazard (bytes, numBytes);
    if (reading.refusal.isNotEmpty())
        return reading;

    JsonScanner scanner (std::string_view (bytes, numBytes));
    reading.refusal = scanner.scan();
    if (reading.refusal.isNotEmpty())
        return reading;

    // The rewritten text is parsed only when some number was replaced.
    const auto toParse = scanner.rewritten.empty() ? text : juce::String::fromUTF8 (scanner.rewritten.data(), (int) scanner.rewritten.size());

    // Exceptions from the parser become a refusal, so callers get either a value or a refusal.
    try
    {
        const auto result = juce::JSON::parse (toParse, reading.value);
        if (result.failed())
        {
            // Cleared so a failed parse never leaves a partial value beside the refusal.
            reading.value = juce::var();
            reading.refusal = "not JSON: " + result.getErrorMessage();
        }
    }
    catch (const std::exception& e)
    {
        reading.value = juce::var();
        reading.refusal = juce::String ("the JSON parser failed: ") + e.what();
    }

    return reading;
}

JsonReading readUntrustedJsonFile (const juce::File& file)
{
    JsonReading reading;
    const auto text = textFromUntrustedFile (file, reading.refusal);
    // The file's text is parsed only when reading it gave no refusal; otherwise that refusal
    // returns with a void value.
    if (reading.refusal.isEmpty())
        reading = readUntrustedJson (text);

    return reading;
}
} // namespace orvanth::state
