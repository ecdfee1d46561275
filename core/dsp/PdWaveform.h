#pragma once

#include <cmath>

namespace orvanth::dsp
{
/** Wave indices of the "osc1Wave", "osc2Wave" and "subWave" choices. */
enum PdWave : int
{
    waveSaw = 0,
    waveSquare,
    wavePulse,
    waveSinePulse,
    waveHalfSine,
    waveResSaw,
    waveResTriangle,
    waveResTrapezoid,
    wavePwm,
    waveResPulse,
    numPdWaves
};

/** Resonance factor the engine plays the resonant waves with. */
constexpr float engineResonance = 16.0f;

/** One sample of a phase-distortion waveshape: wave index 0..9, cycle position
    (normally 0..1; phases outside fold back into the cycle), DCW amount (clamped to 0..1)
    and resonance factor of the resonant waves. Pure and thread-safe; the result lies in
    [-1, 1]; an unknown wave gives 0. */
float pdWaveform (int wave, float phase, float dcw, float resonance) noexcept;

/** pdWaveform (wave, phases[i], dcws[i], resonance) x gain for a block of samples, the same to
    the bit; phases within [0, 1] take a loop free of branches that vectorises. A caller that
    knows every phase lies within [0, 1] says so, and the block is not checked. */
void pdWaveformBlock (int wave, const float* phases, const float* dcws, float resonance, float gain,
                      float* out, int numSamples, bool phasesKnownInCycle = false) noexcept;

/** A block of a wave morphed toward the next one, v + (t x nextGain - v) x morph with
    v = pdWaveform (wave, ...) x gain and t = pdWaveform ((wave + 1) mod 10, ...), the same to
    the bit; the two waves share one pass. Returns false, writing nothing, when either wave is
    the pulse-width wave (its width is the caller's) or the wave is unknown. */
bool pdMorphBlock (int wave, const float* phases, const float* dcws, float resonance, float gain, float nextGain,
                   float morph, float* out, int numSamples, bool phasesKnownInCycle = false) noexcept;

/** Per-wave gains (10 entries) that bring every wave at full DCW to the level of the
    saw at full DCW. Built on the first call (thread-safe), then a lookup. */
const float* waveRmsGains() noexcept;

/** PolyBLEP residual of a -1 to +1 edge at cycle position t for a phase increment dt per
    sample (scale by half the height for other steps); 0 away from the edge or when dt <= 0. */
float polyBlep (float t, float dt) noexcept;

/** Wraps a phase into [0, 1) in either direction. */
inline float wrapPhase (float p) noexcept
{
    if (p >= 0.0f && p < 1.0f)
        return p;

    const float r = p - std::floor (p);
    return r >= 1.0f ? 0.0f : r;   // a tiny negative phase rounds up to 1
}
} // namespace orvanth::dsp
