// The voice renders the same samples whatever the block size, and again after every prepare.
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
/** A patch that runs every random and time-varying part of the voice. */
void busyPatch (ProcessorHarness& h)
{
    h.set ("osc2Level", -4.0f);
    h.set ("osc2Detune", 9.0f);
    h.set ("reeseBeat", 1.5f);
    h.set ("stereoWidth", 0.6f);
    h.set ("oscDrift", 0.7f);
    h.set ("osc1DcwDepth", 0.8f);
    h.set ("osc1Wave", 5.0f);
    h.set ("pdMorphAmount", 0.3f);
    h.set ("subLevel", -12.0f);
    h.set ("subMode", 1.0f);
    h.set ("noiseLevel", -24.0f);
    h.set ("noiseColour", 1.0f);
    h.set ("noiseRouting", 0.4f);
    h.set ("filterModel", 1.0f);
    h.set ("filterCutoff", 1500.0f);
    h.set ("filterReso", 0.6f);
    h.set ("filterEnvAmount", 24.0f);
    h.set ("drive", 9.0f);
    h.set ("driveMode", 2.0f);
    h.set ("feedbackAmount", 0.4f);
    h.set ("lfo1Depth", 1.0f);
    h.set ("lfo1Shape", 3.0f);
    h.set ("lfo1Rate", 7.0f);
    h.set ("glideTime", 0.05f);
    h.set ("ampRelease", 0.05f);   // falls idle inside a block, well before the next note
    h.set ("mod2Source", 5.0f);   // lfo 1
    h.set ("mod2Dest", 1.0f);     // cutoff
    h.set ("mod2Amount", 0.3f);
    h.set ("mod3Source", 11.0f);  // smooth random
    h.set ("mod3Dest", 10.0f);    // osc 2 detune
    h.set ("mod3Amount", 0.5f);
    h.set ("mod4Source", 10.0f);  // note random
    h.set ("mod4Dest", 23.0f);    // pd morph
    h.set ("mod4Amount", 0.4f);
}

// Sample offsets such as 13000, 21111 and 50001 are not multiples of 256, 512 or 1024, so events
// land inside blocks at different positions for each block size. The second note overlaps the
// first. At 60000, pitch wheel 8192 is the centre and controller 1 returns to 0.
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

// 1.5 s at 48 kHz. The last note has no note-off, so it is still sounding when the render ends.
constexpr int phraseLength = 72000;

void expectIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
    // Compares floats exactly, not within a tolerance, and stops at the first differing sample,
    // naming its channel and index.
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "channel " << ch << " sample " << i;
}
} // namespace

TEST (VoiceDeterminism, BlockSizeDoesNotChangeASample)
{
    // The two harnesses differ only in block size, so any state that depends on where block
    // boundaries fall shows up as a differing sample.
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
    // prepareToPlay runs before each render on the same harness. Equal renders mean prepare
    // restores every random and time-varying part, whatever the first phrase left behind.
    h.processor().prepareToPlay (48000.0, 512);
    const auto first = h.render (phraseLength, phrase);
    h.processor().prepareToPlay (48000.0, 512);
    const auto second = h.render (phraseLength, phrase);
    expectIdentical (first, second);
}
