/*
 * Reads and writes choice parameters of a parameter tree by index. An index is turned into the
 * normalised 0..1 value the host sees, and each write is wrapped in its own change gesture.
 */
#include "ui/style/ChoiceWriter.h"

namespace orvanth::ui::widgets
{
float choiceNormalisedValue (int index, int numItems) noexcept
{
    if (numItems < 2)
        return 0.0f;

    // With 5 items, index 3 maps to 3 / 4 = 0.75. Out-of-range indices are clamped, so -1 gives 0
    // and 9 gives 1.
    return juce::jlimit (0.0f, 1.0f, (float) index / (float) (numItems - 1));
}

bool writeChoiceIndex (juce::AudioParameterChoice& choice, int index)
{
    const int numItems = choice.choices.size();
    if (numItems < 2)
        return false;

    // Begin and end surround the single set, so the host receives each write as one complete
    // gesture.
    choice.beginChangeGesture();
    choice.setValueNotifyingHost (choiceNormalisedValue (index, numItems));
    choice.endChangeGesture();
    return true;
}

juce::AudioParameterChoice* findChoiceParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    return dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (id));
}

int getChoiceIndex (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    auto* choice = findChoiceParameter (tree, id);
    // Callers use -1 to tell a missing or non-choice parameter apart from a real index, which is
    // never negative.
    return choice != nullptr ? choice->getIndex() : -1;
}

void setChoiceIndex (juce::AudioProcessorValueTreeState& tree, const juce::String& id, int index)
{
    if (auto* choice = findChoiceParameter (tree, id))
        writeChoiceIndex (*choice, index);
}
} // namespace orvanth::ui::widgets
