#pragma once

#include <juce_core/juce_core.h>

/** The reader of JSON that this process did not write itself (theme files and
    the theme text kept in the settings).

    The framework's JSON parser recurses once per nesting level and reads numbers
    with arithmetic that overflows on long digit strings. So the text is first
    walked the way that parser reads it (strings in double or single quotes with
    their escapes, objects, arrays, numbers, literals): nesting deeper than
    `maxJsonDepth` is refused, and every number too long for the framework's
    readers is read by the project's own number reader and handed on in a form
    those readers take safely. Text that is not JSON is refused before parsing. */
namespace orvanth::state
{
/** Deepest nesting of objects and arrays accepted; a theme nests two levels. */
constexpr int maxJsonDepth = 32;
/** Longest text accepted, in bytes: a theme file has about one kilobyte. The
    framework keeps member names in one sorted global pool and looks members up
    one by one, so text with hundreds of thousands of names would take minutes. */
constexpr size_t maxJsonBytes = 64 * 1024;

/** What reading gave: the parsed value, or a void value and why the text was not used. */
struct JsonReading
{
    juce::var value;
    /** Empty when the text was parsed; otherwise a reason fit for the log. */
    juce::String refusal;
};

/** Checks the text and parses it with the framework's JSON parser when it passes. */
JsonReading readUntrustedJson (const juce::String& text);
/** The same for a file's whole content (UTF-8, an optional byte-order mark). */
JsonReading readUntrustedJsonFile (const juce::File& file);
} // namespace orvanth::state
