#pragma once

#include <juce_core/juce_core.h>

/** Bytes from outside the process (a file, a host's blob, the clipboard) made
    into text only after they have been checked: the framework's UTF-8 readers
    step past the end of a buffer whose last character is cut off, and its
    validity test stops at the first zero byte, so what follows one would never
    be checked. */
namespace orvanth::state
{
/** Largest text accepted from outside, in bytes. The system's files and blobs
    stay far below it (a state or preset is a few kilobytes, the manifest and a
    settings file some tens); far larger text would only cost time and memory. */
constexpr size_t maxUntrustedBytes = 4 * 1024 * 1024;

/** Why the bytes are not usable text, or an empty string when they are
    well-formed UTF-8 over their whole length with no zero byte (an encoded
    surrogate, which the framework itself writes, is allowed). */
juce::String findTextHazard (const char* bytes, size_t numBytes);

/** The bytes as text, without a leading UTF-8 byte-order mark, when
    `findTextHazard` finds nothing; otherwise `refusal` is set and the result empty. */
juce::String textFromUntrustedBytes (const void* bytes, size_t numBytes, juce::String& refusal);

/** A file's whole content as checked text, or `refusal` set (also when it cannot be read). */
juce::String textFromUntrustedFile (const juce::File& file, juce::String& refusal);
} // namespace orvanth::state
