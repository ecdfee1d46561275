#pragma once

#include <utility>

/** The patch in which everything costs at once: morph on both oscillators at full
    DCW with sync, the phase-distortion sub, pink noise, diode drive with feedback,
    the diode filter at full resonance, hertz detune with beat, drift, a synced
    sample-and-hold LFO and three matrix slots in use. The benchmarks measure it and
    the determinism and render tests play it; apply it over the initial preset. */
namespace busypatch
{
struct Value
{
    const char* id;
    float real;
};

inline constexpr Value values[] {
    { "osc2Level", 0.0f },
    { "pdMorphAmount", 0.6f },
    { "osc1DcwDepth", 1.0f },
    { "osc2DcwDepth", 1.0f },
    { "osc1DcwSustain", 1.0f },
    { "osc2DcwSustain", 1.0f },
    { "osc1Wave", 5.0f },
    { "osc2Wave", 9.0f },
    { "syncOsc2", 1.0f },
    { "subMode", 1.0f },
    { "subWave", 6.0f },
    { "subDcwDepth", 1.0f },
    { "subLevel", -6.0f },
    { "noiseLevel", -24.0f },
    { "noiseColour", 1.0f },
    { "noiseRouting", 0.5f },
    { "driveMode", 1.0f },
    { "drive", 12.0f },
    { "driveAutoMakeup", 1.0f },
    { "feedbackAmount", 0.6f },
    { "filterModel", 1.0f },
    { "filterReso", 1.0f },
    { "filterCutoff", 2000.0f },
    { "filterEnvAmount", 12.0f },
    { "detuneMode", 1.0f },
    { "osc2DetuneHz", 3.0f },
    { "reeseBeat", 2.0f },
    { "stereoWidth", 0.5f },
    { "oscDrift", 0.5f },
    { "lfo1Sync", 1.0f },
    { "lfo1Shape", 3.0f },
    { "lfo1Depth", 1.0f },
    { "mod2Source", 5.0f },   // lfo 1 -> cutoff
    { "mod2Dest", 1.0f },
    { "mod2Amount", 0.3f },
    { "mod3Source", 11.0f },  // smooth random -> pitch
    { "mod3Dest", 7.0f },
    { "mod3Amount", 0.02f },
    { "mod4Source", 12.0f },  // beat phase -> osc 1 dcw
    { "mod4Dest", 4.0f },
    { "mod4Amount", -0.3f },
};

/** Calls set (identifier, real value) for every value of the patch, in order. */
template <typename Setter>
void apply (Setter&& set)
{
    for (const auto& v : values)
        set (v.id, v.real);
}
} // namespace busypatch
