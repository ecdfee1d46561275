#pragma once

#include "core/processor/OrvanthAudioProcessor.h"
#include "support/EngineAccess.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

/** A processor driven as a host would: prepared at a rate and block size, fed
    MIDI at absolute sample times and rendered into one long buffer. */
class ProcessorHarness
{
public:
    struct Event
    {
        int sample;             // absolute sample time from the start of the render
        juce::MidiMessage message;
    };

    explicit ProcessorHarness (double sampleRate = 48000.0, int blockSize = 512, int numChannels = 2);

    OrvanthAudioProcessor& processor() noexcept { return *proc; }
    /** The processor's voice engine. */
    orvanth::dsp::SynthEngine& engine() noexcept { return EngineAccess::of (*proc); }

    /** Sets a parameter to a real (denormalised) value, notifying the host side; an unknown
        identifier fails the running test instead of crashing it. */
    void set (const juce::String& id, float realValue);
    /** The parameter's real value (NaN, and a failed test, for an unknown identifier). */
    float get (const juce::String& id) const;

    /** Renders numSamples in blocks of the prepared size (or `blockSize` when given), feeding events. */
    juce::AudioBuffer<float> render (int numSamples, const std::vector<Event>& events = {}, int blockSize = 0);

    /** Processes one block of numSamples with the MIDI exactly as given, event
        positions included (negative or past the end are passed on untouched). */
    juce::AudioBuffer<float> processBlock (int numSamples, juce::MidiBuffer& midi);

    /** Renders seconds of one held note starting at sample 0. */
    juce::AudioBuffer<float> renderNote (int note, float seconds, int velocity = 100);

    double sampleRate() const noexcept { return rate; }
    int blockSize() const noexcept { return block; }

    static Event noteOn (int sample, int note, int velocity = 100, int channel = 1);
    static Event noteOff (int sample, int note, int channel = 1);

private:
    std::unique_ptr<OrvanthAudioProcessor> proc;
    double rate;
    int block, channels;
};

/** A parameter's raw value as the engine reads it. */
float rawValue (OrvanthAudioProcessor& processor, const juce::String& id);

/** A parameter's value in its own range, read from the parameter object. */
float realValue (OrvanthAudioProcessor& processor, const juce::String& id);
