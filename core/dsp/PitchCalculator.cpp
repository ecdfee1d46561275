#include "core/dsp/PitchCalculator.h"

#include <algorithm>
#include <cmath>

namespace pitch
{
float noteToHz (float note) noexcept
{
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

StereoPair Osc2Detuner::operator() (bool hertzMode, float f, float cents, float hz, float beat, float spread) noexcept
{
    const float s = 1.0f - 2.0f * spread;

    if (hertzMode)
    {
        const float d = hz + beat;
        return { f + d, f + s * d };
    }

    const float octaves = cents / centsPerOctave;
    return { f * ratio (octaves) + beat, f * spreadRatio (octaves * s) + s * beat };
}

void DriftWalk::prepare (double hostRate) noexcept
{
    random.setSeed (seed);
    value = target = 0.0f;
    countdown = 0;
    period = std::max (1, (int) std::lround (hostRate * periodSeconds));
    coefficient = hostRate > 0.0 ? (float) (1.0 - std::exp (-1.0 / (hostRate * smoothingSeconds))) : 1.0f;
}

float DriftWalk::next (float amount) noexcept
{
    if (! (amount > 0.0f))
        return 1.0f;

    if (countdown < 1)
    {
        target = 2.0f * random.nextFloat() - 1.0f;
        countdown = period;
    }

    --countdown;
    value += (target - value) * coefficient;
    return std::exp2 (value * amount * maximumCents / centsPerOctave);
}
} // namespace pitch
