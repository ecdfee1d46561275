#include "core/dsp/OscillatorCore.h"
#include "core/dsp/EnvelopeBlock.h"
#include "core/dsp/EqualPowerFade.h"
#include "core/dsp/FloatQuad.h"
#include "core/dsp/StepGains.h"

#include <algorithm>
#include <cmath>

namespace orvanth::dsp
{
namespace
{
constexpr double phaseResetFadeSeconds = 0.005;
constexpr float dcwCapSlope = 60.0f;      // DCW reaches 0 at an increment of 1/60 per sample
constexpr float minSyncStep = 1.0e-9f;

/** Moves a phase on by one step, in either direction, and tells whether the cycle ended
    in the step and where in it (0..1), for the sync and the edge corrections. */
inline void advancePhase (float& phase, float increment, bool& wrapped, float& wrapFraction) noexcept
{
    const float p = phase + increment;
    if (p >= 1.0f)
    {
        wrapped = true;
        wrapFraction = increment > 0.0f ? clampOf (1.0f - (p - 1.0f) / increment, 0.0f, 1.0f) : 0.0f;
        phase = wrapPhase (p);
    }
    else if (p < 0.0f)
    {
        // Played backwards the cycle ends at phase 0.
        wrapped = true;
        wrapFraction = clampOf (phase / -increment, 0.0f, 1.0f);
        phase = wrapPhase (p);
    }
    else
    {
        wrapped = false;
        wrapFraction = 0.0f;
        phase = p;
    }
}

/** The DCW a step plays with: the envelope's value times the depth, capped at high pitch. */
inline float stepDcw (float frequency, float depth, float rate, float envelopeValue) noexcept
{
    const float speed = std::abs (frequency * rate);
    const float envelopeDcw = clampOf (envelopeValue * depth, 0.0f, 1.0f);
    return std::min (clampOf (1.0f - dcwCapSlope * speed, 0.0f, 1.0f), envelopeDcw);
}

/** Turns the envelope values of numSteps steps into their DCWs in place (step s reads host
    sample s / 2, as stepDcw). Returns false when a frequency is not finite. */
bool envelopeToDcw (const OscillatorLanes& lanes, float rate, float* values, int numSteps) noexcept
{
    int s = 0;
    bool finite = true;
#if ORVANTH_HAS_FLOAT_QUAD
    // Eight steps (four host samples) at a time, each with stepDcw's operations.
    const FloatQuad zero = 0.0f, one = 1.0f;
    FloatQuad probe = zero;   // x - x is 0 for every finite x
    for (; s + 8 <= numSteps; s += 8)
    {
        const int i = s >> 1;
        const FloatQuad inc = FloatQuad::load (lanes.frequency + i) * rate;
        probe = probe + (inc - inc);
        const FloatQuad cap = clampOf (1.0f - dcwCapSlope * magnitudeOf (inc), zero, one);
        const FloatQuad depth = FloatQuad::load (lanes.dcwDepth + i);
        const FloatQuad early = clampOf (FloatQuad::load (values + s) * depth.lowPairs(), zero, one);
        const FloatQuad late = clampOf (FloatQuad::load (values + s + 4) * depth.highPairs(), zero, one);
        minOf (cap.lowPairs(), early).store (values + s);
        minOf (cap.highPairs(), late).store (values + s + 4);
    }
    finite = probe.allZero();
#endif
    float tailProbe = 0.0f;
    for (; s < numSteps; ++s)
    {
        const int i = s >> 1;
        const float inc = lanes.frequency[i] * rate;
        tailProbe += inc - inc;
        values[s] = stepDcw (lanes.frequency[i], lanes.dcwDepth[i], rate, values[s]);
    }
    return finite && tailProbe == 0.0f;
}

/** Steps [from, to) of a run with no restart and no fade: moves the phase on, keeping each
    step's phase and wrap where asked. Each choice is a separate loop, as these run per step. */
template <bool keepPhases, bool keepWraps>
void runPhases (const float* frequency, float rate, int from, int to, float& phase, float& increment, bool& wrapped,
                float& wrapFraction, float* phases, float* wraps) noexcept
{
    float ph = phase, inc = increment, wrapAt = wrapFraction;
    bool hasWrapped = wrapped;

    // Every step but the run's last: whether and where it wrapped matters only for the kept
    // wraps, and a step within the cycle needs no more than the sum. The phase comes out as
    // advancePhase gives it (it wraps exactly where wrapPhase does).
    auto step = [&] (int k)
    {
        if constexpr (keepPhases)
            phases[k] = ph;

        if constexpr (keepWraps)
        {
            const float p = ph + inc;
            if (p >= 0.0f && p < 1.0f)
            {
                ph = p;
                wraps[k] = -1.0f;
            }
            else
            {
                bool stepWrapped = false;
                float fraction = 0.0f;
                advancePhase (ph, inc, stepWrapped, fraction);
                wraps[k] = stepWrapped ? fraction : -1.0f;
            }
        }
        else
        {
            ph = wrapPhase (ph + inc);
        }
    };

    int s = from;
    const int leanEnd = to - 1;
    if ((s & 1) != 0 && s < leanEnd)
    {
        inc = frequency[s >> 1] * rate;
        step (s++);
    }
    for (; s + 2 <= leanEnd; s += 2)   // a host sample's two steps share its increment
    {
        inc = frequency[s >> 1] * rate;
        step (s);
        step (s + 1);
    }
    if (s < leanEnd)
    {
        inc = frequency[s >> 1] * rate;
        step (s++);
    }

    // The last step, which leaves the wrap state behind.
    for (; s < to; ++s)
    {
        inc = frequency[s >> 1] * rate;
        if constexpr (keepPhases)
            phases[s] = ph;

        advancePhase (ph, inc, hasWrapped, wrapAt);

        if constexpr (keepWraps)
            wraps[s] = hasWrapped ? wrapAt : -1.0f;
    }
    phase = ph;
    increment = inc;
    wrapped = hasWrapped;
    wrapFraction = wrapAt;
}

/** The first step in [from, to) at which the partner wrapped (a wrap fraction >= 0), or `to`. */
int nextPartnerWrap (const float* partnerWraps, int from, int to) noexcept
{
    int s = from;
#if ORVANTH_HAS_FLOAT_QUAD
    for (; s + 4 <= to; s += 4)   // wraps are rare: four steps per test
        if (const int hits = isAtLeast (FloatQuad::load (partnerWraps + s), FloatQuad (0.0f)).lanes())
            return s + (hits & 1 ? 0 : hits & 2 ? 1 : hits & 4 ? 2 : 3);
#endif
    for (; s < to; ++s)
        if (partnerWraps[s] >= 0.0f)
            return s;
    return to;
}
} // namespace

bool OscillatorLanes::sameFrequencies (const OscillatorLanes& other, int numSamples) const noexcept
{
    return allEqual (frequency, other.frequency, numSamples);
}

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
        syncFraction = clampOf (partner->wrapFraction, 0.0f, 1.0f);
        const float before = shapedValue (phase, effectiveDcw);
        phase = wrapPhase ((1.0f - syncFraction) * increment);
        syncStep = shapedValue (phase, effectiveDcw) - before;
        synced = true;
    }

    const float envelopeDcw = clampOf (dcwEnvelope.getNextSample() * dcwDepth, 0.0f, 1.0f);
    effectiveDcw = std::min (clampOf (1.0f - dcwCapSlope * speed, 0.0f, 1.0f), envelopeDcw);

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

    // Phases stay within the cycle while every increment is finite (wrapPhase sees to it).
    const bool startsInCycle = ph >= 0.0f && ph <= 1.0f;

    // Shaping (restarts and fades only) reads the settings of the step from the fields.
    auto settle = [this, &lanes] (int i)
    {
        pulseWidth = lanes.pulseWidth[i];
        morph = lanes.morph[i];
    };

    // The envelope's values wait in the DCW buffer and become DCWs after the loop, in one
    // vectorised pass; a restart reads the DCW of the step before from its envelope value.
    float* envelope = scratch.dcw;
    renderEnvelope<false> (dcwEnvelope, envelope, numSteps);
    auto dcwBefore = [&] (int s)
    {
        const int i = (s - 1) >> 1;
        return s > 0 ? stepDcw (lanes.frequency[i], lanes.dcwDepth[i], rate, envelope[s - 1]) : dcwNow;
    };

    // A run of steps with no restart and no fade: only the phase recurs.
    auto plainRun = [&] (int from, int to)
    {
        if (from >= to)
            return;
        auto* run = sound ? (ownWraps != nullptr ? runPhases<true, true> : runPhases<true, false>)
                          : (ownWraps != nullptr ? runPhases<false, true> : runPhases<false, false>);
        run (lanes.frequency, rate, from, to, ph, inc, hasWrapped, wrapAt, scratch.phase, ownWraps);
    };

    const auto restartsAt = [syncing, partnerWraps] (int s) { return syncing && partnerWraps[s] >= 0.0f; };

    // A step with a restart or within a fade.
    auto sparseStep = [&] (int s)
    {
        const int i = s >> 1;
        inc = lanes.frequency[i] * rate;

        if (restartsAt (s))
        {
            const float syncFraction = clampOf (partnerWraps[s], 0.0f, 1.0f);
            float syncStep = 0.0f;
            if (sound)
            {
                settle (i);
                const float dcwThen = dcwBefore (s);
                const float before = shapedValue (ph, dcwThen);
                ph = wrapPhase ((1.0f - syncFraction) * inc);
                syncStep = shapedValue (ph, dcwThen) - before;
            }
            else
            {
                ph = wrapPhase ((1.0f - syncFraction) * inc);
            }

            // The sample after a restart lies (1 - c) of a period past the step: its PolyBLEP
            // residual is -c^2 of half the step. The sample before the step has already gone out.
            if (sound && std::abs (syncStep) > minSyncStep)
            {
                scratch.syncStep[syncEvents] = s;
                scratch.syncTerm[syncEvents] = syncFraction * syncFraction * 0.5f * syncStep;
                ++syncEvents;
            }
        }

        if (sound)
            scratch.phase[s] = ph;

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
    };

    // 1. Phases step by step, the part that must stay recursive: plain runs between the
    //    sparse restarts and fade steps.
    for (int s = 0; s < numSteps;)
    {
        if (fadeLeft > 0 || restartsAt (s))
        {
            sparseStep (s++);
            continue;
        }

        const int end = syncing ? nextPartnerWrap (partnerWraps, s + 1, numSteps) : numSteps;
        plainRun (s, end);
        s = end;
    }

    // The pulse-width wave's edges, smoothed.
    if (sound && pwm)
    {
        for (int s = 0; s < numSteps; ++s)
        {
            const int i = s >> 1;
            const float ps = scratch.phase[s];
            const float speed = std::abs (lanes.frequency[i] * rate);   // residuals are symmetric in time
            float fallingEdge = ps - lanes.pulseWidth[i];
            if (fallingEdge < 0.0f)
                fallingEdge += 1.0f;

            float residual = -polyBlep (fallingEdge, speed);
            if (! restartsAt (s))   // a restart replaces the rising edge at phase 0; the sync step covers it
                residual += polyBlep (ps, speed);
            scratch.edge[s] = residual;
        }
    }

    // 2. The DCWs over the whole block.
    bool inCycle = startsInCycle;
    if (numSteps > 0)
    {
        const int last = (numSteps - 1) >> 1;
        if (sound)
        {
            inCycle = envelopeToDcw (lanes, rate, envelope, numSteps) && inCycle;
            dcwNow = envelope[numSteps - 1];
        }
        else
        {
            dcwNow = stepDcw (lanes.frequency[last], lanes.dcwDepth[last], rate, envelope[numSteps - 1]);
        }
    }

    // The running state back into the fields, with the settings of the block's last step.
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

    if (! sound)
        return;

    // 3. The waveform over the whole block.
    shapeSteps (numSteps, lanes, scratch, out, inCycle);

    // 4. The corrections in the order tick() applies them.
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
        spreadOverSteps (lanes.pulseWidth, scratch.pulseWidth, numSteps);
        spreadOverSteps (lanes.morph, scratch.morph, numSteps);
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

    // A morph that holds still over the block: both waves in one pass.
    const bool knownWave = wave >= 0 && wave < numPdWaves;
    const int next = wave + 1 < numPdWaves ? wave + 1 : 0;
    if (knownWave && morphs == nullptr && fixedMorph > 0.0f
        && pdMorphBlock (wave, phases, scratch.dcw, engineResonance, waveGain, rmsGains[next], fixedMorph, out,
                         numSteps, inCycle))
        return;

    pdWaveformBlock (wave, phases, scratch.dcw, engineResonance, waveGain, out, numSteps, inCycle);

    if (! knownWave)
        return;

    bool anyMorph = false;
    if (morphs != nullptr)
        for (int s = 0; s < numSteps; ++s)
            anyMorph = anyMorph || morphs[s] > 0.0f;
    else
        anyMorph = fixedMorph > 0.0f;

    if (! anyMorph)
        return;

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
} // namespace orvanth::dsp
