/*
 * findXmlHazard runs the byte check from UntrustedText and then XmlScanner over the text's UTF-8
 * bytes, and parseChecked hands text to juce::XmlDocument only when both find nothing. XmlScanner
 * makes one forward pass: scan skips a leading XML declaration, then sends '<' to readMarkup and
 * '&' to readReference, and stops as soon as fail has stored a problem. Depth, element count and
 * the set of distinct names accumulate over the whole pass, while attributeNames is cleared for
 * each tag. The public readers differ only in how they get the text: bytes and files go through
 * the checked text functions, framed blobs are unwrapped first, and all of them end in
 * readUntrustedXml.
 */
#include "core/state/UntrustedXml.h"
#include "core/state/UntrustedText.h"

#include <string_view>
#include <unordered_set>

namespace orvanth::state
{
namespace
{
constexpr std::string_view xmlDeclarationStart { "<?xml" };
constexpr std::string_view base64Prefix { "base64:" };
constexpr juce::uint32 largestCodePoint = 0x10ffff;
// Six hex digits reach at most 0xFFFFFF and seven decimal digits at most 9999999, so the uint32
// code point cannot overflow before the range test.
constexpr int maxHexDigits = 6;
constexpr int maxDecimalDigits = 7;
constexpr juce::uint32 framingMagic = 0x21324356;
constexpr int framingHeaderBytes = 8;

// Only ASCII whitespace counts, so any other byte between attributes fails in readName.
bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

/** Characters of a tag or attribute name. The framework's reader also takes
    letters of other scripts and skips the spaces of other scripts, so a name
    holding any of them would be read differently; only ASCII names pass. */
bool isNameChar (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
           || c == '_' || c == '-' || c == ':' || c == '.';
}

// Only the text side is lowered, so the prefix must be given in lower case. "BASE64:" then matches
// "base64:", byte by byte.
bool startsWithIgnoringCase (std::string_view text, std::string_view prefix) noexcept
{
    if (text.size() < prefix.size())
        return false;

    for (size_t i = 0; i < prefix.size(); ++i)
        if (juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) (unsigned char) text[i]) != (juce::juce_wchar) prefix[i])
            return false;

    return true;
}

/** Walks the text as the framework's reader would, stopping at the first hazard. */
class XmlScanner
{
public:
    explicit XmlScanner (std::string_view textToScan) : text (textToScan) {}

    juce::String scan()
    {
        skipSpace();
        // The declaration is recognised only at the start, after leading spaces, and its content
        // is skipped unexamined up to "?>".
        if (rest().substr (0, xmlDeclarationStart.size()) == xmlDeclarationStart)
            if (! skipPast ("?>", "the XML declaration is not closed"))
                return problem;

        while (pos < text.size() && problem.isEmpty())
        {
            if (text[pos] == '<')
                readMarkup();
            else if (text[pos] == '&')
                readReference();
            else
                ++pos;
        }

        if (problem.isEmpty() && depth > 0)
            fail ("an element is not closed at the end of the text");

        return problem;
    }

private:
    std::string_view text;
    size_t pos = 0;
    int depth = 0;
    int elements = 0;
    juce::String problem;
    // The views point into the caller's bytes, which must outlive the scanner. attributeNames is
    // reset for each tag, while names spans the whole text.
    std::unordered_set<std::string_view> attributeNames, names;

    /** Counts a tag or attribute name; false when there are too many different ones. */
    bool addName (std::string_view name)
    {
        // Inserting first means a repeated name costs nothing; the 4097th distinct name fails.
        if (names.insert (name).second && names.size() > maxXmlNames)
        {
            fail ("more than " + juce::String ((int) maxXmlNames) + " different names");
            return false;
        }

        return true;
    }

    std::string_view rest() const noexcept { return text.substr (pos); }
    bool at (std::string_view s) const noexcept { return rest().substr (0, s.size()) == s; }

    void fail (const juce::String& what)
    {
        // Only the first failure is kept, so its offset marks where scanning went wrong, and the
        // loops in scan and readAttribute stop on it.
        if (problem.isEmpty())
            problem = what + " (at offset " + juce::String ((juce::int64) pos) + ")";
    }

    void skipSpace() noexcept
    {
        while (pos < text.size() && isSpace (text[pos]))
            ++pos;
    }

    bool skipPast (std::string_view terminator, const char* whenMissing)
    {
        const auto found = text.find (terminator, pos);
        if (found == std::string_view::npos)
        {
            fail (whenMissing);
            return false;
        }

        pos = found + terminator.size();
        return true;
    }

    std::string_view readName()
    {
        const auto start = pos;
        while (pos < text.size() && isNameChar (text[pos]))
            ++pos;
        return text.substr (start, pos - start);
    }

    void readMarkup()
    {
        // These two forms must be tested before the general "<!". Their contents are skipped, so a
        // '<' or '&' inside them is not examined.
        if (at ("<!--"))
        {
            pos += 4;
            skipPast ("-->", "a comment is not closed");
        }
        else if (at ("<![CDATA["))
        {
            pos += 9;
            skipPast ("]]>", "a CDATA section is not closed");
        }
        else if (at ("<!"))
        {
            fail ("a DOCTYPE or other declaration");
        }
        else if (at ("<?"))
        {
            fail ("a processing instruction after the XML declaration");
        }
        else if (at ("</"))
        {
            // Only depth is counted here; the closing tag's name is not compared with the open
            // element.
            if (depth == 0)
                fail ("a closing tag without an open element");
            else if (skipPast (">", "a closing tag is not closed"))
                --depth;
        }
        else
        {
            readOpeningTag();
        }
    }

    void readOpeningTag()
    {
        ++pos;
        const auto name = readName();
        if (name.empty())
        {
            fail ("a tag without a name");
            return;
        }

        // Self-closing elements count toward the element limit but never raise depth.
        if (++elements > maxXmlElements)
        {
            fail ("more than " + juce::String (maxXmlElements) + " elements");
            return;
        }

        if (! addName (name))
            return;

        attributeNames.clear();

        for (;;)
        {
            skipSpace();

            if (pos >= text.size())
            {
                fail ("a tag is not closed");
                return;
            }

            if (at ("/>"))
            {
                pos += 2;
                return;
            }

            if (text[pos] == '>')
            {
                ++pos;
                // Depth rises only on a plain '>', so the 33rd nested open tag fails.
                if (++depth > maxXmlDepth)
                    fail ("elements nested deeper than " + juce::String (maxXmlDepth) + " levels");
                return;
            }

            if (! readAttribute())
                return;
        }
    }

    bool readAttribute()
    {
        const auto name = readName();
        if (name.empty())
        {
            fail ("an unexpected character in a tag");
            return false;
        }

        // Matched without regard to case, so "Base64:data" is refused as well.
        if (startsWithIgnoringCase (name, base64Prefix))
        {
            fail ("an attribute named \"" + juce::String (name.data(), name.size()) + "\"");
            return false;
        }

        if (! addName (name))
            return false;

        // The name is added to the global pool before the duplicate test, so a repeated attribute
        // also counts as a known name.
        if (! attributeNames.insert (name).second)
        {
            fail ("the attribute \"" + juce::String (name.data(), name.size()) + "\" given twice in one element");
            return false;
        }

        skipSpace();
        if (pos >= text.size() || text[pos] != '=')
        {
            fail ("an attribute without a value");
            return false;
        }

        ++pos;
        skipSpace();
        if (pos >= text.size() || (text[pos] != '"' && text[pos] != '\''))
        {
            fail ("an attribute value without quotes");
            return false;
        }

        // The other quote kind may appear inside the value, and references inside it get the same
        // check as text references.
        const char quote = text[pos++];
        while (problem.isEmpty())
        {
            if (pos >= text.size())
            {
                fail ("an attribute value is not closed");
                return false;
            }

            if (text[pos] == quote)
            {
                ++pos;
                return true;
            }

            if (text[pos] == '&')
                readReference();
            else
                ++pos;
        }

        return false;
    }

    void readReference()
    {
        ++pos;

        // The named references are matched without regard to case and must include the ';', so
        // "&AMP;" passes and "&amp" without ';' fails.
        for (const auto* named : { "amp;", "lt;", "gt;", "quot;", "apos;" })
        {
            if (startsWithIgnoringCase (rest(), named))
            {
                pos += std::string_view (named).size();
                return;
            }
        }

        if (pos >= text.size() || text[pos] != '#')
        {
            fail ("a reference to an undeclared entity");
            return;
        }

        ++pos;
        const bool hex = pos < text.size() && (text[pos] == 'x' || text[pos] == 'X');
        if (hex)
            ++pos;

        juce::uint32 codePoint = 0;
        int digits = 0;
        const int maxDigits = hex ? maxHexDigits : maxDecimalDigits;

        while (pos < text.size() && text[pos] != ';')
        {
            const int value = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) text[pos])
                                  : (text[pos] >= '0' && text[pos] <= '9' ? text[pos] - '0' : -1);
            // The digit count rises before accumulating, so "&#x1000000;" fails at its seventh
            // digit.
            if (value < 0 || ++digits > maxDigits)
            {
                fail ("a malformed character reference");
                return;
            }

            codePoint = codePoint * (hex ? 16u : 10u) + (juce::uint32) value;
            ++pos;
        }

        // Ending without ';', "&#;", "&#0;" and "&#x110000;" each fail here; otherwise pos steps
        // past the ';'.
        if (pos >= text.size())
            fail ("a character reference runs past the end of the text");
        else if (digits == 0 || codePoint == 0 || codePoint > largestCodePoint)
            fail ("a character reference that names no character");
        else
            ++pos;
    }
};

XmlReading parseChecked (const juce::String& text)
{
    XmlReading reading;
    reading.refusal = findXmlHazard (text);
    if (reading.refusal.isNotEmpty())
        return reading;

    // Reached only after findXmlHazard found nothing; a null root makes the refusal, with the
    // parser's error appended when it gives one.
    juce::XmlDocument document (text);
    reading.xml = document.getDocumentElement();
    if (reading.xml == nullptr)
    {
        const auto error = document.getLastParseError();
        reading.refusal = "not well-formed XML" + (error.isNotEmpty() ? ": " + error : juce::String());
    }

    return reading;
}

XmlReading refused (const juce::String& why)
{
    XmlReading reading;
    reading.refusal = why;
    return reading;
}
} // namespace

juce::String findXmlHazard (const juce::String& text)
{
    const auto* bytes = text.toRawUTF8();
    const auto numBytes = text.getNumBytesAsUTF8();

    auto problem = findTextHazard (bytes, numBytes);
    if (problem.isEmpty())
        problem = XmlScanner (std::string_view (bytes, numBytes)).scan();

    return problem;
}

XmlReading readUntrustedXml (const juce::String& text)
{
    // Empty text is refused here, before any check.
    if (text.isEmpty())
        return refused ("no text");

    return parseChecked (text);
}

XmlReading readUntrustedXml (const void* data, size_t numBytes)
{
    juce::String refusal;
    const auto text = textFromUntrustedBytes (data, numBytes, refusal);
    if (refusal.isNotEmpty())
        return refused (refusal);

    return readUntrustedXml (text);
}

XmlReading readUntrustedXmlFile (const juce::File& file)
{
    juce::String refusal;
    const auto text = textFromUntrustedFile (file, refusal);
    if (refusal.isNotEmpty())
        return refused (refusal);

    return readUntrustedXml (text);
}

XmlReading readUntrustedFramedXml (const void* data, int sizeInBytes)
{
    // The eight header bytes are the magic and a little-endian length, so at least one payload
    // byte must follow them.
    if (data == nullptr || sizeInBytes <= framingHeaderBytes)
        return refused ("no framed XML");

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != framingMagic)
        return refused ("no framed XML");

    // Read as the framework reads it: a length beyond the int range counts as none.
    const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    // The payload is the smaller of what follows the header and the declared length. With 108
    // bytes and a declared 200, 100 are read; a declared value of 0x80000000 becomes negative and
    // is refused.
    const auto available = juce::jmin (sizeInBytes - framingHeaderBytes, declaredLength);
    if (available <= 0)
        return refused ("framed XML of no length");

    // The payload then takes the same path as any outside bytes, including the byte check and
    // removal of a byte-order mark.
    return readUntrustedXml (bytes + framingHeaderBytes, (size_t) available);
}
} // namespace orvanth::state
