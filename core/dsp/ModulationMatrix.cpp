/*
 * Runs the voice's modulation matrix. The slots are read once per chunk into snapshots. plan()
 * sorts the active slots into three groups (LFO rate and depth; pitch, detune, Reese and drift;
 * the rest) and decides which destination lanes move within the chunk. runSlots() adds each slot's
 * curved, scaled source into its destination's lane, or multiplies it into the amp product.
 * slotSource() returns each source's values, computing the LFO and beat-phase values into the
 * scratch lane. finishChunk() keeps each sum's last sample, so the next chunk's first sample can
 * read its predecessor through sumBefore.
 */
#include "core/dsp/ModulationMatrix.h"

#include <algorithm>
#include <cmath>

namespace orvanth::dsp
{
namespace
{
// Levels at or below this give a gain of exactly 0.
constexpr float silentLevelDb = -90.0f;

// Scale of g x amount per destination, in the order of ModulationDestination.
constexpr std::array<float, numModulationDestinations> destinationScales {
    0.0f,   // off
    48.0f,  // cutoff, semitones
    24.0f,  // drive, dB
    0.0f,   // amp, multiplicative
    1.0f,   // osc1 dcw
    1.0f,   // osc2 dcw
    60.0f,  // sub level, dB
    48.0f,  // pitch, semitones
    60.0f,  // osc1 level, dB
    60.0f,  // osc2 level, dB
    100.0f, // osc2 detune, cents
    20.0f,  // osc2 detune hz, Hz
    180.0f, // osc2 phase, degrees
    1.0f,   // sub dcw
    1.0f,   // resonance
    48.0f,  // filter env amount, semitones
    1.0f,   // drift
    20.0f,  // lfo1 rate, Hz
    1.0f,   // lfo1 depth
    24.0f,  // output, dB
    60.0f,  // noise level, dB
    0.45f,  // osc1 pulse width
    0.45f,  // osc2 pulse width
    1.0f,   // pd morph
    20.0f,  // reese beat, Hz
    1.0f,   // reese spread
    1.0f,   // phase mix
    1.0f,   // phase notch
    1.0f,   // feedback
};

int readIndex (EngineParameters::Value p) noexcept
{
    const float v = EngineParameters::read (p);
    // Truncation of a value far outside int range is undefined; such values mean "off".
    return std::isfinite (v) && std::abs (v) < 1.0e6f ? (int) v : 0;
}
} // namespace

ModSlotSnapshot snapshotModSlot (const EngineParameters::ModSlot& slot) noexcept
{
    const float amount = EngineParameters::read (slot.amount);
    ModSlotSnapshot s;
    s.source = readIndex (slot.source);
    s.destination = readIndex (slot.destination);
    // Out-of-range amounts are clamped: 1.3 becomes 1 and -2 becomes -1. NaN fails both
    // comparisons and becomes 0, which makes the slot inactive.
    s.amount = amount > -1.0f ? std::min (amount, 1.0f) : (amount <= -1.0f ? -1.0f : 0.0f);
    s.curve = readIndex (slot.curve);
    return s;
}

void snapshotModSlots (const std::array<EngineParameters::ModSlot, numModSlots>& slots,
                       ModSlotSnapshots& snapshot) noexcept
{
    for (size_t i = 0; i < slots.size(); ++i)
        snapshot[i] = snapshotModSlot (slots[i]);
}

float modulationDestinationScale (int destination) noexcept
{
    return destination >= 0 && destination < numModulationDestinations ? destinationScales[(size_t) destination]
                                                                        : 0.0f;
}

float modulationLevelGain (float dB) noexcept
{
    // An exact 0 dB returns 1 without calling pow. For comparison, -6 dB gives 10^(-0.3), about
    // 0.501.
    if (dB == 0.0f)
        return 1.0f;

    // The quotient, not decibelsToGain's product: the two round apart for about one level in a
    // hundred and thirty, and each has its renders recorded.
    return dB > silentLevelDb ? std::pow (10.0f, dB / 20.0f) : 0.0f;
}

void ModulationMatrix::prepare (int maxSamples)
{
    // Lanes are at least one sample long. One buffer holds a lane for each destination sum, then
    // the amp factors, then the scratch lane, each `length` floats long.
    const size_t length = (size_t) std::max (maxSamples, 1);
    storage.assign (length * ((size_t) numModulationDestinations + 2), 0.0f);
    float* next = storage.data();
    for (auto& lane : sums)
    {
        lane = ControlLane { next, false, 0 };
        next += length;
    }
    ampFactors = ControlLane { next, false, 0 };
    scratch = ControlLane { next + length, false, 0 };
    // Zeroed so that sumBefore on the first sample of the first chunk reads 0.
    lastSums.fill (0.0f);
    slotOutputs.fill (0.0f);
    liveDestinationsBefore = 0;
    chunkPlan = ModulationPlan {};
    chunkLength = 0;
}

void ModulationMatrix::plan (const ModulationSourceLanes& sources, int numSamples) noexcept
{
    auto& plan = chunkPlan;
    plan = ModulationPlan {};
    chunkLength = numSamples;
    slotOutputs.fill (0.0f);

    // Group 0 feeds the LFO, group 1 the pitch-related sums and group 2 everything else. All slots
    // into one destination share a group, so their terms add in slot order.
    auto groupOf = [] (int destination)
    {
        switch (destination)
        {
            case destLfo1Rate: case destLfo1Depth: return 0;
            case destPitch: case destReeseSpread: case destReeseBeat: case destOsc2Detune: case destOsc2DetuneHz:
            case destDrift: return 1;
            default: return 2;
        }
    };

    constexpr int inactive = -1;
    std::array<int, numModSlots> groups {};
    for (int k = 0; k < numModSlots; ++k)
    {
        const auto& slot = slots[(size_t) k];
        // The inactive marker matches none of the groups 0..2, so such slots never enter the
        // order.
        groups[(size_t) k] = isActiveModSlot (slot) ? groupOf (slot.destination) : inactive;
    }

    std::array<bool, numModulationDestinations> destinationLive {};
    std::uint32_t liveMask = 0;
    for (int group = 0; group < 3; ++group)
    {
        for (int k = 0; k < numModSlots; ++k)
        {
            if (groups[(size_t) k] != group)
                continue;

            const auto& slot = slots[(size_t) k];
            plan.order[(size_t) plan.numActive++] = k;
            plan.scaledAmount[(size_t) k] = modulationDestinationScale (slot.destination) * slot.amount;
            // The first slot into a destination overwrites the lane instead of adding to it, so
            // last chunk's values do not leak in. For example, with slots 2 and 4 both on cutoff,
            // slot 2 writes and slot 4 adds.
            plan.firstIntoDestination[(size_t) k] = ! destinationLive[(size_t) slot.destination];
            destinationLive[(size_t) slot.destination] = true;
            // Amp slots multiply into ampFactors instead of a sum, so they are kept out of the
            // live-sum mask.
            if (slot.destination == destAmp)
                plan.anyAmpSlot = true;
            else
                liveMask |= 1u << slot.destination;

            // Whether a source moves within the chunk, and whether it hangs on a sum it feeds.
            switch (slot.source)
            {
                // Velocity, key and note random hold for the whole note. The wheel and aftertouch
                // move only when their smoothed lanes do. The LFO, beat phase, envelopes and
                // smooth random always count as moving.
                case sourceVelocity: case sourceKey: case sourceNoteRandom: break;
                case sourceModWheel: plan.moving |= sources.modWheel->moving; break;
                case sourceAftertouch: plan.moving |= sources.aftertouch->moving; break;
                case sourceLfo1: plan.lfoHeard = true; plan.moving = true; break;
                case sourceBeatPhase: plan.beatPhaseHeard = true; plan.moving = true; break;
                default: plan.moving = true; break;
            }
            // The chunk runs sample by sample when the LFO or beat phase feeds group 0, or the
            // beat phase feeds group 1. In those cases a source's next value depends on a sum
            // written during the same chunk.
            plan.sampleBySample = plan.sampleBySample
                || (group == 0 && (slot.source == sourceLfo1 || slot.source == sourceBeatPhase))
                || (group == 1 && slot.source == sourceBeatPhase);
        }
        // These ends split the order into the three runs that run() works in turn.
        if (group == 0)
            plan.endOfLfoGroup = plan.numActive;
        else if (group == 1)
            plan.endOfPitchGroup = plan.numActive;
    }

    // Only the matrix writes its sums: those no slot fed last chunk nor feeds now still hold 0
    // as they were left.
    const std::uint32_t touched = liveMask | liveDestinationsBefore;
    for (int d = 0; d < numModulationDestinations; ++d)
    {
        if (((touched >> d) & 1u) == 0)
            continue;
        auto& l = sums[(size_t) d];
        // A fed sum gets per-sample values when anything moves. Otherwise it is held, and runSlots
        // writes its single value at index 0. A sum that was fed last chunk but not now is held at
        // 0.
        if (((liveMask >> d) & 1u) != 0 && plan.moving)
            l.beginMoving();
        else
            l.hold (0.0f);
    }
    // Remembered so the next chunk clears any sum that drops out.
    liveDestinationsBefore = liveMask;
    if (plan.moving)
        ampFactors.beginMoving();
}

const float* ModulationMatrix::slotSource (const ModulationSourceLanes& sources, int source, int from, int to,
                                           bool& still) noexcept
{
    static constexpr float silent = 0.0f;
    still = false;
    // A smoothed lane that is not moving counts as still, so only its first value is read.
    auto fromLane = [&still] (const ControlLane& l) { still = ! l.moving; return l.values; };
    float* values = scratch.values;

    switch (source)
    {
        case sourceVelocity:     still = true; return sources.velocity;
        case sourceKey:          still = true; return sources.key;
        case sourceNoteRandom:   still = true; return sources.noteRandom;
        case sourceModWheel:     return fromLane (*sources.modWheel);
        case sourceAftertouch:   return fromLane (*sources.aftertouch);
        case sourceDcwEnvOsc1:   return sources.osc1DcwEnvelope;
        case sourceDcwEnvOsc2:   return sources.osc2DcwEnvelope;
        case sourceFilterEnv:    return sources.filterEnvelope;
        case sourceAmpEnv:       return sources.ampEnvelope;
        case sourceSmoothRandom: return sources.smoothRandom;
        case sourceLfo1:
        {
            // The LFO's depth hears its sum a sample late, as the LFO hears its rate.
            const float* lfoValues = sources.lfo;
            const float* depths = sources.lfoDepth->spread (chunkLength);
            int i = from;
            // The first sample takes its depth sum from the previous chunk through sumBefore.
            // Later samples read this chunk's previous sample: i = 5 reads depthSums[4].
            if (i == 0 && i < to)
            {
                values[0] = lfoSourceValue (lfoValues[0], depths[0], sumBefore (destLfo1Depth, 0));
                ++i;
            }
            const float* depthSums = sums[(size_t) destLfo1Depth].spread (chunkLength);
            for (; i < to; ++i)
                values[i] = lfoSourceValue (lfoValues[i], depths[i], depthSums[i - 1]);
            return values;
        }
        case sourceBeatPhase:
        {
            const float* phases = sources.beatPhase;
            for (int i = from; i < to; ++i)
                values[i] = beatPhaseSourceValue (phases[i]);
            return values;
        }
        // An unknown source points at a static 0 marked still, so it adds nothing after a single
        // read.
        default:                 still = true; return &silent;
    }
}

void ModulationMatrix::runSlots (const ModulationSourceLanes& sources, int from, int to, int firstActive,
                                 int endActive) noexcept
{
    const auto& plan = chunkPlan;
    float* squares = scratch.values;

    // Slot by slot: each slot's source over the stretch, through its curve, into its sum.
    for (int a = firstActive; a < endActive; ++a)
    {
        const int k = plan.order[(size_t) a];
        const auto& slot = slots[(size_t) k];
        const float amount = slot.amount;
        const bool first = plan.firstIntoDestination[(size_t) k];
        bool still = false;
        const float* source = slotSource (sources, slot.source, from, to, still);
        // A still source is read and curved at index 0 only.
        const int begin = still ? 0 : from;
        const int end = still ? 1 : to;

        const float* g = source;
        if (slot.curve == modCurveExp)
        {
            for (int i = begin; i < end; ++i)
                squares[i] = applyModulationCurve (source[i], modCurveExp);
            g = squares;
        }
        // In sample-by-sample runs this is rewritten every sample, so it ends holding the chunk's
        // last value.
        slotOutputs[(size_t) k] = g[end - 1] * amount;

        if (slot.destination == destAmp)
        {
            float* factors = ampFactors.values;
            if (still)
            {
                // For example, g = 0.5 with amount -0.5 gives 1 - 0.5 + 0.5 x (1 - 0.5) = 0.75.
                // The first amp slot starts the product from 1, and later ones multiply into it.
                const float factor = ampSlotFactor (g[0], amount);
                for (int i = from; i < to; ++i)
                    factors[i] = (first ? 1.0f : factors[i]) * factor;
            }
            else
            {
                for (int i = from; i < to; ++i)
                    factors[i] = (first ? 1.0f : factors[i]) * ampSlotFactor (g[i], amount);
            }
            continue;
        }

        float* out = sums[(size_t) slot.destination].values;
        const float scaled = plan.scaledAmount[(size_t) k];
        if (still)
        {
            const float term = scaled * g[0];
            for (int i = from; i < to; ++i)
                out[i] = (first ? 0.0f : out[i]) + term;
        }
        else if (first)
        {
            for (int i = from; i < to; ++i)
                out[i] = 0.0f + scaled * g[i];
        }
        else
        {
            for (int i = from; i < to; ++i)
                out[i] = out[i] + scaled * g[i];
        }
    }
}

void ModulationMatrix::finishChunk() noexcept
{
    // Each sum's final sample is what sumBefore(d, 0) and lastSum read during the next chunk.
    const int last = chunkLength - 1;
    for (size_t d = 0; d < sums.size(); ++d)
        lastSums[d] = sums[d].at (last);
}

void ModulationMatrix::publishSlotOutputs (std::array<std::atomic<float>, numModSlots>& live) const noexcept
{
    // Each store is atomic on its own; the relaxed order gives no ordering between slots.
    for (size_t i = 0; i < live.size(); ++i)
        live[i].store (slotOutputs[i], std::memory_order_relaxed);
}
} // namespace orvanth::dsp
