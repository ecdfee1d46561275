// The matrix as the voice runs it, a chunk at a time over lanes of sources. The unit tests
// state its rules on short chunks; the randomised one holds it, sample for sample and to the
// bit, to the plain per-sample reference (ModulationMatrixReference.h).
#include "core/dsp/ModulationMatrix.h"
#include "core/dsp/ModulationSources.h"
#include "core/dsp/SameBits.h"
#include "ModulationMatrixReference.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

using namespace orvanth::dsp;

namespace
{
using matrixreference::SourceValues;

// The longest chunk any test runs. Every lane slice is this long, and Matrix prepares for it.
constexpr int maxChunk = 256;

/** The sources of a chunk, each in storage of its own. A smoothed source held still holds NaN
    past its first sample: a read of what was never written shows. */
struct SourceChunk
{
    // Hands out ten slices of storage in turn: three back the control lanes, seven back the
    // per-sample lanes, which is exactly the ten slices the vector holds. The slices never overlap
    // because next() advances each time.
    SourceChunk()
    {
        for (auto* l : { &modWheel, &aftertouch, &lfoDepth })
            *l = ControlLane { next(), false, false };
        for (auto** p : { &lfo, &osc1Dcw, &osc2Dcw, &filterEnv, &ampEnv, &smoothRandom, &beatPhase })
            *p = next();
    }

    // The brace list follows ModulationSourceLanes' member order. Velocity, key and note random
    // are passed by address, so values set after this call are still seen.
    ModulationSourceLanes lanes()
    {
        return { &velocity, &key, &noteRandom, &modWheel, &aftertouch, &lfoDepth, lfo, osc1Dcw, osc2Dcw,
                 filterEnv, ampEnv, smoothRandom, beatPhase };
    }

    // Fills all maxChunk values, not just the chunk's length. Any index the matrix reads past a
    // held lane's first sample then turns a sum into NaN and fails the comparisons.
    static void holdStill (ControlLane& lane, float value)
    {
        std::fill (lane.values, lane.values + maxChunk, std::numeric_limits<float>::quiet_NaN());
        lane.hold (value);
    }

    /** Every source at one value over the chunk, the LFO at full depth; the beat phase's value
        is its sine, so it stands at `phase`. */
    void setStill (const SourceValues& v, float phase)
    {
        velocity = v[sourceVelocity];
        key = v[sourceKey];
        noteRandom = v[sourceNoteRandom];
        holdStill (modWheel, v[sourceModWheel]);
        holdStill (aftertouch, v[sourceAftertouch]);
        // With depth held at 1 and no depth sum, the LFO source equals its lane value, since
        // lfoSourceValue multiplies the value by the clamped depth.
        holdStill (lfoDepth, 1.0f);
        const std::pair<float*, int> perSample[] = { { lfo, sourceLfo1 }, { osc1Dcw, sourceDcwEnvOsc1 },
                                                     { osc2Dcw, sourceDcwEnvOsc2 }, { filterEnv, sourceFilterEnv },
                                                     { ampEnv, sourceAmpEnv }, { smoothRandom, sourceSmoothRandom } };
        for (auto [values, source] : perSample)
            std::fill (values, values + maxChunk, v[(size_t) source]);
        // The lane takes the phase, not v[sourceBeatPhase]. runStill always passes samplePhase,
        // which sampleSources has already turned into its source value, so the two agree.
        std::fill (beatPhase, beatPhase + maxChunk, phase);
    }

    // One value per note for these three; the lanes point at them.
    float velocity = 0.0f, key = 0.0f, noteRandom = 0.0f;
    // Lanes that either hold one value or move per sample through beginMoving.
    ControlLane modWheel, aftertouch, lfoDepth;
    float *lfo = nullptr, *osc1Dcw = nullptr, *osc2Dcw = nullptr, *filterEnv = nullptr, *ampEnv = nullptr,
          *smoothRandom = nullptr, *beatPhase = nullptr;

private:
    // Each call claims the next maxChunk floats; used counts the claimed slices.
    float* next() { return storage.data() + maxChunk * used++; }
    std::vector<float> storage = std::vector<float> (10 * maxChunk, 0.0f);
    int used = 0;
};

/** Stages whose values stand in the source lanes already. */
struct StandingStages
{
    // Do nothing, so the LFO and beat phase lanes keep what the test wrote before run.
    void lfo (int, int) noexcept {}
    void pitch (int, int) noexcept {}
};

// The one beat phase that both sampleSources and runStill use, so their beat phase values agree.
constexpr float samplePhase = 0.6f;

// Distinct source values, bipolar ones negative, so a wrong routing shows.
SourceValues sampleSources()
{
    SourceValues v {};
    // Source s gets 0.05 · s with even indices negated: 1 gives 0.05, 2 gives −0.1, 3 gives 0.15.
    // Source 0 ("off") stays 0.
    for (int s = 1; s < numModulationSources; ++s)
        v[(size_t) s] = (s % 2 == 0 ? -0.05f : 0.05f) * (float) s;
    v[sourceBeatPhase] = beatPhaseSourceValue (samplePhase);
    return v;
}

/** A matrix ready for chunks. */
struct Matrix : ModulationMatrix
{
    // Preparing for maxChunk lets every chunk length the tests use, up to 256, fit.
    Matrix() { prepare (maxChunk); }
};

/** A one-sample chunk of still sources through the block form over the matrix's slots, its
    results in the form the reference gives. */
matrixreference::Outputs runStill (ModulationMatrix& matrix, const SourceValues& sources)
{
    // A fresh chunk per call, but the matrix keeps whatever the chunk before left in it. plan must
    // see the same lanes and length before run.
    SourceChunk chunk;
    chunk.setStill (sources, samplePhase);
    matrix.plan (chunk.lanes(), 1);
    StandingStages stages;
    matrix.run (chunk.lanes(), stages);

    matrixreference::Outputs out;
    // Reads sample 0 of each sum lane and the amp factor, giving the reference's Outputs shape so
    // the tests compare like with like.
    for (int d = 0; d < numModulationDestinations; ++d)
        out.sums[(size_t) d] = matrix.sum (d).at (0);
    out.ampFactor = matrix.ampFactor().at (0);
    out.slotOutputs = matrix.getSlotOutputs();
    return out;
}

matrixreference::Outputs run (ModulationMatrix& matrix, const ModSlotSnapshots& slots, const SourceValues& sources)
{
    // Writes the slots directly, past snapshotSlots' clamping, so out-of-range indices reach the
    // matrix as they stand.
    matrix.slots = slots;
    return runStill (matrix, sources);
}

matrixreference::Outputs run (const ModSlotSnapshots& slots, const SourceValues& sources)
{
    Matrix matrix;
    return run (matrix, slots, sources);
}

ModSlotSnapshots oneSlot (int source, int destination, float amount, int curve = 0, size_t slot = 0)
{
    // The other slots stay zero-initialised, and an amount of 0 leaves them inactive.
    ModSlotSnapshots s {};
    s[slot] = { source, destination, amount, curve };
    return s;
}
} // namespace

// The destination table, written out: scale per destination in its own unit.
TEST (ModulationMatrix, RoutesEverySourceToEveryDestinationWithScaleAndCurve)
{
    // Indexed by destination. Entries of 0 mark destinations that add no scaled sum.
    const std::array<float, numModulationDestinations> scales {
        0, 48, 24, 0, 1, 1, 60, 48, 60, 60, 100, 20, 180, 1, 1, 48, 1, 20, 1, 24, 60, 0.45f, 0.45f, 1, 20, 1, 1, 1, 1
    };
    const auto sources = sampleSources();

    // Loops start at 1 to skip "off". The amp destination is left out because it feeds the amp
    // factor, not a sum.
    for (int source = 1; source < numModulationSources; ++source)
        for (int dest = 1; dest < numModulationDestinations; ++dest)
            for (int curve : { 0, 1 })
                for (float amount : { 0.7f, -0.3f })
                {
                    if (dest == destAmp)
                        continue;
                    SCOPED_TRACE (testing::Message() << "source " << source << " dest " << dest << " curve " << curve << " amount " << amount);
                    // Spreads the single active slot over every slot position as source and
                    // destination change.
                    const size_t slot = (size_t) (source + dest) % numModSlots;
                    const auto out = run (oneSlot (source, dest, amount, curve, slot), sources);

                    const float x = sources[(size_t) source];
                    // Curve 1 squares the magnitude and keeps the sign: −0.1 gives −0.01.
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
    // The rows fit 1 − a · (1 − g) for positive amounts and 1 + a · g for negative ones. For
    // example, a = 0.5 and g = 0.5 give 0.75, and a = −1 with the exp curve on 0.5 (g = 0.25)
    // gives 0.75.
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
        SourceValues v {};
        v[sourceVelocity] = c.source;
        const auto out = run (oneSlot (sourceVelocity, destAmp, c.amount, c.curve), v);
        EXPECT_FLOAT_EQ (out.ampFactor, c.factor);
        EXPECT_FLOAT_EQ (out.slotOutputs[0], applyModulationCurve (c.source, c.curve) * c.amount);
        // An amp slot touches only the factor; every sum stays 0.
        for (float s : out.sums)
            EXPECT_EQ (s, 0.0f);
    }

    // Two amp slots multiply.
    SourceValues v {};
    v[sourceVelocity] = 0.0f;
    v[sourceModWheel] = 0.0f;
    // Each slot gives 0.5 at source 0, and the product is 0.25. Slot 1 between them is zero and
    // adds nothing.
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
        // A first chunk runs three active slots, so a sum, slot output or amp lane that an
        // inactive slot fails to clear would still show key, amp or drive values.
        Matrix matrix;
        ModSlotSnapshots earlier {};   // what the chunk before left in the lanes
        earlier[0] = { sourceKey, destCutoff, 1.0f, 0 };
        earlier[1] = { sourceKey, destAmp, 1.0f, 0 };
        earlier[3] = { sourceFilterEnv, destDrive, 1.0f, 0 };
        run (matrix, earlier, sources);

        ModSlotSnapshots slots {};
        slots[1] = c.slot;
        const auto out = run (matrix, slots, sources);
        for (float s : out.sums)
            EXPECT_EQ (s, 0.0f);
        for (float s : out.slotOutputs)
            EXPECT_EQ (s, 0.0f);
        EXPECT_EQ (out.ampFactor, 1.0f);
    }
}

TEST (ModulationMatrix, SlotsOnOneDestinationAddUp)
{
    SourceValues v {};
    v[sourceLfo1] = -0.5f;
    ModSlotSnapshots slots {};
    slots[0] = { sourceLfo1, destCutoff, 0.5f, 0 };
    slots[3] = { sourceLfo1, destCutoff, -0.5f, 0 };
    Matrix matrix;
    auto out = run (matrix, slots, v);
    // 0.5 · −0.5 + (−0.5) · −0.5 cancels to exactly 0, so EXPECT_EQ can demand it.
    EXPECT_EQ (out.sums[destCutoff], 0.0f);
    EXPECT_FLOAT_EQ (out.slotOutputs[0], -0.25f);
    EXPECT_FLOAT_EQ (out.slotOutputs[3], 0.25f);

    // "exp" keeps the sign of a bipolar source: -0.5 gives -0.25 x amount.
    slots[3] = { sourceLfo1, destOsc2Phase, 0.8f, 1 };
    out = run (matrix, slots, v);
    EXPECT_FLOAT_EQ (out.slotOutputs[3], -0.25f * 0.8f);
    EXPECT_FLOAT_EQ (out.sums[destOsc2Phase], 180.0f * -0.25f * 0.8f);
    EXPECT_FLOAT_EQ (matrix.lastSum (destOsc2Phase), 180.0f * -0.25f * 0.8f);   // what the next phase reset reads
    // With slot 3 moved away, only slot 0 remains on cutoff: 48 · 0.5 · −0.5 = −12.
    EXPECT_FLOAT_EQ (out.sums[destCutoff], 48.0f * -0.25f);

    std::array<std::atomic<float>, numModSlots> live {};
    // Copies each slot's output into its atomic unchanged, so exact equality holds.
    matrix.publishSlotOutputs (live);
    for (size_t i = 0; i < numModSlots; ++i)
        EXPECT_EQ (live[i].load(), out.slotOutputs[i]);
}

TEST (ModulationMatrix, SlotChangesWaitForTheNextSnapshot)
{
    std::atomic<float> source { (float) sourceModWheel }, dest { (float) destPitch }, amount { 0.5f };
    std::array<EngineParameters::ModSlot, numModSlots> pointers {};
    // A null curve pointer reads as curve 0, as the snapshot test below shows.
    pointers[0] = { &source, &dest, &amount, nullptr };

    SourceValues v {};
    v[sourceModWheel] = 1.0f;
    Matrix matrix;
    matrix.snapshotSlots (pointers);
    // 24 is a pitch scale of 48 times amount 0.5 times wheel 1.
    EXPECT_FLOAT_EQ (runStill (matrix, v).sums[destPitch], 24.0f);

    // runStill never reads the parameters again, so only the next snapshotSlots sees this change.
    dest = (float) destCutoff;  // moved while the chunk plays
    const auto same = runStill (matrix, v);
    EXPECT_FLOAT_EQ (same.sums[destPitch], 24.0f);
    EXPECT_EQ (same.sums[destCutoff], 0.0f);

    matrix.snapshotSlots (pointers);  // next chunk
    const auto moved = runStill (matrix, v);
    EXPECT_EQ (moved.sums[destPitch], 0.0f);
    // Cutoff's scale is also 48, so the moved slot gives the same 24.
    EXPECT_FLOAT_EQ (moved.sums[destCutoff], 24.0f);
}

TEST (ModulationMatrix, SnapshotReadsAndClampsTheSlotParameters)
{
    std::atomic<float> source { 5.9f }, dest { 17.2f }, amount { 1.7f }, curve { 1.0f };
    std::atomic<float> badAmount { std::nanf ("") }, lowAmount { -4.0f }, hugeIndex { 1.0e20f };

    // Indices truncate (5.9 gives 5, 17.2 gives 17). The amount clamps to −1..1, and a NaN amount
    // becomes 0. Null pointers read as 0, and an index of 1e20 falls back to 0.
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
        // Each case takes slot i mod numModSlots. The whole array is snapshotted again, but only
        // that slot is checked.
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
    // 10^(dB / 20). At −90 dB and below, and for NaN, the gain is 0, while −89.9 dB still follows
    // the formula.
    EXPECT_EQ (modulationLevelGain (0.0f), 1.0f);
    EXPECT_EQ (modulationLevelGain (-90.0f), 0.0f);
    EXPECT_EQ (modulationLevelGain (-200.0f), 0.0f);
    EXPECT_EQ (modulationLevelGain (std::nanf ("")), 0.0f);
    EXPECT_NEAR (modulationLevelGain (-89.9f), std::pow (10.0f, -89.9f / 20.0f), 1.0e-9f);
    EXPECT_NEAR (modulationLevelGain (-6.0f), 0.5012f, 1.0e-4f);
    EXPECT_NEAR (modulationLevelGain (24.0f), 15.849f, 1.0e-3f);
}

TEST (ModulationMatrix, ChunksDoNotAllocate)
{
    Matrix matrix;
    matrix.slots[0] = { sourceVelocity, destAmp, 0.5f, 0 };
    matrix.slots[1] = { sourceLfo1, destPitch, 0.2f, 1 };
    matrix.slots[2] = { sourceBeatPhase, destOutput, -0.4f, 0 };
    matrix.slots[3] = { sourceSmoothRandom, destLfo1Rate, 1.0f, 0 };
    SourceChunk chunk;
    SourceChunk::holdStill (chunk.lfoDepth, 0.7f);
    SmoothRandomSource smooth;
    // Setup that may allocate (prepare, the chunk's vector) happens before the guard starts
    // counting.
    smooth.prepare (48000.0);
    std::array<std::atomic<float>, numModSlots> live {};

    struct Stages
    {
        SourceChunk& chunk;
        float lfoPhase = 0.0f, beatPhase = 0.0f;
        void lfo (int from, int to) noexcept
        {
            // A sine over a phase that steps 0.01 per sample, written only for the range run asks
            // for.
            for (int i = from; i < to; ++i, lfoPhase += 0.01f)
                chunk.lfo[i] = std::sin (lfoPhase);
        }
        void pitch (int from, int to) noexcept
        {
            // Writes the phase for the next sample inside the chunk. The phase after the last
            // sample waits in beatPhase and becomes lane 0 of the next chunk.
            for (int i = from; i < to - 1; ++i)
                chunk.beatPhase[i + 1] = beatPhase = std::fmod (beatPhase + 0.02f, 1.0f);
        }
    } stages { chunk };

    RealtimeGuard guard;
    for (int c = 0; c < 200; ++c)
    {
        // Lengths cycle through 1..64 over the 200 chunks, so plans of many sizes run under the
        // guard.
        const int n = 1 + c % 64;
        smooth.render (chunk.smoothRandom, n);
        chunk.beatPhase[0] = stages.beatPhase;
        matrix.plan (chunk.lanes(), n);
        matrix.run (chunk.lanes(), stages);
        matrix.publishSlotOutputs (live);
    }
    EXPECT_EQ (guard.allocations(), 0u);
}

TEST (ModulationMatrixSources, SourceValuesFromTheirInputs)
{
    SourceChunk chunk;
    chunk.velocity = 0.11f;
    chunk.key = 0.22f;
    SourceChunk::holdStill (chunk.modWheel, 0.33f);
    SourceChunk::holdStill (chunk.aftertouch, 0.44f);
    SourceChunk::holdStill (chunk.lfoDepth, 0.5f);
    const std::pair<float*, float> perSample[] = { { chunk.lfo, -0.8f }, { chunk.osc1Dcw, 0.55f }, { chunk.osc2Dcw, 0.66f },
                                                   { chunk.filterEnv, 0.77f }, { chunk.ampEnv, 0.88f },
                                                   { chunk.smoothRandom, 0.12f }, { chunk.beatPhase, 0.25f } };
    for (auto [values, value] : perSample)
        std::fill (values, values + maxChunk, value);
    chunk.noteRandom = -0.99f;

    // In source order. LFO −0.8 at depth 0.5 gives −0.4, and beat phase 0.25 gives its sine, 1.
    const float expected[] = { 0.0f, 0.11f, 0.22f, 0.33f, 0.44f, -0.4f, 0.55f, 0.66f, 0.77f, 0.88f, -0.99f, 0.12f, 1.0f };
    for (int s = 0; s < numModulationSources; ++s)
    {
        Matrix matrix;
        // Amount 1 with curve 0 makes the slot output equal the source value.
        matrix.slots[0] = { s, destCutoff, 1.0f, 0 };
        matrix.plan (chunk.lanes(), 4);
        StandingStages stages;
        matrix.run (chunk.lanes(), stages);
        EXPECT_FLOAT_EQ (matrix.getSlotOutputs()[0], expected[s]) << modSourceChoices[s];
    }
}

// The block form against the reference, sample by sample and to the bit: random slots (every
// source, destination and curve, unknown indices, amounts at and between their ends, and slots
// whose sum feeds the LFO or the pitch that their own source hangs on), random chunk lengths
// with slots changing between chunks, smoothed sources that move or hold still, and stand-ins
// for the LFO and the pitch that hear the sums as the voice's do: the LFO its rate a sample
// late, the beat phase the pitch sums of the sample before.
TEST (ModulationMatrix, BlockFormMatchesTheSampleBySampleReferenceToTheBit)
{
    // A fixed seed makes every run see the same trials.
    std::mt19937 random (0x0CAFE);
    auto uniform = [&random] (float low, float high) { return std::uniform_real_distribution<float> (low, high) (random); };
    auto pick = [&random] (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); };

    const int feedingSources[] = { sourceLfo1, sourceBeatPhase };
    const int fedDestinations[] = { destLfo1Rate, destLfo1Depth, destPitch, destReeseBeat, destReeseSpread,
                                    destOsc2Detune, destOsc2DetuneHz, destDrift };
    const int chunkLengths[] = { 1, 2, 3, 17, 64, maxChunk };

    auto randomSlot = [&]() -> ModSlotSnapshot
    {
        const float amounts[] = { uniform (-1.0f, 1.0f), 1.0f, -1.0f, 0.0f, 1.0e-3f };
        // pick covers one index past each end (−1 and the count), and curve 2, so unknown values
        // reach the matrix. The amounts include both ends, 0 (inactive) and a tiny 1e-3.
        ModSlotSnapshot slot { pick (-1, numModulationSources), pick (-1, numModulationDestinations),
                               amounts[pick (0, 4)], pick (0, 2) };
        // One slot in three is made a feeding one.
        if (pick (0, 2) == 0)
        {
            slot.source = feedingSources[pick (0, 1)];
            slot.destination = fedDestinations[pick (0, 7)];
        }
        // One in four draws a fresh amount, so few slots stay at 0.
        if (pick (0, 3) == 0)
            slot.amount = uniform (-1.0f, 1.0f);   // rarely left inactive
        return slot;
    };

    // The LFO and the pitch stand-ins: a sine that moves on by its rate sum, and a phase that
    // moves on by the pitch and beat sums.
    auto lfoStep = [] (float& phase, float rateSum)
    {
        // The value is taken before the step, so a rate sum changes the sine only from the next
        // sample on.
        const float value = std::sin (6.2831853f * phase);
        phase += 0.01f + 0.002f * rateSum;
        phase -= std::floor (phase);
        return value;
    };
    auto beatStep = [] (float& phase, float pitchSum, float beatSum)
    {
        phase += 0.003f + 0.0005f * (pitchSum + beatSum);
        phase -= std::floor (phase);
    };

    for (int trial = 0; trial < 3000; ++trial)
    {
        SCOPED_TRACE (testing::Message() << "trial " << trial);
        Matrix matrix;
        SourceChunk chunk;
        chunk.velocity = uniform (0.0f, 1.0f);
        chunk.key = uniform (0.0f, 1.0f);
        chunk.noteRandom = uniform (-1.0f, 1.0f);
        for (auto& slot : matrix.slots)
            slot = randomSlot();

        // Both forms' LFO and beat phases, and the reference's sums of the sample before.
        float lfoPhase = 0.1f, beatPhase = 0.2f, referenceLfoPhase = lfoPhase, referenceBeatPhase = beatPhase;
        // The reference's previous sample. It starts with zero sums, which is what the first
        // sample's depth modulation and LFO rate read.
        matrixreference::Outputs before;

        struct Stages
        {
            ModulationMatrix& matrix;
            SourceChunk& chunk;
            decltype (lfoStep)& lfoStepOf;
            decltype (beatStep)& beatStepOf;
            float& lfoPhase;
            float& beatPhase;
            int length = 0;
            void lfo (int from, int to) noexcept
            {
                for (int i = from; i < to; ++i)
                    chunk.lfo[i] = lfoStepOf (lfoPhase, matrix.sumBefore (destLfo1Rate, i));
            }
            void pitch (int from, int to) noexcept
            {
                for (int i = from; i < to; ++i)
                {
                    // Steps with sample i's pitch and beat sums. Only samples inside the chunk get
                    // the next phase written into the lane.
                    beatStepOf (beatPhase, matrix.sum (destPitch).at (i), matrix.sum (destReeseBeat).at (i));
                    if (i + 1 < length)
                        chunk.beatPhase[i + 1] = beatPhase;
                }
            }
        } stages { matrix, chunk, lfoStep, beatStep, lfoPhase, beatPhase };

        // Four chunks per trial; the matrix carries its state between them.
        for (int c = 0; c < 4; ++c)
        {
            const int n = chunkLengths[pick (0, 5)];
            SCOPED_TRACE (testing::Message() << "chunk " << c << " of " << n << " samples, slots "
                          << matrix.slots[0].source << ">" << matrix.slots[0].destination << " "
                          << matrix.slots[1].source << ">" << matrix.slots[1].destination << " "
                          << matrix.slots[2].source << ">" << matrix.slots[2].destination << " "
                          << matrix.slots[3].source << ">" << matrix.slots[3].destination);
            for (auto* lane : { &chunk.modWheel, &chunk.aftertouch, &chunk.lfoDepth })
            {
                // Each control lane either holds one value or moves with n fresh ones.
                if (pick (0, 1) == 0)
                {
                    SourceChunk::holdStill (*lane, uniform (0.0f, 1.0f));
                    continue;
                }
                float* v = lane->beginMoving();
                for (int i = 0; i < n; ++i)
                    v[i] = uniform (0.0f, 1.0f);
            }
            for (float* lane : { chunk.osc1Dcw, chunk.osc2Dcw, chunk.filterEnv, chunk.ampEnv, chunk.smoothRandom })
                for (int i = 0; i < n; ++i)
                    lane[i] = uniform (-1.0f, 1.0f);

            // The block form.
            stages.length = n;
            // The phase left by the last chunk's final step.
            chunk.beatPhase[0] = beatPhase;
            matrix.plan (chunk.lanes(), n);
            matrix.run (chunk.lanes(), stages);
            if (! matrix.getPlan().beatPhaseHeard)
                stages.pitch (0, n);

            // The reference, sample by sample, against it.
            for (int i = 0; i < n; ++i)
            {
                matrixreference::SourceInputs in;
                in.velocity = chunk.velocity;
                in.key = chunk.key;
                in.noteRandom = chunk.noteRandom;
                in.modWheel = chunk.modWheel.at (i);
                in.aftertouch = chunk.aftertouch.at (i);
                in.lfoDepth = chunk.lfoDepth.at (i);
                // The previous sample's depth and rate sums, the same one-sample lag the block
                // form's stages keep.
                in.lfoDepthModulation = before.sums[destLfo1Depth];
                in.lfo = lfoStep (referenceLfoPhase, before.sums[destLfo1Rate]);
                in.osc1DcwEnvelope = chunk.osc1Dcw[i];
                in.osc2DcwEnvelope = chunk.osc2Dcw[i];
                in.filterEnvelope = chunk.filterEnv[i];
                in.ampEnvelope = chunk.ampEnv[i];
                in.smoothRandom = chunk.smoothRandom[i];
                in.beatPhase = referenceBeatPhase;
                const auto expected = matrixreference::run (matrix.slots, matrixreference::buildSources (in));
                // Stepped after this sample's sums are known, as stages.pitch does.
                beatStep (referenceBeatPhase, expected.sums[destPitch], expected.sums[destReeseBeat]);

                for (int d = 0; d < numModulationDestinations; ++d)
                    ASSERT_TRUE (sameBits (matrix.sum (d).at (i), expected.sums[(size_t) d]))
                        << "destination " << d << " sample " << i << ": " << matrix.sum (d).at (i) << " against "
                        << expected.sums[(size_t) d];
                ASSERT_TRUE (sameBits (matrix.ampFactor().at (i), expected.ampFactor)) << "amp factor, sample " << i;
                before = expected;
            }
            // After a chunk, the slot outputs and last sums must equal the chunk's final sample.
            for (size_t k = 0; k < numModSlots; ++k)
                ASSERT_TRUE (sameBits (matrix.getSlotOutputs()[k], before.slotOutputs[k])) << "slot output " << k;
            for (int d = 0; d < numModulationDestinations; ++d)
                ASSERT_TRUE (sameBits (matrix.lastSum (d), before.sums[(size_t) d])) << "last sum " << d;
            ASSERT_TRUE (sameBits (lfoPhase, referenceLfoPhase));
            ASSERT_TRUE (sameBits (beatPhase, referenceBeatPhase));

            // One chunk in three replaces one random slot, so plans change between chunks.
            if (pick (0, 2) == 0)
                matrix.slots[(size_t) pick (0, numModSlots - 1)] = randomSlot();
        }
    }
}

TEST (ModulationMatrixSources, LfoDepthWithModulationIsClamped)
{
    // The value times depth plus modulation clamped to 0..1: 0.8 · 0.5 = 0.4. A depth of 0.2 − 0.5
    // clamps to 0, and 0.9 + 0.5 clamps to 1, giving −0.8.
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

    // 0.125 s at 48 kHz is 6000 samples between turns.
    const int period = (int) (rate * 0.125);
    // lastTurn starts one period back, so the first turn always passes the spacing check.
    int lastTurn = -period, turns = 0, lastDirection = 0;
    for (size_t i = 1; i < out.size(); ++i)
    {
        ASSERT_GE (out[i], -1.0f);
        ASSERT_LT (out[i], 1.0f);
        const float d = out[i] - out[i - 1];
        const int direction = d > 0.0f ? 1 : (d < 0.0f ? -1 : 0);
        // A turn counts only between two nonzero steps of opposite sign; flat steps keep the last
        // direction.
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
    // reset sets the value to 0 and restarts the draws, so the next noteOn repeats the first
    // value.
    note.reset();
    EXPECT_EQ (note.value, 0.0f);
    note.noteOn();
    EXPECT_EQ (note.value, first);
}
