#include "core/dsp/OscillatorCore.h"
#include "core/dsp/EqualPowerFade.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double phaseResetFadeSeconds = 0.005;
constexpr float dcwCapSlope = 60.0f;      // DCW reaches 0 at an increment of 1/60 per sample
constexpr float minSyncStep = 1.0e-9f;

inline float clampf (float x, float lo, float hi) noexcept { return std::min (hi, std::max (lo, x)); }

/** Moves a phase on by one step, in either direction, and tells whether the cycle ended
    in the step and where in it (0..1), for the sync and the edge corrections. */
inline void advancePhase (float& phase, float increment, bool& wrapped, float& wrapFraction) noexcept
{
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
}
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
        const float a = smoothstepFade (x);
        v = old + a * (v - old);
        --fadeCounter;
    }

    advancePhase (phase, increment, wrapped, wrapFraction);

    return v;
}

void OscillatorCore::followTwinState (const OscillatorCore& twin) noexcept
{
    dcwEnvelope = twin.dcwEnvelope;   // the engine drives both channels' envelopes alike
    ORVANTH_OSCILLATOR_CORE_FIELDS (ORVANTH_TWIN_CARRY)
}

void OscillatorCore::renderSteps (const OscillatorLanes& lanes, int numSteps, const float* partnerWraps,
                                  float* ownWraps, float* out, const OscillatorScratch& scratch) noexcept
{
    const bool sound = out != nullptr;
    const bool pwm = wave == wavePwm;
    const bool syncing = syncEnabled && partnerWraps != nullptr;
    const int fadeSteps = std::min (std::max (fadeCounter, 0), numSteps);
    int syncEvents = 0;

    // The running state in locals for the loop, so the stores to the buffers cannot touch it.
    float ph = phase, dcwNow = effectiveDcw, inc = increment, wrapAt = wrapFraction;
    bool hasWrapped = wrapped;
    std::int32_t fadeLeft = fadeCounter;
    float fadePh = fadePhase;
    const float rate = inverseRate;

    // Phases stay within the cycle while every increment is finite (wrapPhase sees to it); a
    // sum that is not a number afterwards tells that one was not.
    const bool startsInCycle = ph >= 0.0f && ph <= 1.0f;
    float finiteProbe = 0.0f;

    // Shaping (restarts and fades only) reads the settings of the step from the fields.
    auto settle = [this, &lanes] (int i)
    {
        pulseWidth = lanes.pulseWidth[i];
        morph = lanes.morph[i];
    };

    // The running state back into the fields, with the settings of the block's last step.
    auto keepState = [&]
    {
        phase = ph;
        effectiveDcw = dcwNow;
        increment = inc;
        wrapped = hasWrapped;
        wrapFraction = wrapAt;
        fadeCounter = fadeLeft;
        fadePhase = fadePh;
        if (numSteps > 0)
        {
            const int last = (numSteps - 1) >> 1;
            frequency = lanes.frequency[last];
            dcwDepth = lanes.dcwDepth[last];
            settle (last);
        }
    };

    if (! syncing && fadeLeft <= 0 && ! pwm)
    {
        // No restart, no fade and no edges to smooth: only the phase and the envelope recur.
        float* envelope = scratch.dcw;
        float lastEnvelope = 0.0f;
        for (int s = 0; s < numSteps; ++s)
        {
            inc = lanes.frequency[s >> 1] * rate;
            finiteProbe += inc - inc;
            lastEnvelope = dcwEnvelope.getNextSample();
            if (sound)
            {
                envelope[s] = lastEnvelope;
                scratch.phase[s] = ph;
            }

            advancePhase (ph, inc, hasWrapped, wrapAt);

            if (ownWraps != nullptr)
                ownWraps[s] = hasWrapped ? wrapAt : -1.0f;
        }

        auto dcwAt = [&] (int s, float envelopeValue)
        {
            const float speed = std::abs (lanes.frequency[s >> 1] * rate);
            const float envelopeDcw = clampf (envelopeValue * lanes.dcwDepth[s >> 1], 0.0f, 1.0f);
            return std::min (clampf (1.0f - dcwCapSlope * speed, 0.0f, 1.0f), envelopeDcw);
        };
        if (sound)
            for (int s = 0; s < numSteps; ++s)
                envelope[s] = dcwAt (s, envelope[s]);
        if (numSteps > 0)
            dcwNow = sound ? envelope[numSteps - 1] : dcwAt (numSteps - 1, lastEnvelope);

        keepState();

        if (sound)
            shapeSteps (numSteps, lanes, scratch, out, startsInCycle && finiteProbe == 0.0f);
        return;
    }

    // 1. Phases, DCW and the sparse corrections, step by step: the part that must stay recursive.
    for (int s = 0; s < numSteps; ++s)
    {
        const int i = s >> 1;
        inc = lanes.frequency[i] * rate;
        const float speed = std::abs (inc);
        finiteProbe += inc - inc;

        bool synced = false;
        if (syncing && partnerWraps[s] >= 0.0f)
        {
            const float syncFraction = clampf (partnerWraps[s], 0.0f, 1.0f);
            float syncStep = 0.0f;
            if (sound)
            {
                settle (i);
                const float before = shapedValue (ph, dcwNow);
                ph = wrapPhase ((1.0f - syncFraction) * inc);
                syncStep = shapedValue (ph, dcwNow) - before;
            }
            else
            {
                ph = wrapPhase ((1.0f - syncFraction) * inc);
            }
            synced = true;

            // The sample after a restart lies (1 - c) of a period past the step: its PolyBLEP
            // residual is -c^2 of half the step. The sample before the step has already gone out.
            if (sound && std::abs (syncStep) > minSyncStep)
            {
                scratch.syncStep[syncEvents] = s;
                scratch.syncTerm[syncEvents] = syncFraction * syncFraction * 0.5f * syncStep;
                ++syncEvents;
            }
        }

        const float envelopeDcw = clampf (dcwEnvelope.getNextSample() * lanes.dcwDepth[i], 0.0f, 1.0f);
        dcwNow = std::min (clampf (1.0f - dcwCapSlope * speed, 0.0f, 1.0f), envelopeDcw);

        if (sound)
        {
            scratch.phase[s] = ph;
            scratch.dcw[s] = dcwNow;

            if (pwm)
            {
                float fallingEdge = ph - lanes.pulseWidth[i];
                if (fallingEdge < 0.0f)
                    fallingEdge += 1.0f;

                float residual = -polyBlep (fallingEdge, speed);
                if (! synced)   // a restart replaces the rising edge at phase 0; the sync step covers it
                    residual += polyBlep (ph, speed);
                scratch.edge[s] = residual;
            }
        }

        if (fadeLeft > 0)
        {
            if (sound)
            {
                settle (i);
                scratch.fadeOld[s] = shapedValue (fadePh, fadeDcw);
                const float x = 1.0f - (float) fadeLeft / (float) fadeLength;
                scratch.fadeGain[s] = smoothstepFade (x);
            }
            fadePh = wrapPhase (fadePh + inc);
            --fadeLeft;
        }

        advancePhase (ph, inc, hasWrapped, wrapAt);

        if (ownWraps != nullptr)
            ownWraps[s] = hasWrapped ? wrapAt : -1.0f;
    }

    keepState();

    if (! sound)
        return;

    // 2. The waveform over the whole block.
    shapeSteps (numSteps, lanes, scratch, out, startsInCycle && finiteProbe == 0.0f);

    // 3. The corrections in the order tick() applies them.
    for (int e = 0; e < syncEvents; ++e)
        out[scratch.syncStep[e]] -= scratch.syncTerm[e];

    for (int s = 0; s < fadeSteps; ++s)
        out[s] = scratch.fadeOld[s] + scratch.fadeGain[s] * (out[s] - scratch.fadeOld[s]);
}

void OscillatorCore::shapeSteps (int numSteps, const OscillatorLanes& lanes, const OscillatorScratch& scratch,
                                 float* out, bool inCycle) const noexcept
{
    const float* phases = scratch.phase;
    const float* widths = nullptr;
    const float* morphs = nullptr;
    const float fixedWidth = lanes.pulseWidth[0], fixedMorph = lanes.morph[0];
    if (lanes.shapeMoves)
    {
        for (int s = 0; s < numSteps; ++s)
        {
            scratch.pulseWidth[s] = lanes.pulseWidth[s >> 1];
            scratch.morph[s] = lanes.morph[s >> 1];
        }
        widths = scratch.pulseWidth;
        morphs = scratch.morph;
    }

    if (wave == wavePwm)
    {
        if (widths != nullptr)
            for (int s = 0; s < numSteps; ++s)
                out[s] = pulseValueAt (phases[s], widths[s]) * waveGain;
        else
            for (int s = 0; s < numSteps; ++s)
                out[s] = pulseValueAt (phases[s], fixedWidth) * waveGain;

        for (int s = 0; s < numSteps; ++s)
            out[s] += scratch.edge[s] * waveGain;
        return;
    }

    pdWaveformBlock (wave, phases, scratch.dcw, engineResonance, waveGain, out, numSteps, inCycle);

    if (wave < 0 || wave >= numPdWaves)
        return;

    bool anyMorph = false;
    if (morphs != nullptr)
        for (int s = 0; s < numSteps; ++s)
            anyMorph = anyMorph || morphs[s] > 0.0f;
    else
        anyMorph = fixedMorph > 0.0f;

    if (! anyMorph)
        return;

    const int next = wave + 1 < numPdWaves ? wave + 1 : 0;
    float* target = scratch.target;
    if (next == wavePwm)
    {
        if (widths != nullptr)
            for (int s = 0; s < numSteps; ++s)
                target[s] = pulseValueAt (phases[s], widths[s]);
        else
            for (int s = 0; s < numSteps; ++s)
                target[s] = pulseValueAt (phases[s], fixedWidth);
    }
    else
    {
        pdWaveformBlock (next, phases, scratch.dcw, engineResonance, 1.0f, target, numSteps, inCycle);
    }

    const float nextGain = rmsGains[next];
    if (morphs != nullptr)
    {
        for (int s = 0; s < numSteps; ++s)
            out[s] = morphs[s] > 0.0f ? out[s] + (target[s] * nextGain - out[s]) * morphs[s] : out[s];
    }
    else
    {
        for (int s = 0; s < numSteps; ++s)
            out[s] += (target[s] * nextGain - out[s]) * fixedMorph;
    }
}
