#pragma once

#include "core/parameters/ParameterFacts.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <iterator>

/** Number of parameters of the synthesizer, in host order: the declared ones and the
    matrix slots' four each. */
constexpr int numOrvanthParameters = ParameterFacts::count + numModSlots * (int) std::size (slotFields);
static_assert (numOrvanthParameters == 103, "stored states and hosts address 103 parameters by position");

/** Builds the 103 parameters in host order. The order is binding: hosts, the
    MIDI-learn map and stored states address parameters by position. Each kind
    reads typed text through the guarded classes of GuardedParameters.h. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

/** A continuous range whose normalised centre lands on the geometric mean of
    its bounds; a range touching zero gets a fixed skew of 0.4 instead. */
juce::NormalisableRange<float> makeLogRange (float min, float max);
