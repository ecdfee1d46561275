#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Numbers read from text that comes from outside (states, presets, the
    manifest, theme files, the settings file, what a host or user types) without
    the framework's conversions, which overflow on very long digit strings. */
namespace orvanth::text
{
/** Longest run of digits that the framework's own number readers take without
    overflowing, whatever the digits. */
constexpr int maxFrameworkSafeDigits = 9;

/** The number at the start of the text (leading spaces and "+" allowed, "nan"
    and "inf" understood, trailing junk ignored), or nothing when there is none.
    A number beyond the double range reads as infinity and one too small for it
    as zero, each with its sign, by the magnitude of the whole number. */
std::optional<double> readNumber (const juce::String& text);

/** `readNumber`, with 0 when the text holds no number. */
double parseNumber (const juce::String& text);

/** A value as a number: strings through `parseNumber`, numbers as they are, the
    fallback when the value is void. */
double toNumber (const juce::var& value, double fallback);

/** A value as an integer, limited to the int range; the fallback when it is void or NaN. */
int toInt (const juce::var& value, int fallback);

/** A value as a flag: "true" and "yes" in any case, or any number but 0. */
bool toBool (const juce::var& value, bool fallback);

/** True when no run of digits in the text is longer than `maxFrameworkSafeDigits`,
    so that text the framework itself converts (a properties file's values read by
    JUCE's wrappers) cannot overflow its readers. */
bool fitsFrameworkNumberReaders (const juce::String& text);
} // namespace orvanth::text
