#pragma once

#include "core/parameters/ChoiceLists.h"
#include "core/dsp/ControlLane.h"
#include "core/dsp/EngineParameters.h"
#include "core/dsp/ModulationSources.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

namespace orvanth::dsp
{

/** One matrix slot as read at a chunk start. */
struct ModSlotSnapshot
{
    std::int32_t source = sourceOff;
    std::int32_t destination = destOff;
    float amount = 0.0f;        ///< -1..1
    std::int32_t curve = 0;     ///< 0 lin, 1 exp
};

/** The four slots, slot 1 first. */
using ModSlotSnapshots = std::array<ModSlotSnapshot, numModSlots>;

/** Curve index of the signed square ("exp"). */
constexpr int modCurveExp = 1;

/** Reads one slot's parameters: indices truncated, amount clamped to -1..1 (NaN to 0);
    a missing parameter reads 0. */
ModSlotSnapshot snapshotModSlot (const EngineParameters::ModSlot& slot) noexcept;

/** Reads all four slots into `snapshot` (once per chunk). */
void snapshotModSlots (const std::array<EngineParameters::ModSlot, numModSlots>& slots,
                       ModSlotSnapshots& snapshot) noexcept;

/** The factor applied to g x amount for a destination, in the destination's own unit
    (semitones, dB, Hz, cents, degrees or plain); 0 for "off", "amp" and unknown indices. */
float modulationDestinationScale (int destination) noexcept;

/** A source value through a curve: as is for "lin", sign(g) x g^2 for "exp". */
inline float applyModulationCurve (float g, int curve) noexcept
{
    return curve == modCurveExp ? g * std::abs (g) : g;
}

/** The factor an amp slot applies for a source value g through its curve and its amount a. */
inline float ampSlotFactor (float g, float a) noexcept
{
    const float depth = std::abs (a);
    return 1.0f - depth + depth * (a >= 0.0f ? g : 1.0f - g);
}

/** True when a slot acts: known source and destination, and an amount other than 0. */
inline bool isActiveModSlot (const ModSlotSnapshot& slot) noexcept
{
    return slot.source > sourceOff && slot.source < numModulationSources
        && slot.destination > destOff && slot.destination < numModulationDestinations
        && slot.amount != 0.0f;
}

/** The gain of a dB level modulation: 1 for exactly 0, 0 at or below -90 dB, else 10^(dB/20). */
float modulationLevelGain (float dB) noexcept;

/** The sources of one chunk as the matrix reads them, indexed like `ModulationSource`: a
    value that holds for the chunk, a smoothed lane that moves or holds still, or one value
    per sample. The LFO's and the beat phase's values are written while the matrix runs (see
    `ModulationMatrix::run`). */
struct ModulationSourceLanes
{
    const float* velocity = nullptr;          ///< note-on velocity 0..1, one value
    const float* key = nullptr;               ///< target note / 127, one value
    const float* noteRandom = nullptr;        ///< -1..1, one value
    const ControlLane* modWheel = nullptr;    ///< smoothed mod wheel 0..1
    const ControlLane* aftertouch = nullptr;  ///< smoothed channel pressure 0..1
    const ControlLane* lfoDepth = nullptr;    ///< smoothed LFO depth
    const float* lfo = nullptr;               ///< LFO value -1..1 before its depth, per sample
    const float* osc1DcwEnvelope = nullptr;   ///< per sample
    const float* osc2DcwEnvelope = nullptr;   ///< per sample
    const float* filterEnvelope = nullptr;    ///< per sample
    const float* ampEnvelope = nullptr;       ///< per sample
    const float* smoothRandom = nullptr;      ///< -1..1, per sample
    const float* beatPhase = nullptr;         ///< 0..1, per sample
};

/** The active slots of a chunk, grouped by what their sums feed: first those into the LFO's
    rate and depth, then those into the pitch, then the rest, each group in slot order. Every
    destination's slots fall in one group, so each sum adds its terms in slot order. */
struct ModulationPlan
{
    std::array<int, numModSlots> order {};
    std::array<float, numModSlots> scaledAmount {};        ///< destination scale x amount
    std::array<bool, numModSlots> firstIntoDestination {};
    int numActive = 0, endOfLfoGroup = 0, endOfPitchGroup = 0;
    bool anyAmpSlot = false;
    /** Some active slot's source moves within the chunk: the sums take a value per sample. */
    bool moving = false;
    /** A slot hears the LFO or the beat phase: their stages write their values for it. */
    bool lfoHeard = false, beatPhaseHeard = false;
    /** A source hangs on a sum its own sample feeds (the LFO on its rate, the beat phase on
        its pitch): the chunk is worked sample by sample. */
    bool sampleBySample = false;
};

/** The modulation matrix of the voice: the slot snapshot taken once per chunk, and the
    chunk's sums worked slot by slot over lanes of sources.

    Each sample's result is that of adding, for every active slot in slot order, the slot's
    source value through its curve times its amount, scaled to its destination's unit, into
    its destination's sum (and the amp slots' factors into one product). A chunk is worked
    once per still value and per slot otherwise, in an order that has each input ready
    before it is read: the slots feeding the LFO's rate and depth, the LFO, those feeding
    the pitch, the pitch (while a slot hears the beat phase), then the rest. The LFO hears
    its rate and depth sums a sample late. A matrix that feeds on itself is worked sample by
    sample. Nothing here allocates after `prepare`. */
class ModulationMatrix
{
public:
    /** Sizes the lanes for chunks of up to maxSamples; every sum starts at 0. */
    void prepare (int maxSamples);

    /** Takes the slot snapshot from the slots' parameters (every chunk start and prepare). */
    void snapshotSlots (const std::array<EngineParameters::ModSlot, numModSlots>& pointers) noexcept
    {
        snapshotModSlots (pointers, slots);
    }

    /** Plans a chunk of numSamples (at most the prepared length) over `sources`: the slot
        order, and which sums move. Call before `run`, with the source lanes' `moving` set. */
    void plan (const ModulationSourceLanes& sources, int numSamples) noexcept;

    /** The plan of the chunk. */
    const ModulationPlan& getPlan() const noexcept { return chunkPlan; }

    /** Works the planned chunk, calling the stages whose sources hang on its sums as their
        inputs become ready. `stages.lfo (from, to)` runs the LFO over samples [from, to),
        hearing its rate sum through `sumBefore`, and writes its values into `sources.lfo`
        while the plan says it is heard. `stages.pitch (from, to)`, called only while the beat
        phase is heard, runs the pitch over samples [from, to) and writes the beat phase of the
        samples after them into `sources.beatPhase`; the phase of the chunk's first sample must
        stand there before `run`. */
    template <typename Stages>
    void run (const ModulationSourceLanes& sources, Stages& stages) noexcept;

    /** A destination's sums over the chunk, in its own unit (0 while no slot feeds it). */
    ControlLane& sum (int destination) noexcept { return sums[(size_t) destination]; }
    const ControlLane& sum (int destination) const noexcept { return sums[(size_t) destination]; }

    /** The product of the amp slots' factors over the chunk (1 with none). */
    ControlLane& ampFactor() noexcept { return ampFactors; }
    const ControlLane& ampFactor() const noexcept { return ampFactors; }

    /** A destination's sum on the sample before sample i of the chunk (for i = 0, the last
        sample of the chunk before). */
    float sumBefore (int destination, int i) const noexcept
    {
        return i == 0 ? lastSums[(size_t) destination] : sums[(size_t) destination].at (i - 1);
    }

    /** A destination's sum on the last sample rendered. */
    float lastSum (int destination) const noexcept { return lastSums[(size_t) destination]; }

    /** Each slot's g x amount on the chunk's last sample, 0 for an inactive slot. */
    const std::array<float, numModSlots>& getSlotOutputs() const noexcept { return slotOutputs; }

    /** Stores the slot outputs where the editor polls them (relaxed, each value whole). */
    void publishSlotOutputs (std::array<std::atomic<float>, numModSlots>& live) const noexcept;

    ModSlotSnapshots slots {};

private:
    void runSlots (const ModulationSourceLanes& sources, int from, int to, int firstActive, int endActive) noexcept;
    const float* slotSource (const ModulationSourceLanes& sources, int source, int from, int to, bool& still) noexcept;
    void finishChunk() noexcept;

    ModulationPlan chunkPlan;
    int chunkLength = 0;
    std::array<ControlLane, numModulationDestinations> sums;
    ControlLane ampFactors, scratch;
    std::vector<float> storage;
    std::array<float, numModulationDestinations> lastSums {};
    std::array<float, numModSlots> slotOutputs {};
    /** The destinations some slot fed in the last chunk, one bit each. */
    std::uint32_t liveDestinationsBefore = 0;
    static_assert (numModulationDestinations < 32);
};

template <typename Stages>
void ModulationMatrix::run (const ModulationSourceLanes& sources, Stages& stages) noexcept
{
    const auto& plan = chunkPlan;
    const int n = chunkLength;

    if (! plan.anyAmpSlot)
        std::fill (ampFactors.values, ampFactors.values + (plan.moving ? n : 1), 1.0f);

    if (! plan.moving)
    {
        // Sources that hold still for the chunk: one pass gives every sample's sums.
        runSlots (sources, 0, 1, 0, plan.numActive);
        ampFactors.hold (ampFactors.values[0]);
        stages.lfo (0, n);
    }
    else if (plan.sampleBySample)
    {
        // A source hangs on its own sums: every part takes one sample at a time, the pitch too
        // while the beat phase is heard (it moves the phase the next sample's source reads).
        for (int i = 0; i < n; ++i)
        {
            stages.lfo (i, i + 1);
            runSlots (sources, i, i + 1, 0, plan.numActive);
            if (plan.beatPhaseHeard)
                stages.pitch (i, i + 1);
        }
    }
    else
    {
        // Each part runs over the whole chunk, in the order that has its inputs ready: the LFO
        // hears its rate and depth sums a sample late, the beat phase follows the pitch.
        runSlots (sources, 0, n, 0, plan.endOfLfoGroup);
        stages.lfo (0, n);
        runSlots (sources, 0, n, plan.endOfLfoGroup, plan.endOfPitchGroup);
        if (plan.beatPhaseHeard)
            stages.pitch (0, n);
        runSlots (sources, 0, n, plan.endOfPitchGroup, plan.numActive);
    }

    finishChunk();
}
} // namespace orvanth::dsp
