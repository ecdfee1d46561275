/*
 * Drives one OrvanthAudioProcessor offline for tests. The constructor can switch the output to
 * mono and prepares the processor at a fixed rate and block size. set and get go through the
 * parameter tree in real units. render cuts a sample count into blocks, hands each block the MIDI
 * events that fall inside it, and copies every block's output into one buffer. noteOn and noteOff
 * build those events, and the free functions read a parameter straight from any processor.
 */
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

ProcessorHarness::ProcessorHarness (double sampleRate, int blockSize, int numChannels)
    : proc (std::make_unique<OrvanthAudioProcessor>()), rate (sampleRate), block (blockSize), channels (numChannels)
{
    // The layout changes before prepareToPlay so the processor is prepared for the channel count
    // that render uses. Counts other than 1 keep the default bus.
    if (numChannels == 1)
    {
        auto layout = proc->getBusesLayout();
        layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
        proc->setBusesLayout (layout);
    }

    proc->setRateAndBufferSizeDetails (sampleRate, blockSize);
    proc->prepareToPlay (sampleRate, blockSize);
}

void ProcessorHarness::set (const juce::String& id, float realValue)
{
    auto* p = proc->parameterTree.getParameter (id);
    if (p == nullptr)
    {
        ADD_FAILURE() << "no parameter \"" << id << "\"";
        return;
    }
    // The real value is converted to the 0–1 range and set the way host automation would,
    // notifying listeners. An unknown id records a non-fatal gtest failure and changes nothing.
    p->setValueNotifyingHost (p->convertTo0to1 (realValue));
}

float ProcessorHarness::get (const juce::String& id) const
{
    auto* p = proc->parameterTree.getParameter (id);
    if (p == nullptr)
    {
        ADD_FAILURE() << "no parameter \"" << id << "\"";
        // NaN makes any later comparison against the value fail as well.
        return std::numeric_limits<float>::quiet_NaN();
    }
    return p->convertFrom0to1 (p->getValue());
}

juce::AudioBuffer<float> ProcessorHarness::render (int numSamples, const std::vector<Event>& events, int blockSizeOverride)
{
    // For example, 1000 samples with a step of 512 run as blocks of 512 and 488.
    const int step = blockSizeOverride > 0 ? blockSizeOverride : block;
    juce::AudioBuffer<float> result (channels, numSamples);
    result.clear();
    juce::AudioBuffer<float> blockBuffer (channels, step);
    juce::MidiBuffer midi;

    for (int pos = 0; pos < numSamples; pos += step)
    {
        const int n = std::min (step, numSamples - pos);
        midi.clear();
        // Offsets are made relative to the block start, and events outside [0, numSamples) are
        // never sent.
        for (const auto& e : events)
            if (e.sample >= pos && e.sample < pos + n)
                midi.addEvent (e.message, e.sample - pos);

        // The final, shorter block reuses the same allocation.
        blockBuffer.setSize (channels, n, false, false, true);
        proc->processBlock (blockBuffer, midi);

        for (int ch = 0; ch < channels; ++ch)
            result.copyFrom (ch, pos, blockBuffer, ch, 0, n);
    }

    return result;
}

juce::AudioBuffer<float> ProcessorHarness::processBlock (int numSamples, juce::MidiBuffer& midi)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);
    proc->processBlock (buffer, midi);
    return buffer;
}

juce::AudioBuffer<float> ProcessorHarness::renderNote (int note, float seconds, int velocity)
{
    // No note-off is sent, and the sample count is truncated.
    return render ((int) (seconds * rate), { noteOn (0, note, velocity) });
}

ProcessorHarness::Event ProcessorHarness::noteOn (int sample, int note, int velocity, int channel)
{
    // Velocity is passed to JUCE as a byte, and the channel defaults come from the header.
    return { sample, juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity) };
}

ProcessorHarness::Event ProcessorHarness::noteOff (int sample, int note, int channel)
{
    return { sample, juce::MidiMessage::noteOff (channel, note) };
}

float rawValue (OrvanthAudioProcessor& processor, const juce::String& id)
{
    // Reads the atomic value that the tree stores for the id, which is in the parameter's real
    // range.
    return processor.parameterTree.getRawParameterValue (id)->load();
}

float realValue (OrvanthAudioProcessor& processor, const juce::String& id)
{
    auto* parameter = processor.parameterTree.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}
