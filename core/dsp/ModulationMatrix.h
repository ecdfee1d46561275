#pragma once

#include "core/parameters/ChoiceLists.h"
#include "core/dsp/EngineParameters.h"
#include "core/dsp/ModulationSources.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>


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

/** What one matrix pass produces. */
struct ModulationOutputs
{
    /** Per-destination sums in each destination's unit, indexed by `ModulationDestination`
        (the "off" and "amp" entries stay 0). */
    std::array<float, numModulationDestinations> sums {};
    /** Product of the amp slots' factors (1 with none). */
    float ampFactor = 1.0f;
    /** Each slot's g x amount, 0 for an inactive slot. */
    std::array<float, numModSlots> slotOutputs {};

    float sum (ModulationDestination d) const noexcept { return sums[(size_t) d]; }
    /** Degrees the osc 2 restart phase moves by at the next phase reset. */
    float osc2PhaseModulation() const noexcept { return sums[(size_t) destOsc2Phase]; }
};

/** Runs the four slots over one host sample's source values: per-destination sums, the amp
    factor and the slot outputs. A slot is inactive when its source or destination is off
    or unknown, or its amount is exactly 0. Fixed work, no allocation. */
void runModulationMatrix (const ModSlotSnapshots& snapshot, const ModulationSourceValues& sources,
                          ModulationOutputs& out) noexcept;

/** Stores the slot outputs where the editor polls them (relaxed, each value whole). */
void publishLiveSlotOutputs (const ModulationOutputs& out,
                             std::array<std::atomic<float>, numModSlots>& liveSlotOutputs) noexcept;

/** The matrix as the voice holds it: the slot snapshot taken once per chunk and the
    outputs of the latest pass. */
class ModulationMatrix
{
public:
    /** Takes the slot snapshot from the slots' parameters (every chunk start and prepare). */
    void snapshotSlots (const std::array<EngineParameters::ModSlot, numModSlots>& pointers) noexcept
    {
        snapshotModSlots (pointers, slots);
    }

    /** Runs one host sample's pass over the snapshot; the result stays in `outputs`. */
    const ModulationOutputs& process (const ModulationSourceValues& sources) noexcept
    {
        runModulationMatrix (slots, sources, outputs);
        return outputs;
    }

    ModSlotSnapshots slots {};
    ModulationOutputs outputs {};
};
