// The sub oscillator worked one step at a time: the reference that its block form
// (SubOscillator::renderSteps) must match to the bit. Only tests use it.
#pragma once

#include "core/dsp/EqualPowerFade.h"
#include "core/dsp/PdWaveform.h"
#include "core/dsp/SubOscillator.h"

namespace orvanth::dsp::subreference
{
/** One step: the wave at the phase, cross-faded from the old phase's wave while a restart's
    fade runs; then both phases move on by the increment. */
inline float tick (SubOscillator& sub) noexcept
{
    float value = sub.valueAt (sub.phase);
    if (sub.fadeCounter > 0)
    {
        const float old = sub.valueAt (sub.fadePhase);
        const float x = 1.0f - (float) sub.fadeCounter / (float) sub.fadeLength;
        value = old + smoothstepFade (x) * (value - old);
        sub.fadePhase = wrapPhase (sub.fadePhase + sub.increment);
        --sub.fadeCounter;
    }
    sub.phase = wrapPhase (sub.phase + sub.increment);
    return value;
}
} // namespace orvanth::dsp::subreference
