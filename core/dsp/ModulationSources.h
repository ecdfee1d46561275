#pragma once

#include "core/parameters/ChoiceLists.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

/** The values of the thirteen modulation sources for one host sample, indexed by
    `ModulationSource` ("off" is always 0). */
using ModulationSourceValues = std::array<float, numModulationSources>;

/** What the voice knows at one host sample, turned into source values by
    `buildModulationSources`. */
struct ModulationSourceInputs
{
    float velocity = 0.0f;        ///< note-on velocity 0..1
    float key = 0.0f;             ///< target note / 127
    float modWheel = 0.0f;        ///< smoothed mod wheel 0..1
    float aftertouch = 0.0f;      ///< smoothed channel pressure 0..1
    float lfo = 0.0f;             ///< LFO value -1..1, before depth
    float lfoDepth = 0.0f;        ///< smoothed LFO depth
    float lfoDepthModulation = 0.0f; ///< the matrix's depth sum of the previous sample
    float osc1DcwEnvelope = 0.0f;
    float osc2DcwEnvelope = 0.0f;
    float filterEnvelope = 0.0f;
    float ampEnvelope = 0.0f;
    float noteRandom = 0.0f;      ///< -1..1, drawn at each note-on
    float smoothRandom = 0.0f;    ///< -1..1
    float beatPhase = 0.0f;       ///< 0..1
};

/** The LFO as a source: clamp(depth + depth modulation, 0, 1) x value. */
inline float lfoSourceValue (float lfoValue, float depth, float depthModulation) noexcept
{
    const float sum = depth + depthModulation;
    const float clampedDepth = sum > 0.0f ? std::min (sum, 1.0f) : 0.0f;
    return clampedDepth * lfoValue;
}

/** The beat phase (0..1) as a source: its sine. */
inline float beatPhaseSourceValue (float beatPhase) noexcept
{
    constexpr float twoPi = 6.283185307179586f;
    return std::sin (twoPi * beatPhase);
}

/** Fills all thirteen source values from one sample's inputs. */
void buildModulationSources (const ModulationSourceInputs& in, ModulationSourceValues& out) noexcept;

/** A uniform value in [-1, 1) from a generator. */
inline float bipolarRandom (juce::Random& random) noexcept { return 2.0f * random.nextFloat() - 1.0f; }

/** The per-note random source: a fresh value in [-1, 1) at every note-on, legato or not. */
struct NoteRandomSource
{
    static constexpr std::int64_t seed = 0x51A7E11;

    /** Re-seeds the generator and clears the value (at prepare). */
    void reset() noexcept;
    /** Draws the value of a new note. */
    void noteOn() noexcept { value = bipolarRandom (random); }

    juce::Random random { seed };
    float value = 0.0f;
};

/** The smooth random source: a new target in [-1, 1) every 125 ms, followed by a 50 ms one-pole. */
struct SmoothRandomSource
{
    static constexpr std::int64_t seed = 0x5A771CE;
    static constexpr double targetPeriodSeconds = 0.125;
    static constexpr double followSeconds = 0.05;

    /** Re-seeds, clears value, target and countdown, and sizes the period for a host rate. */
    void prepare (double sampleRate) noexcept;
    /** Advances one host sample and returns the new value. */
    float next() noexcept;
    /** next() for each of `count` samples in turn, the values into `out`. */
    void render (float* out, int count) noexcept;

    juce::Random random { seed };
    float value = 0.0f;
    float target = 0.0f;
    float coefficient = 1.0f;
    int countdown = 0;
    int period = 1;
};
