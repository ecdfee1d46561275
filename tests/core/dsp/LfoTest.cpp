#include "core/dsp/Lfo.h"
#include "core/parameters/ParameterLayout.h"
#include "support/AudioMeasure.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace orvanth::dsp;

namespace
{
constexpr double testRate = 48000.0;

// The rate knob's own range, as the engine copies it from the parameter.
const juce::NormalisableRange<float> rateRange = makeLogRange (0.05f, 20.0f);

// The rate value whose knob position selects a division.
float rateForDivision (int index)
{
    return rateRange.convertFrom0to1 ((float) index / (float) (numLfoSyncDivisions - 1));
}

struct LfoFixture
{
    explicit LfoFixture (double rate = testRate) { lfo.prepare (rate); }

    void set (float rateHz, float divisionRate, int shape, bool sync, float phaseDegrees = 0.0f)
    {
        lfo.update (rateHz, divisionRate, rateRange, shape, sync, phaseDegrees);
    }

    std::vector<float> render (int numSamples)
    {
        std::vector<float> out ((size_t) numSamples);
        for (auto& v : out)
            v = lfo.nextValue();
        return out;
    }

    Lfo lfo;
};
} // namespace

struct SyncCase { int division; float bpm; double seconds; };

TEST (LfoSync, PeriodIsTheDivisionAtTheTempo)
{
    const SyncCase cases[] = {
        { 3, 120.0f, 0.5 },          // "1/4": one beat
        { 0, 120.0f, 2.0 },          // "1/1": four beats
        { 9, 120.0f, 0.0625 },       // "1/32"
        { 2, 90.0f, 4.0 / 3.0 * 60.0 / 90.0 }, // "1/3" at 90 bpm
        { 5, 0.0f, 0.25 },           // no tempo counts as 120
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (lfoSyncDivisions[(size_t) c.division].label);
        LfoFixture f;
        f.lfo.setTempo (c.bpm);
        f.set (3.0f, rateForDivision (c.division), Lfo::sine, true);
        EXPECT_EQ (f.lfo.getDivisionIndex(), c.division);

        const auto out = f.render ((int) (testRate * c.seconds * 6.0));
        EXPECT_NEAR (1.0 / measure::frequency (out.data(), (int) out.size(), testRate), c.seconds, c.seconds * 3.0e-3);
    }
}

TEST (LfoSync, DivisionFollowsKnobPositionAndRoundsHalvesUp)
{
    EXPECT_STREQ (lfoSyncDivisions[0].label, "1/1");
    EXPECT_STREQ (lfoSyncDivisions[3].label, "1/4");
    EXPECT_STREQ (lfoSyncDivisions[9].label, "1/32");
    EXPECT_EQ (lfoSyncDivisions[2].beats, 1.3333334f);

    EXPECT_EQ (lfoSyncDivisionIndex (rateRange, 0.05f), 0);
    EXPECT_EQ (lfoSyncDivisionIndex (rateRange, 20.0f), 9);
    // Knob centre: 1 Hz on the skewed range, 4.5 steps of travel; the half goes up.
    EXPECT_EQ (lfoSyncDivisionIndex (rateRange, 1.0f), 5);
    EXPECT_EQ (lfoSyncDivisionIndex (0.5f), 5);
    // In Hz the centre is far below the middle of 0.05..20, which would give a slow division.
    EXPECT_EQ (lfoSyncDivisionIndex (rateRange, 10.0f), lfoSyncDivisionIndex (rateRange.convertTo0to1 (10.0f)));
    EXPECT_EQ (lfoSyncDivisionIndex (rateRange, 10.0f), 8);

    // Out of range and NaN stay inside the table.
    EXPECT_EQ (lfoSyncDivisionIndex (-1.0f), 0);
    EXPECT_EQ (lfoSyncDivisionIndex (2.0f), 9);
    EXPECT_EQ (lfoSyncDivisionIndex (std::nanf ("")), 0);
    EXPECT_EQ (lfoSyncDivisionIndex (rateRange, 500.0f), 9);
}

TEST (LfoSync, RateModulationMovesOnlyTheFreeRate)
{
    LfoFixture f;
    f.lfo.setTempo (120.0f);
    f.set (1.0f, rateForDivision (3), Lfo::sine, true);
    const float syncedIncrement = f.lfo.increment;

    f.set (15.0f, rateForDivision (3), Lfo::sine, true);
    EXPECT_EQ (f.lfo.increment, syncedIncrement);
    EXPECT_EQ (f.lfo.freeRate, 15.0f);

    // A tempo change reaches a synced LFO at once.
    f.lfo.setTempo (60.0f);
    EXPECT_FLOAT_EQ (f.lfo.increment, syncedIncrement * 0.5f);

    f.set (15.0f, rateForDivision (3), Lfo::sine, false);
    EXPECT_FLOAT_EQ (f.lfo.increment, 15.0f / (float) testRate);
}

TEST (LfoFree, RateInHzIsClamped)
{
    const struct { float rateHz; double expectedHz; } cases[] = {
        { 0.5f, 0.5 }, { 5.0f, 5.0 }, { 200.0f, 200.0 }, { 1000.0f, 200.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rateHz);
        LfoFixture f;
        f.set (c.rateHz, 1.0f, Lfo::sine, false);
        const auto out = f.render ((int) testRate * 4);
        EXPECT_NEAR (measure::frequency (out.data(), (int) out.size(), testRate), c.expectedHz, c.expectedHz * 3.0e-3);
    }

    LfoFixture f;
    f.set (0.0f, 1.0f, Lfo::sine, false);
    EXPECT_EQ (f.lfo.freeRate, Lfo::minFreeRate);
    f.set (std::nanf (""), 1.0f, Lfo::sine, false);
    EXPECT_EQ (f.lfo.freeRate, Lfo::minFreeRate);
}

TEST (LfoShapes, ValuesAcrossOneCycle)
{
    const struct { int shape; float x; float expected; } cases[] = {
        { Lfo::sine, 0.0f, 0.0f }, { Lfo::sine, 0.25f, 1.0f }, { Lfo::sine, 0.75f, -1.0f },
        { Lfo::triangle, 0.0f, -1.0f }, { Lfo::triangle, 0.25f, 0.0f }, { Lfo::triangle, 0.5f, 1.0f },
        { Lfo::triangle, 0.75f, 0.0f }, { Lfo::triangle, 0.875f, -0.5f },
        { Lfo::square, 0.0f, 1.0f }, { Lfo::square, 0.49f, 1.0f }, { Lfo::square, 0.5f, -1.0f },
        { Lfo::square, 0.99f, -1.0f },
        { -3, 0.25f, 1.0f },  // below the list: sine
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "shape " << c.shape << " at " << c.x);
        LfoFixture f;
        f.set (1.0f, 1.0f, c.shape, false);
        f.lfo.phase = c.x;
        EXPECT_NEAR (f.lfo.currentValue(), c.expected, 1.0e-6f);
    }

    // Above the list: sample-and-hold.
    LfoFixture f;
    f.set (1.0f, 1.0f, 9, false);
    EXPECT_EQ (f.lfo.shape, Lfo::sampleAndHold);
}

TEST (LfoShapes, ShapeChangeKeepsThePhase)
{
    LfoFixture f;
    f.set (3.0f, 1.0f, Lfo::sine, false);
    f.render (1000);
    const float phase = f.lfo.phase;

    f.set (3.0f, 1.0f, Lfo::triangle, false);
    EXPECT_EQ (f.lfo.phase, phase);
    f.set (3.0f, 1.0f, Lfo::sampleAndHold, false);
    EXPECT_EQ (f.lfo.phase, phase);
}

TEST (LfoSampleAndHold, HoldsEachCycleAndRepeatsAfterPrepare)
{
    const double rate = 1024.0;
    auto run = [rate]
    {
        LfoFixture f (rate);
        f.set (8.0f, 1.0f, Lfo::sampleAndHold, false);  // exactly 128 samples per cycle
        // Switching to sample-and-hold draws a held value at once.
        EXPECT_NE (f.lfo.sampleHoldValue, 0.0f);
        return f.render (1000);
    };

    const auto first = run();
    const auto second = run();
    EXPECT_EQ (first, second);

    int changes = 0;
    for (size_t i = 1; i < first.size(); ++i)
    {
        ASSERT_GE (first[i], -1.0f);
        ASSERT_LT (first[i], 1.0f);
        if (first[i] != first[i - 1])
        {
            ++changes;
            EXPECT_EQ (i % 128, 0u) << "changed inside a cycle at " << i;
        }
    }
    EXPECT_GE (changes, 6);

    // A second prepare on the same object gives the same sequence again.
    LfoFixture f (rate);
    f.set (8.0f, 1.0f, Lfo::sampleAndHold, false);
    f.render (777);
    f.lfo.prepare (rate);
    f.set (8.0f, 1.0f, Lfo::sampleAndHold, false);
    EXPECT_EQ (f.render (1000), first);
}

TEST (LfoPhase, OffsetAndRestart)
{
    LfoFixture f;
    f.set (2.0f, 1.0f, Lfo::sine, false, 180.0f);
    const auto out = f.render (100);
    EXPECT_NEAR (out[0], 0.0f, 1.0e-6f);
    EXPECT_LT (out[1], 0.0f);
    EXPECT_LT (out[99], out[1]);

    f.set (2.0f, 1.0f, Lfo::sine, false, 90.0f);
    f.lfo.restart();
    EXPECT_EQ (f.lfo.phase, 0.0f);
    EXPECT_NEAR (f.lfo.nextValue(), 1.0f, 1.0e-6f);
    EXPECT_EQ (f.lfo.sampleHoldValue, 0.0f);

    // Restarting a sample-and-hold LFO draws a fresh held value.
    f.set (2.0f, 1.0f, Lfo::sampleAndHold, false);
    const float held = f.lfo.sampleHoldValue;
    f.render (10);
    f.lfo.restart();
    EXPECT_EQ (f.lfo.phase, 0.0f);
    EXPECT_NE (f.lfo.sampleHoldValue, held);
}

TEST (LfoRealtime, PerSampleCallsDoNotAllocate)
{
    LfoFixture f;
    RealtimeGuard guard;
    float sink = 0.0f;
    for (int i = 0; i < 10000; ++i)
    {
        f.lfo.update (1.0f + 0.001f * (float) i, 0.5f + 0.001f * (float) i, rateRange, i / 2500, (i & 1) != 0, 10.0f);
        sink += f.lfo.nextValue();
    }
    EXPECT_EQ (guard.allocations(), 0u);
    EXPECT_TRUE (std::isfinite (sink));
}

TEST (LfoSampleAndHold, AdvanceMovesExactlyAsNextValueDoes)
{
    // An LFO no slot hears only advances; its phase and its held values must still follow the
    // same sequence, so a slot that starts listening hears what it would have heard.
    LfoFixture heard (1024.0), unheard (1024.0);
    heard.set (8.0f, 1.0f, Lfo::sampleAndHold, false);
    unheard.set (8.0f, 1.0f, Lfo::sampleAndHold, false);

    for (int i = 0; i < 1000; ++i)
    {
        heard.lfo.nextValue();
        unheard.lfo.advance();
        ASSERT_EQ (heard.lfo.phase, unheard.lfo.phase) << i;
        ASSERT_EQ (heard.lfo.sampleHoldValue, unheard.lfo.sampleHoldValue) << i;
    }
    EXPECT_EQ (heard.render (300), unheard.render (300));
}

TEST (LfoShapes, BlocksAndSkipsFollowTheSampleBySampleSequence)
{
    // The voice renders a heard LFO a block at a time and moves an unheard one on by a count;
    // both must leave the same values, phase and held value as sample-by-sample calls.
    for (int shape = 0; shape < Lfo::numShapes; ++shape)
    {
        LfoFixture bySample (1024.0), byBlock (1024.0);
        bySample.set (13.0f, 1.0f, shape, false, 40.0f);
        byBlock.set (13.0f, 1.0f, shape, false, 40.0f);

        const auto expected = bySample.render (700);
        std::vector<float> blocks (700);
        byBlock.lfo.render (blocks.data(), 300);
        byBlock.lfo.render (blocks.data() + 300, 400);
        EXPECT_EQ (blocks, expected) << "shape " << shape;

        bySample.render (333);
        byBlock.lfo.skip (333);
        EXPECT_EQ (byBlock.lfo.phase, bySample.lfo.phase) << "shape " << shape;
        EXPECT_EQ (byBlock.lfo.sampleHoldValue, bySample.lfo.sampleHoldValue) << "shape " << shape;
        EXPECT_EQ (byBlock.render (50), bySample.render (50)) << "shape " << shape;
    }
}
