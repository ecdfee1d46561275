/*
 * Resets the per-note random source and renders the smooth random source: a new target drawn every
 * period samples, approached by a one-pole. Call prepare before render so period and coefficient
 * fit the host rate.
 */
#include "core/dsp/ModulationSources.h"

#include <algorithm>
#include <cmath>

namespace orvanth::dsp
{
void NoteRandomSource::reset() noexcept
{
    random.setSeed (seed);
    value = 0.0f;
}

void SmoothRandomSource::prepare (double sampleRate) noexcept
{
    random.setSeed (seed);
    value = 0.0f;
    target = 0.0f;
    countdown = 0;
    // At 48000 Hz the period is 6000 samples; with no valid rate, period and coefficient are 1, so
    // every sample jumps to a fresh target.
    period = sampleRate > 0.0 ? std::max (1, (int) std::lround (sampleRate * targetPeriodSeconds)) : 1;
    coefficient = sampleRate > 0.0 ? (float) (1.0 - std::exp (-1.0 / (sampleRate * followSeconds))) : 1.0f;
}

float SmoothRandomSource::next() noexcept
{
    float v = 0.0f;
    render (&v, 1);
    return v;
}

void SmoothRandomSource::render (float* out, int count) noexcept
{
    // The walk in locals, so the stores into `out` need not reload it.
    float walk = value, goal = target;
    int left = countdown;
    for (int i = 0; i < count; ++i)
    {
        if (left < 1)
        {
            goal = bipolarRandom (random);
            left = period;
        }

        --left;
        walk += (goal - walk) * coefficient;
        out[i] = walk;
    }
    value = walk;
    target = goal;
    countdown = left;
}
} // namespace orvanth::dsp
