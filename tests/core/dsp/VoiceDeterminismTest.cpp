// The voice renders the same samples whatever the block size, and again after every prepare.
#include "support/BusyPatch.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
/** The busy patch, with glide, a release that falls idle inside a block, well before
    the next note, and the note-random source: every random and time-varying part runs. */
void busyPatch (ProcessorHarness& h)
{
    busypatch::apply ([&h] (const char* id, float value) { h.set (id, value); });
    h.set ("glideTime", 0.05f);
    h.set ("ampRelease", 0.05f);
    h.set ("mod1Source", 10.0f);  // note random
    h.set ("mod1Dest", 23.0f);    // pd morph
    h.set ("mod1Amount", 0.4f);
}

const std::vector<ProcessorHarness::Event> phrase {
    ProcessorHarness::noteOn (0, 45),
    ProcessorHarness::noteOn (13000, 52),
    { 20000, juce::MidiMessage::pitchWheel (1, 12000) },
    { 21111, juce::MidiMessage::controllerEvent (1, 1, 90) },
    ProcessorHarness::noteOff (30000, 52),
    ProcessorHarness::noteOff (41000, 45),
    ProcessorHarness::noteOn (50001, 40),
    { 60000, juce::MidiMessage::pitchWheel (1, 8192) },
    { 60000, juce::MidiMessage::controllerEvent (1, 1, 0) },
};

constexpr int phraseLength = 72000;

void expectIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "channel " << ch << " sample " << i;
}
} // namespace

TEST (VoiceDeterminism, BlockSizeDoesNotChangeASample)
{
    ProcessorHarness large (48000.0, 1024), small (48000.0, 256);
    busyPatch (large);
    busyPatch (small);
    const auto a = large.render (phraseLength, phrase);
    const auto b = small.render (phraseLength, phrase);
    expectIdentical (a, b);
}

TEST (VoiceDeterminism, EveryPrepareRepeatsTheSameRender)
{
    ProcessorHarness h (48000.0, 512);
    busyPatch (h);
    h.processor().prepareToPlay (48000.0, 512);
    const auto first = h.render (phraseLength, phrase);
    h.processor().prepareToPlay (48000.0, 512);
    const auto second = h.render (phraseLength, phrase);
    expectIdentical (first, second);
}
