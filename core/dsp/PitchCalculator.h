#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>

namespace orvanth::dsp
{
/** Pitch arithmetic of the voice: note to frequency, semitone ratios, the
    second oscillator's detune with spread and beat, and the slow drift walk. */
namespace pitch
{
constexpr float referenceNote = 69.0f;
constexpr float referenceHz = 440.0f;
constexpr float semitonesPerOctave = 12.0f;
constexpr float centsPerOctave = 1200.0f;
constexpr float maximumBeatHz = 40.0f;

/** Equal-tempered frequency of a (fractional) MIDI note. */
float noteToHz (float note) noexcept;

/** 2^(semitones / 12); exactly 1 for 0 without evaluating the power. */
float semitoneRatio (float semitones) noexcept;

/** 2^(cents / 1200); exactly 1 for 0. */
float centsRatio (float cents) noexcept;

/** The two base frequencies of oscillator 2 before its own semitone offset and drift. */
struct StereoPair
{
    float left = 0.0f, right = 0.0f;
};

/** 2^octaves, recomputed only when the exponent changes; exactly 1 for 0. */
class CachedOctaveRatio
{
public:
    float operator() (float octaves) noexcept
    {
        if (octaves != lastOctaves)
        {
            lastOctaves = octaves;
            ratio = octaves == 0.0f ? 1.0f : std::exp2 (octaves);
        }
        return ratio;
    }

private:
    float lastOctaves = 0.0f, ratio = 1.0f;
};

/** Oscillator 2's detune with spread and beat. In cents mode left is f x r + beat and
    right f x r^s + s x beat (r = 2^(cents/1200), s = 1 - 2 x spread); in hertz mode, with
    d = hz + beat, left is f + d and right f + s x d. Caches its powers between calls. */
class Osc2Detuner
{
public:
    StereoPair operator() (bool hertzMode, float f, float cents, float hz, float beat, float spread) noexcept;

    /** The pair for each of `count` samples in turn, from per-sample inputs. */
    void render (bool hertzMode, const float* f, const float* cents, const float* hz, const float* beat,
                 const float* spread, float* left, float* right, int count) noexcept;

private:
    CachedOctaveRatio ratio, spreadRatio;
};

/** A random walk that pulls the two oscillators apart: a new target every
    0.22 s, followed by a 35 ms one-pole, scaled to at most 60 cents. */
class DriftWalk
{
public:
    static constexpr std::int64_t seed = 0x5A0D1234;
    static constexpr double periodSeconds = 0.22;
    static constexpr double smoothingSeconds = 0.035;
    static constexpr float maximumCents = 60.0f;

    /** Re-seeds the generator and clears the walk for a host rate. */
    void prepare (double hostRate) noexcept;

    /** Advances one host sample at the given amount (0..1) and returns the drift ratio;
        an amount of 0 leaves the walk where it stands and returns exactly 1. */
    float next (float amount) noexcept;

    /** next (amounts[i]) for each of `count` samples in turn, the ratios into `ratios`. */
    void render (const float* amounts, float* ratios, int count) noexcept;

    float getValue() const noexcept { return value; }

private:
    juce::Random random { seed };
    float value = 0.0f, target = 0.0f, coefficient = 1.0f;
    std::int32_t countdown = 0, period = 1;
};
} // namespace pitch
} // namespace orvanth::dsp
