#include "core/parameters/GuardedParameters.h"
#include "core/state/TextNumbers.h"

#include <cmath>

namespace orvanth::parameters
{
namespace
{
/** The finite number the text starts with, if any. */
std::optional<double> finiteNumber (const juce::String& text)
{
    const auto number = orvanth::text::readNumber (text);
    if (number.has_value() && std::isfinite (*number))
        return number;

    return std::nullopt;
}

/** The parameter's current normalised value (the framework keeps `getValue` private
    in its parameter classes, public in their base). */
float currentValue (const juce::AudioProcessorParameter& parameter)
{
    return parameter.getValue();
}

/** A real value limited to the range in double precision, then normalised. */
float normalised (const juce::RangedAudioParameter& parameter, double value)
{
    const auto& range = parameter.getNormalisableRange();
    return parameter.convertTo0to1 ((float) juce::jlimit ((double) range.start, (double) range.end, value));
}
} // namespace

float GuardedFloatParameter::getValueForText (const juce::String& text) const
{
    if (const auto number = finiteNumber (text))
        return normalised (*this, *number);

    return currentValue (*this);
}

float GuardedChoiceParameter::getValueForText (const juce::String& text) const
{
    const int index = choices.indexOf (text);
    if (index >= 0)
        return convertTo0to1 ((float) index);

    if (const auto number = finiteNumber (text))
        return normalised (*this, std::round (*number));

    return currentValue (*this);
}

float GuardedBoolParameter::getValueForText (const juce::String& text) const
{
    static const juce::StringArray onTexts { "on", "yes", "true" };
    static const juce::StringArray offTexts { "off", "no", "false" };

    const auto lower = text.trim().toLowerCase();
    if (onTexts.contains (lower))
        return 1.0f;
    if (offTexts.contains (lower))
        return 0.0f;

    if (const auto number = finiteNumber (text))
        return std::trunc (*number) != 0.0 ? 1.0f : 0.0f;

    return currentValue (*this);
}
} // namespace orvanth::parameters
