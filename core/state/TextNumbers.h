#pragma once

#include <juce_core/juce_core.h>

/** Numbers read from text that comes from outside (states, presets, the
    manifest) without the framework's conversions, which overflow on very long
    digit strings. */
namespace orvanth::text
{
/** The number at the start of the text (leading spaces and "+" allowed, "nan"
    and "inf" understood, trailing junk ignored); 0 when there is none. */
double parseNumber (const juce::String& text);

/** A value as a number: strings through `parseNumber`, numbers as they are, the
    fallback when the value is void. */
double toNumber (const juce::var& value, double fallback);

/** A value as an integer, limited to the int range; the fallback when it is void or NaN. */
int toInt (const juce::var& value, int fallback);

/** A value as a flag: "true" and "yes" in any case, or any number but 0. */
bool toBool (const juce::var& value, bool fallback);
} // namespace orvanth::text
