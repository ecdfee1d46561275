#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orvanth::dsp
{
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
} // namespace orvanth::dsp
