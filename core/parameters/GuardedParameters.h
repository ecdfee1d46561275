#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The framework's three parameter kinds, differing only in how they read text
    that a host or a user types: the framework's defaults pass "nan" through as a
    value (float), read any unknown text as the first choice or as off, and use
    number readers that overflow on long digit strings. Here text is read with the
    project's safe number reader, and text that gives no finite number (nor, for
    choices and flags, one of their names) leaves the value as it is. */
namespace orvanth::parameters
{
/** A float parameter whose typed text must give a finite number. */
class GuardedFloatParameter : public juce::AudioParameterFloat
{
public:
    using juce::AudioParameterFloat::AudioParameterFloat;

    float getValueForText (const juce::String& text) const override;
};

/** A choice parameter that takes a choice's text or its index. */
class GuardedChoiceParameter : public juce::AudioParameterChoice
{
public:
    using juce::AudioParameterChoice::AudioParameterChoice;

    float getValueForText (const juce::String& text) const override;
};

/** A flag that takes "on", "yes", "true", "off", "no", "false" or a number. */
class GuardedBoolParameter : public juce::AudioParameterBool
{
public:
    using juce::AudioParameterBool::AudioParameterBool;

    float getValueForText (const juce::String& text) const override;
};
} // namespace orvanth::parameters
