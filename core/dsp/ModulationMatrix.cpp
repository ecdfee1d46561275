#include "core/dsp/ModulationMatrix.h"

#include <algorithm>
#include <cmath>

namespace
{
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
    if (dB == 0.0f)
        return 1.0f;

    return dB > silentLevelDb ? std::pow (10.0f, dB / 20.0f) : 0.0f;
}

void runModulationMatrix (const ModSlotSnapshots& snapshot, const ModulationSourceValues& sources,
                          ModulationOutputs& out) noexcept
{
    out.sums.fill (0.0f);
    out.ampFactor = 1.0f;

    for (size_t i = 0; i < snapshot.size(); ++i)
    {
        const auto& slot = snapshot[i];
        out.slotOutputs[i] = 0.0f;

        if (! isActiveModSlot (slot))
            continue;

        const float g = applyModulationCurve (sources[(size_t) slot.source], slot.curve);
        const float a = slot.amount;
        out.slotOutputs[i] = g * a;

        if (slot.destination == destAmp)
        {
            out.ampFactor *= ampSlotFactor (g, a);
        }
        else
        {
            out.sums[(size_t) slot.destination] += destinationScales[(size_t) slot.destination] * a * g;
        }
    }
}

void publishLiveSlotOutputs (const ModulationOutputs& out,
                             std::array<std::atomic<float>, numModSlots>& liveSlotOutputs) noexcept
{
    for (size_t i = 0; i < liveSlotOutputs.size(); ++i)
        liveSlotOutputs[i].store (out.slotOutputs[i], std::memory_order_relaxed);
}
