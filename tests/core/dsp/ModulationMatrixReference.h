// The modulation matrix worked one host sample at a time: the reference that the voice's block
// form (ModulationMatrix) must match to the bit. It states the matrix's rules as plainly as
// they go; only tests use it.
#pragma once

#include "core/dsp/ModulationMatrix.h"
#include "core/dsp/ModulationSources.h"

#include <array>

namespace orvanth::dsp::matrixreference
{
/** The values of the thirteen sources for one host sample, indexed by `ModulationSource`
    ("off" is always 0). */
using SourceValues = std::array<float, numModulationSources>;

/** What the voice knows at one host sample. */
struct SourceInputs
{
    float velocity = 0.0f;
    float key = 0.0f;
    float modWheel = 0.0f;
    float aftertouch = 0.0f;
    float lfo = 0.0f;                  ///< the LFO's value before its depth
    float lfoDepth = 0.0f;
    float lfoDepthModulation = 0.0f;   ///< the depth sum of the sample before
    float osc1DcwEnvelope = 0.0f;
    float osc2DcwEnvelope = 0.0f;
    float filterEnvelope = 0.0f;
    float ampEnvelope = 0.0f;
    float noteRandom = 0.0f;
    float smoothRandom = 0.0f;
    float beatPhase = 0.0f;
};

/** Every source's value from one sample's inputs. */
inline SourceValues buildSources (const SourceInputs& in) noexcept
{
    SourceValues out {};
    out[sourceVelocity] = in.velocity;
    out[sourceKey] = in.key;
    out[sourceModWheel] = in.modWheel;
    out[sourceAftertouch] = in.aftertouch;
    out[sourceLfo1] = lfoSourceValue (in.lfo, in.lfoDepth, in.lfoDepthModulation);
    out[sourceDcwEnvOsc1] = in.osc1DcwEnvelope;
    out[sourceDcwEnvOsc2] = in.osc2DcwEnvelope;
    out[sourceFilterEnv] = in.filterEnvelope;
    out[sourceAmpEnv] = in.ampEnvelope;
    out[sourceNoteRandom] = in.noteRandom;
    out[sourceSmoothRandom] = in.smoothRandom;
    out[sourceBeatPhase] = beatPhaseSourceValue (in.beatPhase);
    return out;
}

/** What one sample's pass produces. */
struct Outputs
{
    /** Per-destination sums in each destination's unit ("off" and "amp" stay 0). */
    std::array<float, numModulationDestinations> sums {};
    /** Product of the amp slots' factors (1 with none). */
    float ampFactor = 1.0f;
    /** Each slot's g x amount, 0 for an inactive slot. */
    std::array<float, numModSlots> slotOutputs {};
};

/** One host sample: every active slot in slot order adds its source through its curve, times
    its amount and its destination's scale, into its destination's sum; amp slots multiply
    their factors into one. */
inline Outputs run (const ModSlotSnapshots& snapshot, const SourceValues& sources) noexcept
{
    Outputs out;
    for (size_t i = 0; i < snapshot.size(); ++i)
    {
        const auto& slot = snapshot[i];
        if (! isActiveModSlot (slot))
            continue;

        const float g = applyModulationCurve (sources[(size_t) slot.source], slot.curve);
        const float a = slot.amount;
        out.slotOutputs[i] = g * a;

        if (slot.destination == destAmp)
            out.ampFactor *= ampSlotFactor (g, a);
        else
            out.sums[(size_t) slot.destination] += modulationDestinationScale (slot.destination) * a * g;
    }
    return out;
}
} // namespace orvanth::dsp::matrixreference
