// How parameter changes reach the voice: 5 ms ramps, slot values, level floors and locks.
#include "core/dsp/SmoothedParameters.h"
#include "support/AudioMeasure.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double rate = 48000.0;
constexpr int halfRamp = 120;   // floor(48000 x 0.005) = 240 steps
} // namespace

TEST (EngineSmoothing, ChangesRampOverFiveMillisecondsFromTheNextChunk)
{
    ProcessorHarness h (rate, 512);
    h.set ("filterCutoff", 20000.0f);
    h.render (4800, { ProcessorHarness::noteOn (0, 60) });
    auto& engine = h.engine();

    h.set ("osc1Level", -60.0f);           // gain 1 -> 0.001, linear
    h.set ("filterCutoff", 200.0f);        // 20000 -> 200 Hz, multiplicative
    h.set ("filterEnabled", 0.0f);         // wet 1 -> 0, a ramp rather than a jump
    h.set ("monoLowEnabled", 0.0f);
    h.render (halfRamp, {}, halfRamp);

    EXPECT_NEAR (engine.getSmoothedValue (slotOsc1Level), 0.5f * (1.0f + 0.001f), 1.0e-4f);
    EXPECT_NEAR (engine.getSmoothedValue (slotCutoff), 2000.0f, 2.0f);
    EXPECT_NEAR (engine.getSmoothedValue (slotFilterWet), 0.5f, 1.0e-4f);
    EXPECT_NEAR (engine.getSmoothedValue (slotMonoLowAmount), 0.5f, 1.0e-4f);

    h.render (halfRamp, {}, halfRamp);
    EXPECT_FLOAT_EQ (engine.getSmoothedValue (slotOsc1Level), 0.001f);
    EXPECT_FLOAT_EQ (engine.getSmoothedValue (slotCutoff), 200.0f);
    EXPECT_EQ (engine.getSmoothedValue (slotFilterWet), 0.0f);
}

TEST (EngineSmoothing, SlotValuesAfterANoteFromSilence)
{
    struct Case { const char* id; float value; int slot; float expected; };
    const Case cases[] = {
        { "subLevel", -110.0f, slotSubLevel, 0.0f },
        { "subLevel", -109.0f, slotSubLevel, std::pow (10.0f, -109.0f / 20.0f) },
        { "osc1Level", -60.0f, slotOsc1Level, 0.001f },
        { "osc1Semitone", 7.0f, slotOsc1Pitch, 7.0f },
        { "monoLowFreq", 300.0f, slotMonoLowCutoff, 300.0f },
        { "feedbackTone", 80.0f, slotFeedbackTone, 80.0f },
        { "outputGain", -6.0f, slotOutputGain, std::pow (10.0f, -6.0f / 20.0f) },
    };

    for (const auto& c : cases)
    {
        ProcessorHarness h (rate, 512);
        h.set (c.id, c.value);
        h.render (64, { ProcessorHarness::noteOn (0, 60) });
        EXPECT_NEAR (h.engine().getSmoothedValue (c.slot), c.expected, 1.0e-6f) << c.id << " " << c.value;
    }

    ProcessorHarness fine (rate, 512);
    fine.set ("osc1Semitone", 7.0f);
    fine.set ("osc1Fine", 50.0f);
    fine.render (64, { ProcessorHarness::noteOn (0, 60) });
    EXPECT_FLOAT_EQ (fine.engine().getSmoothedValue (slotOsc1Pitch), 7.5f);
}

TEST (EngineSmoothing, SubIsSilentOnlyAtItsOwnFloor)
{
    auto renderSub = [] (float db)
    {
        ProcessorHarness h (rate, 512);
        h.set ("subMode", 0.0f);
        h.set ("subLevel", db);
        return h.renderNote (60, 0.2f);
    };

    auto differs = [] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (0, i) != b.getSample (0, i))
                return true;
        return false;
    };

    const auto floorLevel = renderSub (-110.0f), below = renderSub (-120.0f), above = renderSub (-109.0f);
    EXPECT_FALSE (differs (floorLevel, below));
    EXPECT_TRUE (differs (floorLevel, above));
}

TEST (EngineSmoothing, LockedOsc2IgnoresItsOwnWave)
{
    auto renderWave2 = [] (float wave)
    {
        ProcessorHarness h (rate, 512);
        h.set ("reeseLock", 1.0f);
        h.set ("osc2Level", 0.0f);
        h.set ("osc1Wave", 3.0f);
        h.set ("osc1DcwDepth", 0.7f);
        h.set ("osc2Wave", wave);
        return h.renderNote (48, 0.3f);
    };

    const auto a = renderWave2 (0.0f), b = renderWave2 (9.0f);
    for (int i = 0; i < a.getNumSamples(); ++i)
        ASSERT_EQ (a.getSample (0, i), b.getSample (0, i)) << i;
}
