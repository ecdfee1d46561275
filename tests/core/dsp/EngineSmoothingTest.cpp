// How parameter changes reach the voice: 5 ms ramps, slot values, level floors and locks.
#include "core/dsp/SmoothedParameters.h"
#include "core/parameters/ParameterFacts.h"
#include "support/AudioMeasure.h"
#include "support/LogCapture.h"
#include "support/ProcessorHarness.h"
#include "support/SilentProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>

using namespace orvanth::dsp;

namespace
{
// Most tests build a fresh ProcessorHarness at this rate, set parameters by id, render a short
// stretch with or without a note-on, and then read either the engine's smoothed slots or the
// rendered buffer. Fresh harnesses keep one case's settings out of the next. The row-driven test
// walks ParameterFacts::all twice: first to set every smoothed row, then, after a single render,
// to check each slot against the value its parameter stored.
constexpr double rate = 48000.0;
// Two renders of this length make exactly one full ramp, so the checks after the second render
// expect the targets themselves.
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

    // A linear ramp at its midpoint is the mean of start and end: 0.5 × (1 + 0.001).
    EXPECT_NEAR (engine.getSmoothedValue (slotOsc1Level), 0.5f * (1.0f + 0.001f), 1.0e-4f);
    // A multiplicative ramp at its midpoint is the geometric mean: sqrt(20000 × 200) = 2000 Hz.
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
    // The two subLevel rows sit on either side of its floor: -110 dB gives a gain of 0, while -109
    // dB gives 10^(-109/20).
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
        // From silence the slots take their values at the note-on without a ramp, so 64 samples
        // are enough and the tolerance is tight.
        h.render (64, { ProcessorHarness::noteOn (0, 60) });
        EXPECT_NEAR (h.engine().getSmoothedValue (c.slot), c.expected, 1.0e-6f) << c.id << " " << c.value;
    }

    ProcessorHarness fine (rate, 512);
    fine.set ("osc1Semitone", 7.0f);
    fine.set ("osc1Fine", 50.0f);
    fine.render (64, { ProcessorHarness::noteOn (0, 60) });
    // Fine tuning is in cents, so 7 semitones + 50 × 0.01 = 7.5.
    EXPECT_FLOAT_EQ (fine.engine().getSmoothedValue (slotOsc1Pitch), 7.5f);
}

// Every parameter the voice smooths, moved off its default at once: each slot takes what its
// row says, the value held to the range, a level as a gain above its floor, a switch as 1 or 0,
// and fine tuning in cents added to the semitones.
TEST (EngineSmoothing, EveryRowFeedsTheSlotItNamesThroughItsTransform)
{
    ProcessorHarness h (rate, 512);
    int row = 0;
    for (const auto* fact : ParameterFacts::all)
    {
        if (fact->transform == SlotTransform::none)
            continue;
        // A different share of the range for each row, so that a slot fed from another row shows.
        const float share = 0.2f + 0.6f * (float) (row++ * 37 % 100) / 100.0f;
        // The share stays within 0.2 to 0.8 of the range. Row 0 gets 0.2, and row 1 gets 0.2 + 0.6
        // × 37/100 = 0.422.
        float value = fact->min + share * (fact->max - fact->min);
        // Stepped values are rounded to reachable steps; toggles are flipped from their defaults,
        // so every change shows up in the slot.
        if (fact->kind == ParameterKind::stepped)
            value = std::round (value);
        else if (fact->kind == ParameterKind::toggle)
            value = fact->defaultValue > 0.5f ? 0.0f : 1.0f;
        h.set (fact->id, value);
    }
    h.render (64, { ProcessorHarness::noteOn (0, 60) });

    for (const auto* fact : ParameterFacts::all)
    {
        if (fact->slot == slotOsc1Pitch || fact->slot == slotOsc2Pitch)
            continue;   // below: semitones and cents add up
        // The expectation is built from what the parameter actually stored, not from the value
        // that was set.
        const float value = h.get (fact->id);
        float expected = value;
        switch (fact->transform)
        {
            case SlotTransform::none:     continue;
            case SlotTransform::clamp:    break;
            // At or below the row's floor, a level maps to silence (0) rather than to a tiny gain.
            case SlotTransform::decibels: expected = value <= fact->floorDb ? 0.0f : std::pow (10.0f, value / 20.0f); break;
            case SlotTransform::flag:     expected = value > 0.5f ? 1.0f : 0.0f; break;
            case SlotTransform::cents:    break;
        }
        // The tolerance scales with the size of the value, so that slots in Hz are not held to an
        // absolute 1e-5.
        EXPECT_NEAR (h.engine().getSmoothedValue (fact->slot), expected, 1.0e-5f * std::max (1.0f, std::abs (expected)))
            << fact->id;
    }
    // Each pitch slot holds its semitones plus one hundredth of its cents.
    for (const auto& [semitones, cents, slot] : { std::tuple { "osc1Semitone", "osc1Fine", slotOsc1Pitch },
                                                  std::tuple { "osc2Semitone", "osc2Fine", slotOsc2Pitch } })
        EXPECT_FLOAT_EQ (h.engine().getSmoothedValue (slot), h.get (semitones) + 0.01f * h.get (cents)) << semitones;
}

// A voice bound to a tree that lacks its parameters (another host's, a partial one) plays each
// it smooths at its default, switches included: the filter stays in.
TEST (EngineSmoothing, AMissingParameterFeedsItsSlotItsDefault)
{
    // This tree's only parameter is one that the engine does not read.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "unrelated", 1 }, "unrelated", 0.0f, 1.0f, 0.5f));
    SilentProcessor host ("Partial", std::move (layout));
    SynthEngine engine (host.tree);
    LogCapture log;
    engine.prepare (rate, 512);
    // Preparing against the partial tree logs the fallback exactly once.
    EXPECT_EQ (log.count ("plays those at their defaults"), 1);

    for (const auto* fact : ParameterFacts::all)
    {
        // Only clamp and flag slots hold the raw default; decibel and cents slots hold transformed
        // values, so they are skipped.
        if (fact->transform != SlotTransform::clamp && fact->transform != SlotTransform::flag)
            continue;
        EXPECT_EQ (engine.getSmoothedValue (fact->slot), fact->defaultValue) << fact->id;
    }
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

    // Anything below the floor must render exactly as the floor does, and a single dB above it
    // must change the output.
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

    // Identical output for two different osc2Wave settings shows that, with reeseLock on, osc2's
    // own wave setting is ignored.
    const auto a = renderWave2 (0.0f), b = renderWave2 (9.0f);
    for (int i = 0; i < a.getNumSamples(); ++i)
        ASSERT_EQ (a.getSample (0, i), b.getSample (0, i)) << i;
}
