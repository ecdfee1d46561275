#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace orvanth::ui::widgets
{
/** value x 100 rounded to an integer (halves to even), then " %" with the space or "%". */
juce::String formatPercent (double value, bool withSpace);

/** An integer with its sign: "−" (U+2212) or "-" below zero, "+" above zero when asked;
    zero never has a sign. */
juce::String formatSignedInt (int value, bool plusSign, bool unicodeMinus);

/** A parameter's value in its own range (not snapped); 0 for an unknown identifier. */
float readRealValue (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId);

/** Snaps a value in the parameter's own range to a legal value and writes it inside its
    own change gesture, even when unchanged; an unknown identifier writes nothing. */
void writeRealValue (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, float realValue);
} // namespace orvanth::ui::widgets

namespace orvanth::ui::hidden
{
/** Adds a submenu "label  ·  current choice" that picks an entry of a choice parameter
    (ticked at the current one), each pick written inside its own change gesture.
    Anything but a choice parameter adds nothing. */
void addChoiceSubmenu (juce::PopupMenu& menu, juce::AudioProcessorValueTreeState& tree,
                       const juce::String& parameterId, const juce::String& label);
} // namespace orvanth::ui::hidden
