/*
 * Makes a ChoiceDropdown compact and sets its text justification, for use in card title rows.
 */
#include "HeaderChoice.h"

namespace kivrel::widgets
{

HeaderChoice::HeaderChoice (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                            const juce::String& name)
    : ChoiceDropdown (state, parameterID, name)
{
    setCompact (true);
    setJustification (juce::Justification (33));
}

} // namespace kivrel::widgets
