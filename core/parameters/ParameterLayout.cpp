/*
 * Builds the synthesizer's host parameter list, first from the fact table and then from every
 * modulation slot's fields. makeParameter turns one fact into a guarded parameter, choosing the
 * class and range by the fact's kind. makeLogRange gives logarithmic kinds a skew that puts the
 * geometric mean at the middle of the control. The order of the adds is the host order.
 */
#include "core/parameters/ParameterLayout.h"
#include "core/parameters/GuardedParameters.h"
#include "core/parameters/ParameterFacts.h"

#include <cmath>
#include <memory>

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

// Every ParameterID built here carries this same version hint.
constexpr int parameterVersionHint = 1;

/** The parameter object a fact declares, under the given identifier and name. */
std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterFact& fact, const juce::String& id,
                                                           const juce::String& name)
{
    const juce::ParameterID pid { id, parameterVersionHint };
    switch (fact.kind)
    {
        case ParameterKind::choice:
            // A choice fact must carry a non-null choice list, and its default is truncated to an
            // integer index.
            return std::make_unique<orvanth::parameters::GuardedChoiceParameter> (pid, name, *fact.choices, (int) fact.defaultValue);
        case ParameterKind::toggle:
            // A toggle defaults to on only when the fact's default is above 0.5.
            return std::make_unique<orvanth::parameters::GuardedBoolParameter> (pid, name, fact.defaultValue > 0.5f);
        case ParameterKind::stepped:
            // An interval of 1 snaps stepped parameters to whole numbers between min and max.
            return std::make_unique<orvanth::parameters::GuardedFloatParameter> (pid, name, juce::NormalisableRange<float> { fact.min, fact.max, 1.0f }, fact.defaultValue);
        case ParameterKind::logarithmic:
            return std::make_unique<orvanth::parameters::GuardedFloatParameter> (pid, name, makeLogRange (fact.min, fact.max), fact.defaultValue);
        case ParameterKind::linear:
            break;
    }
    // Linear facts, and any kind the switch does not return for, get a continuous range with no
    // interval or skew.
    return std::make_unique<orvanth::parameters::GuardedFloatParameter> (pid, name, juce::NormalisableRange<float> { fact.min, fact.max }, fact.defaultValue);
}
} // namespace

juce::NormalisableRange<float> makeLogRange (float min, float max)
{
    juce::NormalisableRange<float> range { min, max };

    if (min > 0.0f && max > 0.0f)
    {
        const float centre = std::sqrt (min * max);
        // The skew is chosen so that normalised 0.5 maps to the centre. For 20 to 20000 the centre
        // is about 632.5, its proportion of the span is about 0.0307, and the skew is log 0.5 /
        // log 0.0307, about 0.199.
        range.skew = std::log (0.5f) / std::log ((centre - min) / (max - min));
    }
    else
    {
        // When a bound is zero or negative, the square root and logarithm above would not give a
        // usable skew, so a fixed curve is used.
        range.skew = 0.4f;
    }

    return range;
}

Layout createParameterLayout()
{
    Layout layout;

    // Table facts come first, in table order, and their names are read as UTF-8.
    for (const auto* fact : ParameterFacts::all)
        layout.add (makeParameter (*fact, fact->id, juce::String::fromUTF8 (fact->name)));

    // Slots follow, numbered from 1. Each slot adds all of its fields in slotFields order, so slot
    // s, field f lands at position count + (s-1) × fields + f.
    for (int slot = 1; slot <= numModSlots; ++slot)
        for (const auto field : slotFields)
            layout.add (makeParameter (slotParameterFact (slot, field), slotParameterId (slot, field), slotParameterName (slot, field)));

    return layout;
}
