#pragma once

#include "ChoiceDropdown.h"

namespace kivrel::widgets
{

/** The compact dropdown that cards put in their title rows. */
class HeaderChoice : public ChoiceDropdown
{
public:
    HeaderChoice (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, const juce::String& name);
};

} // namespace kivrel::widgets
