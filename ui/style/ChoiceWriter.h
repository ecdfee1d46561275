#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace orvanth::ui::widgets
{
/** The normalised value of choice `index` in a choice of `numItems` items:
    index / (numItems - 1), limited to 0..1; 0 for fewer than two items. */
float choiceNormalisedValue (int index, int numItems) noexcept;

/** The one writer of a choice parameter from the editor: sets the index inside its
    own change gesture. A choice of fewer than two items is not written (false). */
bool writeChoiceIndex (juce::AudioParameterChoice& choice, int index);

/** The choice parameter of that identifier; null when missing or not a choice. */
juce::AudioParameterChoice* findChoiceParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& id);

/** The choice index of a parameter; -1 when it is missing or not a choice. */
int getChoiceIndex (juce::AudioProcessorValueTreeState& tree, const juce::String& id);

/** `writeChoiceIndex` on the choice of that identifier; a missing parameter is left alone. */
void setChoiceIndex (juce::AudioProcessorValueTreeState& tree, const juce::String& id, int index);
} // namespace orvanth::ui::widgets
