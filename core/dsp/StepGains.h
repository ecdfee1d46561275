#pragma once

#include "core/dsp/ControlLane.h"
#include "core/dsp/FloatQuad.h"

#include <algorithm>

namespace orvanth::dsp
{
/** perStep[s] = perSample[s / 2] for numSteps steps: a value per host sample over its two
    oversampled steps. */
inline void spreadOverSteps (const float* perSample, float* perStep, int numSteps) noexcept
{
    int s = 0;
#if ORVANTH_HAS_FLOAT_QUAD
    for (; s + 8 <= numSteps; s += 8)
    {
        const FloatQuad values = FloatQuad::load (perSample + (s >> 1));
        values.lowPairs().store (perStep + s);
        values.highPairs().store (perStep + s + 4);
    }
#endif
    for (; s < numSteps; ++s)
        perStep[s] = perSample[s >> 1];
}

/** A host-rate control lane at the oversampled rate: each host sample's value for both of its
    steps, in scratch (2 x numSamples values). Loops over steps then read the gain of step s as
    gains[s], which the compiler vectorises. */
inline const float* spreadToSteps (const ControlLane& lane, float* scratch, int numSamples) noexcept
{
    if (! lane.moving)
    {
        std::fill (scratch, scratch + 2 * numSamples, lane.first());
        return scratch;
    }

    spreadOverSteps (lane.values, scratch, 2 * numSamples);
    return scratch;
}

/** The gain of a lane that holds still, read like a spread one: the same value at every step.
    A loop written over `gains[s]` then keeps it in a register instead of loading it. */
struct StillGain
{
    float value;
    float operator[] (int) const noexcept { return value; }
};

/** fn (gains) with the lane's gain per step: a StillGain while the lane holds still, else its
    values spread into scratch. */
template <typename Fn>
void withStepGains (const ControlLane& lane, float* scratch, int numSamples, Fn&& fn) noexcept
{
    if (lane.moving)
        fn (spreadToSteps (lane, scratch, numSamples));
    else
        fn (StillGain { lane.first() });
}
} // namespace orvanth::dsp
