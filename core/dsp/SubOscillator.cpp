/*
 * Produces a sub oscillator's oversampled output, a phase-distortion wave or a sine, from
 * per-host-sample increments and DCW values. resetPhase restarts the phase at 0 and starts a
 * crossfade from the waveform at the old phase. renderSteps first runs and records the phase per
 * step, then computes the wave over the whole block, and finally blends in the fading steps.
 */
#include "core/dsp/SubOscillator.h"
#include "core/dsp/EqualPowerFade.h"

#include "core/dsp/CycleTrig.h"
#include "core/dsp/FloatQuad.h"
#include "core/dsp/StepGains.h"

#include <algorithm>
#include <cmath>

namespace orvanth::dsp
{
namespace
{
constexpr double phaseResetFadeSeconds = 0.005;
} // namespace

void SubOscillator::prepare (double rate) noexcept
{
    sampleRate = rate;
    inverseRate = rate > 0.0 ? (float) (1.0 / rate) : 0.0f;
    phase = 0.0f;
    increment = 0.0f;
    // The fade length in steps is 480 at 96000 Hz. It is never below 1, which keeps the division
    // in renderSteps finite.
    fadeLength = std::max (1, (int) std::lround (rate * phaseResetFadeSeconds));
    fadeCounter = 0;
    fadePhase = 0.0f;
}

void SubOscillator::resetPhase() noexcept
{
    // The old phase keeps running in fadePhase so that the old waveform can be faded out next to
    // the new one.
    fadePhase = phase;
    fadeCounter = fadeLength;
    phase = 0.0f;
}

float SubOscillator::valueAt (float p) const noexcept
{
    if (mode == pdMode)
        return pdWaveform (wave, p, dcw, engineResonance) * waveGain;
    return sinCycles (p);
}

void SubOscillator::renderSteps (const float* increments, const float* dcws, int numSteps, float* out,
                                 float* phases, float* fadeOld, float* fadeGain, float* dcwSteps) noexcept
{
    // With 480 fade steps left and 128 steps in this call, all 128 fade and 352 remain for the
    // next call.
    const int fadeSteps = std::min (std::max (fadeCounter, 0), numSteps);

    if (out == nullptr && fadeCounter <= 0)
    {
        // A silent sub with no fade to run only moves its phase on.
        float ph = phase;
        for (int s = 0; s < numSteps; ++s)
            ph = wrapPhase (ph + increments[s >> 1]);
        phase = ph;
        if (numSteps > 0)
        {
            increment = increments[(numSteps - 1) >> 1];
            dcw = dcws[(numSteps - 1) >> 1];
        }
        return;
    }

    // Only the fade reads the settings from the fields; the phase runs in a local.
    float ph = phase;
    // Phases stay within the cycle while every increment is finite (see OscillatorCore).
    const bool startsInCycle = ph >= 0.0f && ph <= 1.0f;

    // The fade's steps (just after a restart), then a plain run where only the phase recurs.
    int s = 0;
    // The fade also runs for a silent sub with output off, so its counter and old phase keep pace
    // with time.
    for (; s < numSteps && fadeCounter > 0; ++s)
    {
        const int i = s >> 1;
        const float inc = increments[i];
        // The fields change per step because valueAt reads dcw from them.
        increment = inc;
        dcw = dcws[i];
        if (out != nullptr)
        {
            phases[s] = ph;
            fadeOld[s] = valueAt (fadePhase);
            // x runs from 0 at the first fade step to 1 - 1/fadeLength at the last, e.g. 479/480.
            const float x = 1.0f - (float) fadeCounter / (float) fadeLength;
            fadeGain[s] = smoothstepFade (x);
        }
        fadePhase = wrapPhase (fadePhase + inc);
        --fadeCounter;
        ph = wrapPhase (ph + inc);
    }

    if (out != nullptr)
        for (; s < numSteps; ++s)
        {
            phases[s] = ph;
            ph = wrapPhase (ph + increments[s >> 1]);
        }
    else
        for (; s < numSteps; ++s)
            ph = wrapPhase (ph + increments[s >> 1]);

    phase = ph;
    if (numSteps > 0)
    {
        increment = increments[(numSteps - 1) >> 1];
        dcw = dcws[(numSteps - 1) >> 1];
    }

    if (out == nullptr)
        return;

    // The phases count as lying within one cycle only when the start was in range and every
    // increment of the chunk's host samples is finite.
    const bool inCycle = startsInCycle && allFinite (increments, (numSteps + 1) / 2);
    if (mode == pdMode)
    {
        spreadOverSteps (dcws, dcwSteps, numSteps);
        pdWaveformBlock (wave, phases, dcwSteps, engineResonance, waveGain, out, numSteps, inCycle);
    }
    else
    {
        if (inCycle)
        {
            int k = 0;
#if ORVANTH_HAS_FLOAT_QUAD
            for (; k + 4 <= numSteps; k += 4)
                cycletrig::sinBoundedCycles (FloatQuad::load (phases + k)).store (out + k);
#endif
            for (; k < numSteps; ++k)
                out[k] = cycletrig::sinBoundedCycles (phases[k]);
        }
        else
            for (int k = 0; k < numSteps; ++k)
                out[k] = sinCycles (phases[k]);
    }

    // Gain 0 gives the old waveform, and the gain rises toward 1 over the fade.
    for (int k = 0; k < fadeSteps; ++k)
        out[k] = fadeOld[k] + fadeGain[k] * (out[k] - fadeOld[k]);
}
} // namespace orvanth::dsp
