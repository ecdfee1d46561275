/*
 * Turns bytes from outside the process into a juce::String only after a byte-level check.
 * findTextHazard refuses input that is too large, holds a zero byte, or has any position where
 * sequenceLength finds no well-formed UTF-8 sequence. textFromUntrustedBytes runs that check and
 * then drops a leading byte-order mark. textFromUntrustedFile refuses a missing file, or one whose
 * reported size is too large, before loading it whole and passing the bytes down the same path.
 */
#include "core/state/UntrustedText.h"

#include <cstring>

namespace orvanth::state
{
namespace
{
constexpr unsigned char byteOrderMark[] { 0xef, 0xbb, 0xbf };

bool isContinuation (unsigned char byte) noexcept { return (byte & 0xc0) == 0x80; }

/** Length of the well-formed UTF-8 sequence at `p`, or 0. */
size_t sequenceLength (const unsigned char* p, const unsigned char* end) noexcept
{
    // Reads the lead byte before any bounds test, so callers must pass p < end, as the loop in
    // findTextHazard does.
    const auto lead = p[0];
    if (lead < 0x80)
        return 1;

    size_t length = 0;
    juce::uint32 codePoint = 0, smallest = 0;

    if ((lead & 0xe0) == 0xc0)      { length = 2; codePoint = lead & 0x1fu; smallest = 0x80; }
    else if ((lead & 0xf0) == 0xe0) { length = 3; codePoint = lead & 0x0fu; smallest = 0x800; }
    else if ((lead & 0xf8) == 0xf0) { length = 4; codePoint = lead & 0x07u; smallest = 0x10000; }
    else                            return 0;

    // A sequence cut off by the end of the buffer is refused here, so the continuation bytes below
    // are never read past end.
    if ((size_t) (end - p) < length)
        return 0;

    for (size_t i = 1; i < length; ++i)
    {
        if (! isContinuation (p[i]))
            return 0;

        codePoint = (codePoint << 6) | (p[i] & 0x3fu);
    }

    // Overlong and out-of-range forms fail this test. For example, C0 80 decodes to 0, below 0x80,
    // and F4 90 80 80 decodes to 0x110000. Encoded surrogates pass.
    return codePoint >= smallest && codePoint <= 0x10ffff ? length : 0;
}
} // namespace

juce::String findTextHazard (const char* bytes, size_t numBytes)
{
    if (numBytes > maxUntrustedBytes)
        return "the text is larger than " + juce::String ((juce::int64) maxUntrustedBytes) + " bytes";

    if (numBytes > 0 && bytes == nullptr)
        return "no text";

    // The zero-byte scan covers the whole length first, so a zero byte is reported by offset even
    // when broken UTF-8 comes earlier.
    if (const auto* zero = numBytes > 0 ? std::memchr (bytes, 0, numBytes) : nullptr)
        return "a zero byte at offset " + juce::String ((juce::int64) (static_cast<const char*> (zero) - bytes));

    const auto* p = reinterpret_cast<const unsigned char*> (bytes);
    const auto* end = p + numBytes;

    while (p < end)
    {
        const auto length = sequenceLength (p, end);
        if (length == 0)
            return "ill-formed UTF-8 at offset " + juce::String ((juce::int64) (p - reinterpret_cast<const unsigned char*> (bytes)));

        p += length;
    }

    return {};
}

juce::String textFromUntrustedBytes (const void* bytes, size_t numBytes, juce::String& refusal)
{
    const auto* text = static_cast<const char*> (bytes);
    refusal = findTextHazard (text, numBytes);
    if (refusal.isNotEmpty())
        return {};

    // The mark is stripped only after the whole buffer, mark included, has passed the check.
    if (numBytes >= sizeof (byteOrderMark) && std::memcmp (text, byteOrderMark, sizeof (byteOrderMark)) == 0)
    {
        text += sizeof (byteOrderMark);
        numBytes -= sizeof (byteOrderMark);
    }

    // The int cast cannot overflow, since findTextHazard has already limited numBytes to
    // maxUntrustedBytes.
    return numBytes > 0 ? juce::String::fromUTF8 (text, (int) numBytes) : juce::String();
}

juce::String textFromUntrustedFile (const juce::File& file, juce::String& refusal)
{
    if (! file.existsAsFile())
    {
        refusal = "no such file";
        return {};
    }

    // Checking the reported size first avoids loading a huge file; findTextHazard still checks the
    // size of the bytes actually loaded.
    if (file.getSize() > (juce::int64) maxUntrustedBytes)
    {
        refusal = "the file is larger than " + juce::String ((juce::int64) maxUntrustedBytes) + " bytes";
        return {};
    }

    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
    {
        refusal = "the file cannot be read";
        return {};
    }

    return textFromUntrustedBytes (data.getData(), data.getSize(), refusal);
}
} // namespace orvanth::state
