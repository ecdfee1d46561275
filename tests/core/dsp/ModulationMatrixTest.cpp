#include "core/dsp/ModulationMatrix.h"
#include "core/dsp/ModulationSources.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Distinct source values, bipolar ones negative, so a wrong routing shows.
ModulationSourceValues sampleSources()
{
    ModulationSourceValues v {};
    for (int s = 1; s < numModulationSources; ++s)
        v[(size_t) s] = (s % 2 == 0 ? -0.05f : 0.05f) * (float) s;
    return v;
}

ModulationOutputs run (const ModSlotSnapshots& slots, const ModulationSourceValues& sources)
{
    ModulationOutputs out;
    runModulationMatrix (slots, sources, out);
    return out;
}

ModSlotSnapshots oneSlot (int source, int destination, float amount, int curve = 0, size_t slot = 0)
{
    ModSlotSnapshots s {};
    s[slot] = { source, destination, amount, curve };
    return s;
}
} // namespace

// The destination table, written out: scale per destination in its own unit.
TEST (ModulationMatrix, RoutesEverySourceToEveryDestinationWithScaleAndCurve)
{
    const std::array<float, numModulationDestinations> scales {
        0, 48, 24, 0, 1, 1, 60, 48, 60, 60, 100, 20, 180, 1, 1, 48, 1, 20, 1, 24, 60, 0.45f, 0.45f, 1, 20, 1, 1, 1, 1
    };
    const auto sources = sampleSources();

    for (int source = 1; source < numModulationSources; ++source)
        for (int dest = 1; dest < numModulationDestinations; ++dest)
            for (int curve : { 0, 1 })
                for (float amount : { 0.7f, -0.3f })
                {
                    if (dest == destAmp)
                        continue;
                    SCOPED_TRACE (testing::Message() << "source " << source << " dest " << dest << " curve " << curve << " amount " << amount);
                    const size_t slot = (size_t) (source + dest) % numModSlots;
                    const auto out = run (oneSlot (source, dest, amount, curve, slot), sources);

                    const float x = sources[(size_t) source];
                    const float g = curve == 1 ? std::copysign (x * x, x) : x;
                    for (int d = 0; d < numModulationDestinations; ++d)
                        ASSERT_FLOAT_EQ (out.sums[(size_t) d], d == dest ? scales[(size_t) dest] * amount * g : 0.0f) << "at " << d;
                    EXPECT_EQ (out.ampFactor, 1.0f);
                    for (size_t i = 0; i < numModSlots; ++i)
                        EXPECT_FLOAT_EQ (out.slotOutputs[i], i == slot ? g * amount : 0.0f);
                }
}

TEST (ModulationMatrix, AmpFactorFollowsAmountAndSource)
{
    const struct { float amount; int curve; float source; float factor; } cases[] = {
        { 0.5f, 0, 0.0f, 0.5f },   // default slot: velocity 0 gives half level
        { 0.5f, 0, 1.0f, 1.0f },   // velocity 1 gives full level
        { 0.5f, 0, 0.5f, 0.75f },
        { -0.5f, 0, 0.0f, 1.0f },  // negative amount: full level at source 0
        { -0.5f, 0, 1.0f, 0.5f },
        { 1.0f, 0, 0.0f, 0.0f },
        { 1.0f, 1, 0.5f, 0.25f },  // exp curve squares the source
        { -1.0f, 1, 0.5f, 0.75f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.amount << " curve " << c.curve << " source " << c.source);
        ModulationSourceValues v {};
        v[sourceVelocity] = c.source;
        const auto out = run (oneSlot (sourceVelocity, destAmp, c.amount, c.curve), v);
        EXPECT_FLOAT_EQ (out.ampFactor, c.factor);
        EXPECT_FLOAT_EQ (out.slotOutputs[0], applyModulationCurve (c.source, c.curve) * c.amount);
        for (float s : out.sums)
            EXPECT_EQ (s, 0.0f);
    }

    // Two amp slots multiply.
    ModulationSourceValues v {};
    v[sourceVelocity] = 0.0f;
    v[sourceModWheel] = 0.0f;
    ModSlotSnapshots slots {};
    slots[0] = { sourceVelocity, destAmp, 0.5f, 0 };
    slots[2] = { sourceModWheel, destAmp, 0.5f, 0 };
    EXPECT_FLOAT_EQ (run (slots, v).ampFactor, 0.25f);
}

TEST (ModulationMatrix, InactiveSlotsContributeNothing)
{
    const auto sources = sampleSources();
    const struct { const char* what; ModSlotSnapshot slot; } cases[] = {
        { "amount exactly 0", { sourceKey, destCutoff, 0.0f, 0 } },
        { "source off", { sourceOff, destCutoff, 1.0f, 0 } },
        { "destination off", { sourceKey, destOff, 1.0f, 0 } },
        { "unknown source", { numModulationSources, destCutoff, 1.0f, 0 } },
        { "negative source", { -1, destAmp, 1.0f, 0 } },
        { "unknown destination", { sourceKey, numModulationDestinations, 1.0f, 0 } },
        { "amount 0 on amp", { sourceKey, destAmp, 0.0f, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ModSlotSnapshots slots {};
        slots[1] = c.slot;
        ModulationOutputs out;
        out.sums.fill (5.0f);  // left over from an earlier sample
        out.slotOutputs.fill (5.0f);
        out.ampFactor = 5.0f;
        runModulationMatrix (slots, sources, out);
        for (float s : out.sums)
            EXPECT_EQ (s, 0.0f);
        for (float s : out.slotOutputs)
            EXPECT_EQ (s, 0.0f);
        EXPECT_EQ (out.ampFactor, 1.0f);
    }
}

TEST (ModulationMatrix, SlotsOnOneDestinationAddUp)
{
    ModulationSourceValues v {};
    v[sourceLfo1] = -0.5f;
    ModSlotSnapshots slots {};
    slots[0] = { sourceLfo1, destCutoff, 0.5f, 0 };
    slots[3] = { sourceLfo1, destCutoff, -0.5f, 0 };
    auto out = run (slots, v);
    EXPECT_EQ (out.sum (destCutoff), 0.0f);
    EXPECT_FLOAT_EQ (out.slotOutputs[0], -0.25f);
    EXPECT_FLOAT_EQ (out.slotOutputs[3], 0.25f);

    // "exp" keeps the sign of a bipolar source: -0.5 gives -0.25 x amount.
    slots[3] = { sourceLfo1, destOsc2Phase, 0.8f, 1 };
    out = run (slots, v);
    EXPECT_FLOAT_EQ (out.slotOutputs[3], -0.25f * 0.8f);
    EXPECT_FLOAT_EQ (out.osc2PhaseModulation(), 180.0f * -0.25f * 0.8f);
    EXPECT_FLOAT_EQ (out.sum (destCutoff), 48.0f * -0.25f);

    std::array<std::atomic<float>, numModSlots> live {};
    publishLiveSlotOutputs (out, live);
    for (size_t i = 0; i < numModSlots; ++i)
        EXPECT_EQ (live[i].load(), out.slotOutputs[i]);
}

TEST (ModulationMatrix, SlotChangesWaitForTheNextSnapshot)
{
    std::atomic<float> source { (float) sourceModWheel }, dest { (float) destPitch }, amount { 0.5f };
    std::array<EngineParameters::ModSlot, numModSlots> pointers {};
    pointers[0] = { &source, &dest, &amount, nullptr };

    ModulationSourceValues v {};
    v[sourceModWheel] = 1.0f;
    ModulationMatrix matrix;
    matrix.snapshotSlots (pointers);
    EXPECT_FLOAT_EQ (matrix.process (v).sum (destPitch), 24.0f);

    dest = (float) destCutoff;  // moved while the chunk plays
    EXPECT_FLOAT_EQ (matrix.process (v).sum (destPitch), 24.0f);
    EXPECT_EQ (matrix.outputs.sum (destCutoff), 0.0f);

    matrix.snapshotSlots (pointers);  // next chunk
    matrix.process (v);
    EXPECT_EQ (matrix.outputs.sum (destPitch), 0.0f);
    EXPECT_FLOAT_EQ (matrix.outputs.sum (destCutoff), 24.0f);
}

TEST (ModulationMatrix, SnapshotReadsAndClampsTheSlotParameters)
{
    std::atomic<float> source { 5.9f }, dest { 17.2f }, amount { 1.7f }, curve { 1.0f };
    std::atomic<float> badAmount { std::nanf ("") }, lowAmount { -4.0f }, hugeIndex { 1.0e20f };

    const struct { EngineParameters::ModSlot pointers; ModSlotSnapshot expected; } cases[] = {
        { { &source, &dest, &amount, &curve }, { 5, 17, 1.0f, 1 } },
        { { &source, &dest, &lowAmount, nullptr }, { 5, 17, -1.0f, 0 } },
        { { &source, &dest, &badAmount, &curve }, { 5, 17, 0.0f, 1 } },
        { { nullptr, nullptr, nullptr, nullptr }, { 0, 0, 0.0f, 0 } },
        { { &hugeIndex, &dest, &amount, &curve }, { 0, 17, 1.0f, 1 } },
    };

    std::array<EngineParameters::ModSlot, numModSlots> pointers {};
    ModSlotSnapshots snapshot {};
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE (i);
        pointers[i % numModSlots] = cases[i].pointers;
        snapshotModSlots (pointers, snapshot);
        const auto& s = snapshot[i % numModSlots];
        EXPECT_EQ (s.source, cases[i].expected.source);
        EXPECT_EQ (s.destination, cases[i].expected.destination);
        EXPECT_EQ (s.amount, cases[i].expected.amount);
        EXPECT_EQ (s.curve, cases[i].expected.curve);
    }
}

TEST (ModulationMatrix, LevelGainOfADbSum)
{
    EXPECT_EQ (modulationLevelGain (0.0f), 1.0f);
    EXPECT_EQ (modulationLevelGain (-90.0f), 0.0f);
    EXPECT_EQ (modulationLevelGain (-200.0f), 0.0f);
    EXPECT_EQ (modulationLevelGain (std::nanf ("")), 0.0f);
    EXPECT_NEAR (modulationLevelGain (-89.9f), std::pow (10.0f, -89.9f / 20.0f), 1.0e-9f);
    EXPECT_NEAR (modulationLevelGain (-6.0f), 0.5012f, 1.0e-4f);
    EXPECT_NEAR (modulationLevelGain (24.0f), 15.849f, 1.0e-3f);
}

TEST (ModulationMatrix, PassDoesNotAllocate)
{
    ModSlotSnapshots slots {};
    slots[0] = { sourceVelocity, destAmp, 0.5f, 0 };
    slots[1] = { sourceLfo1, destPitch, 0.2f, 1 };
    slots[2] = { sourceBeatPhase, destOutput, -0.4f, 0 };
    slots[3] = { sourceSmoothRandom, destLfo1Rate, 1.0f, 0 };
    ModulationSourceInputs in;
    ModulationSourceValues values {};
    ModulationOutputs out;
    SmoothRandomSource smooth;
    smooth.prepare (48000.0);
    std::array<std::atomic<float>, numModSlots> live {};

    RealtimeGuard guard;
    for (int i = 0; i < 10000; ++i)
    {
        in.smoothRandom = smooth.next();
        in.beatPhase = (float) i / 10000.0f;
        buildModulationSources (in, values);
        runModulationMatrix (slots, values, out);
        publishLiveSlotOutputs (out, live);
    }
    EXPECT_EQ (guard.allocations(), 0u);
}

TEST (ModulationMatrixSources, SourceValuesFromTheirInputs)
{
    ModulationSourceInputs in;
    in.velocity = 0.11f;
    in.key = 0.22f;
    in.modWheel = 0.33f;
    in.aftertouch = 0.44f;
    in.lfo = -0.8f;
    in.lfoDepth = 0.5f;
    in.osc1DcwEnvelope = 0.55f;
    in.osc2DcwEnvelope = 0.66f;
    in.filterEnvelope = 0.77f;
    in.ampEnvelope = 0.88f;
    in.noteRandom = -0.99f;
    in.smoothRandom = 0.12f;
    in.beatPhase = 0.25f;

    ModulationSourceValues v;
    v.fill (9.0f);
    buildModulationSources (in, v);
    const float expected[] = { 0.0f, 0.11f, 0.22f, 0.33f, 0.44f, -0.4f, 0.55f, 0.66f, 0.77f, 0.88f, -0.99f, 0.12f, 1.0f };
    for (int s = 0; s < numModulationSources; ++s)
        EXPECT_FLOAT_EQ (v[(size_t) s], expected[s]) << modSourceChoices[s];
}

TEST (ModulationMatrixSources, LfoDepthWithModulationIsClamped)
{
    EXPECT_FLOAT_EQ (lfoSourceValue (0.8f, 0.0f, 0.5f), 0.4f);
    EXPECT_EQ (lfoSourceValue (0.8f, 0.2f, -0.5f), 0.0f);
    EXPECT_FLOAT_EQ (lfoSourceValue (-0.8f, 0.9f, 0.5f), -0.8f);
}

TEST (ModulationMatrixSources, SmoothRandomTurnsAtMostEveryPeriodAndRepeats)
{
    const double rate = 48000.0;
    auto render = [rate]
    {
        SmoothRandomSource s;
        s.prepare (rate);
        std::vector<float> out (48000);
        for (auto& v : out)
            v = s.next();
        return out;
    };

    const auto out = render();
    EXPECT_EQ (out, render());

    const int period = (int) (rate * 0.125);
    int lastTurn = -period, turns = 0, lastDirection = 0;
    for (size_t i = 1; i < out.size(); ++i)
    {
        ASSERT_GE (out[i], -1.0f);
        ASSERT_LT (out[i], 1.0f);
        const float d = out[i] - out[i - 1];
        const int direction = d > 0.0f ? 1 : (d < 0.0f ? -1 : 0);
        if (direction != 0 && lastDirection != 0 && direction != lastDirection)
        {
            EXPECT_GE ((int) i - lastTurn, period) << "turned at " << i;
            lastTurn = (int) i;
            ++turns;
        }
        if (direction != 0)
            lastDirection = direction;
    }
    EXPECT_GE (turns, 2);

    NoteRandomSource note;
    note.reset();
    note.noteOn();
    const float first = note.value;
    note.noteOn();
    EXPECT_NE (note.value, first);
    note.reset();
    EXPECT_EQ (note.value, 0.0f);
    note.noteOn();
    EXPECT_EQ (note.value, first);
}
