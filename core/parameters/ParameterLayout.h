#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Number of parameters of the synthesizer, in host order. */
constexpr int numOrvanthParameters = 103;

/** Builds the 103 parameters in host order. The order is binding: hosts, the
    MIDI-learn map and stored states address parameters by position. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

/** Appends the attack, decay, sustain and release parameters of one envelope. */
void addEnvelopeParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                            const juce::String& idPrefix, const juce::String& namePrefix,
                            float attack, float decay, float sustain, float release);

/** A continuous range whose normalised centre lands on the geometric mean of
    its bounds; a range touching zero gets a fixed skew of 0.4 instead. */
juce::NormalisableRange<float> makeLogRange (float min, float max);
