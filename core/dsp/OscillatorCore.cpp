#include "core/dsp/OscillatorCore.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double phaseResetFadeSeconds = 0.005;
constexpr float dcwCapSlope = 60.0f;      // DCW reaches 0 at an increment of 1/60 per sample
constexpr float minSyncStep = 1.0e-9f;

inline float clampf (float x, float lo, float hi) noexcept { return std::min (hi, std::max (lo, x)); }
} // namespace

OscillatorCore::OscillatorCore() noexcept
{
    dcwEnvelope.setSampleRate (sampleRate);
}

void OscillatorCore::prepare (double rate) noexcept
{
    sampleRate = rate;
    inverseRate = rate > 0.0 ? (float) (1.0 / rate) : 0.0f;
    phase = 0.0f;
    increment = 0.0f;
    if (rate > 0.0)
        dcwEnvelope.setSampleRate (rate);
    wrapped = false;
    wrapFraction = 0.0f;
    fadeCounter = 0;
    fadePhase = 0.0f;
    fadeDcw = 0.0f;
    fadeLength = std::max (1, (int) std::lround (rate * phaseResetFadeSeconds));
}

void OscillatorCore::resetPhase (float newPhase) noexcept
{
    fadePhase = phase;
    fadeDcw = effectiveDcw;
    fadeCounter = fadeLength;
    phase = wrapPhase (newPhase);
}

float OscillatorCore::pulseValue (float p) const noexcept
{
    // The square's mean is 2w - 1; the offset term takes it out at any width.
    return (p < pulseWidth ? 1.0f : -1.0f) + (1.0f - 2.0f * pulseWidth);
}

float OscillatorCore::shapedValue (float p, float dcw) const noexcept
{
    if (wave == wavePwm)
        return pulseValue (p) * waveGain;

    float v = pdWaveform (wave, p, dcw, engineResonance) * waveGain;

    if (morph > 0.0f && wave >= 0 && wave < numPdWaves)
    {
        const int next = wave + 1 < numPdWaves ? wave + 1 : 0;
        const float target = next == wavePwm ? pulseValue (p) : pdWaveform (next, p, dcw, engineResonance);
        v += (target * rmsGains[next] - v) * morph;
    }

    return v;
}

float OscillatorCore::tick() noexcept
{
    increment = frequency * inverseRate;
    const float speed = std::abs (increment);   // residuals are symmetric in time, so backwards play uses |dt|

    // Hard sync: restart where the partner's wrap fell between the samples.
    bool synced = false;
    float syncStep = 0.0f, syncFraction = 0.0f;
    if (syncEnabled && partner != nullptr && partner->wrapped)
    {
        syncFraction = clampf (partner->wrapFraction, 0.0f, 1.0f);
        const float before = shapedValue (phase, effectiveDcw);
        phase = wrapPhase ((1.0f - syncFraction) * increment);
        syncStep = shapedValue (phase, effectiveDcw) - before;
        synced = true;
    }

    const float envelopeDcw = clampf (dcwEnvelope.getNextSample() * dcwDepth, 0.0f, 1.0f);
    effectiveDcw = std::min (clampf (1.0f - dcwCapSlope * speed, 0.0f, 1.0f), envelopeDcw);

    float v = shapedValue (phase, effectiveDcw);

    if (wave == wavePwm)
    {
        float fallingEdge = phase - pulseWidth;
        if (fallingEdge < 0.0f)
            fallingEdge += 1.0f;

        float residual = -polyBlep (fallingEdge, speed);
        if (! synced)   // a restart replaces the rising edge at phase 0; the sync step covers it
            residual += polyBlep (phase, speed);
        v += residual * waveGain;
    }

    // The sample after a restart lies (1 - c) of a period past the step: its PolyBLEP
    // residual is -c^2 of half the step. The sample before the step has already gone out.
    if (synced && std::abs (syncStep) > minSyncStep)
        v -= syncFraction * syncFraction * 0.5f * syncStep;

    if (fadeCounter > 0)
    {
        const float old = shapedValue (fadePhase, fadeDcw);
        fadePhase = wrapPhase (fadePhase + increment);
        const float x = 1.0f - (float) fadeCounter / (float) fadeLength;
        const float a = (3.0f - 2.0f * x) * x * x;
        v = old + a * (v - old);
        --fadeCounter;
    }

    const float p = phase + increment;
    if (p >= 1.0f)
    {
        wrapped = true;
        wrapFraction = increment > 0.0f ? clampf (1.0f - (p - 1.0f) / increment, 0.0f, 1.0f) : 0.0f;
        phase = wrapPhase (p);
    }
    else if (p < 0.0f)
    {
        // Played backwards the cycle ends at phase 0.
        wrapped = true;
        wrapFraction = clampf (phase / -increment, 0.0f, 1.0f);
        phase = wrapPhase (p);
    }
    else
    {
        wrapped = false;
        wrapFraction = 0.0f;
        phase = p;
    }

    return v;
}
