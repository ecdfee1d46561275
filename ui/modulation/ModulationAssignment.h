#pragma once

#include "core/parameters/ParameterFacts.h"
#include "ui/style/ChoiceWriter.h"

#include <juce_audio_processors/juce_audio_processors.h>

class OrvanthAudioProcessor;

namespace orvanth::ui
{
/** A parameter's value in its own range (what its raw value holds). */
float realParameterValue (const juce::RangedAudioParameter& parameter);

/** The first slot whose destination is this one and whose source is on; 0 when none. */
int modSlotForDestination (OrvanthAudioProcessor& processor, int destination);

/** The footer's routing text: how many slots have both a source and a destination. */
juce::String modulationCountText (OrvanthAudioProcessor& processor);
} // namespace orvanth::ui

namespace orvanth::ui::widgets
{
/** Routes a source to a destination: reuses the slot that already targets the
    destination, else takes the first slot whose source is off. False, with nothing
    written, for an off source or destination or a full matrix. */
bool assignModulation (juce::AudioProcessorValueTreeState& tree, int source, int destination);
} // namespace orvanth::ui::widgets

namespace orvanth::ui::matrix
{
/** The amount a new routing, or one found at (near) zero, is given. */
constexpr float newModulationAmount = 0.35f;
/** Amounts smaller than this in magnitude count as zero when a source is assigned. */
constexpr float nearZeroAmount = 0.001f;

/** The amount parameter of a slot; null below slot 1 or when missing. */
juce::RangedAudioParameter* amountParameterForSlot (OrvanthAudioProcessor& processor, int slot);

/** `widgets::assignModulation` on the processor's parameter tree. */
bool assignSourceToDestination (OrvanthAudioProcessor& processor, int source, int destination);

/** Turns off every slot that targets the destination: source off, amount 0, each in its
    own gesture; the slot keeps its destination. */
void clearModulationForDestination (OrvanthAudioProcessor& processor, int destination);

/** "Modulating: LFO 1 · +35 %" for the first slot that routes a knob source (1..7) to
    the destination; empty when none does. */
juce::String modulationMenuHeader (OrvanthAudioProcessor& processor, int destination);

/** A modulation amount as whole signed percent: "+35 %", "+0 %", "-1 %". */
juce::String formatModulationAmount (float amount);

/** `widgets::setChoiceIndex` on the processor's parameter tree. */
void setChoiceIndex (OrvanthAudioProcessor& processor, const juce::String& id, int index);
} // namespace orvanth::ui::matrix
