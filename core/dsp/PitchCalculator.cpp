/*
 * Implements the pitch helpers: note to hertz, semitone and cent ratios, oscillator 2's stereo
 * detune in cents or hertz mode, and the drift random walk. Osc2Detuner keeps two
 * CachedOctaveRatio objects, so a run of equal cents and spread values costs no new power.
 * DriftWalk carries its value, target and countdown from one render call to the next, and prepare
 * must come first so that its period and smoothing match the host rate.
 */
#include "core/dsp/PitchCalculator.h"

#include <algorithm>
#include <cmath>

namespace orvanth::dsp
{
namespace pitch
{
float noteToHz (float note) noexcept
{
    // Example: note 81 lies (81 - 69) / 12 = 1 octave above the reference, giving 880 Hz.
    return referenceHz * std::exp2 ((note - referenceNote) / semitonesPerOctave);
}

float semitoneRatio (float semitones) noexcept
{
    return semitones == 0.0f ? 1.0f : std::exp2 (semitones / semitonesPerOctave);
}

float centsRatio (float cents) noexcept
{
    return cents == 0.0f ? 1.0f : std::exp2 (cents / centsPerOctave);
}

namespace
{
StereoPair hertzDetune (float f, float hz, float beat, float spread) noexcept
{
    // s maps spread 0..1 onto 1..-1: spread 0.5 gives s = 0, so the right channel stays at f, and
    // spread 1 mirrors the left detune.
    const float s = 1.0f - 2.0f * spread;
    const float d = hz + beat;
    return { f + d, f + s * d };
}
} // namespace

StereoPair Osc2Detuner::operator() (bool hertzMode, float f, float cents, float hz, float beat, float spread) noexcept
{
    if (hertzMode)
        return hertzDetune (f, hz, beat, spread);

    const float s = 1.0f - 2.0f * spread;

    // Example: cents 1200 with spread 0 gives octaves 1 and s 1, so both channels are f x 2 +
    // beat.
    const float octaves = cents / centsPerOctave;
    return { f * ratio (octaves) + beat, f * spreadRatio (octaves * s) + s * beat };
}

void Osc2Detuner::render (bool hertzMode, const float* f, const float* cents, const float* hz, const float* beat,
                          const float* spread, float* left, float* right, int count) noexcept
{
    if (hertzMode)
    {
        // No power to cache: a plain loop over the samples, which the compiler vectorises.
        for (int i = 0; i < count; ++i)
        {
            const auto pair = hertzDetune (f[i], hz[i], beat[i], spread[i]);
            left[i] = pair.left;
            right[i] = pair.right;
        }
        return;
    }

    for (int i = 0; i < count; ++i)
    {
        // Going through operator() for each sample lets the two cached ratios skip exp2 while
        // cents and spread hold.
        const auto pair = (*this) (false, f[i], cents[i], hz[i], beat[i], spread[i]);
        left[i] = pair.left;
        right[i] = pair.right;
    }
}

void DriftWalk::prepare (double hostRate) noexcept
{
    random.setSeed (seed);
    value = target = 0.0f;
    countdown = 0;
    // Example: at 48000 Hz the period is lround (10560) = 10560 samples; the max keeps it at least
    // 1 for a tiny or zero rate.
    period = std::max (1, (int) std::lround (hostRate * periodSeconds));
    // A one-pole step with a time constant of smoothingSeconds; a non-positive rate gives 1, so
    // the walk jumps straight to its target.
    coefficient = hostRate > 0.0 ? (float) (1.0 - std::exp (-1.0 / (hostRate * smoothingSeconds))) : 1.0f;
}

float DriftWalk::next (float amount) noexcept
{
    float ratio = 1.0f;
    render (&amount, &ratio, 1);
    return ratio;
}

void DriftWalk::render (const float* amounts, float* ratios, int count) noexcept
{
    // The walk in locals: the power's library call would otherwise have it stored and loaded each sample.
    float walk = value, goal = target;
    std::int32_t left = countdown;
    for (int i = 0; i < count; ++i)
    {
        const float amount = amounts[i];
        // The negated test also sends NaN here; the walk, its target and its countdown stay frozen
        // while the amount is off.
        if (! (amount > 0.0f))
        {
            ratios[i] = 1.0f;
            continue;
        }

        if (left < 1)
        {
            // nextFloat lies in [0, 1), so the new goal lies in [-1, 1).
            goal = 2.0f * random.nextFloat() - 1.0f;
            left = period;
        }

        --left;
        walk += (goal - walk) * coefficient;
        // Example: walk 0.5 at amount 1 gives 30 cents, a ratio of 2^(30/1200).
        ratios[i] = std::exp2 (walk * amount * maximumCents / centsPerOctave);
    }
    value = walk;
    target = goal;
    countdown = left;
}
} // namespace pitch
} // namespace orvanth::dsp
