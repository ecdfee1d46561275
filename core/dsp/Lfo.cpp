/*
 * Runs the host-rate LFO. update() takes the knob values every host sample and clamps them,
 * re-deriving the tempo division only when the division's rate value changes. updateIncrement()
 * turns either the free rate or tempo / 60 / beats into a per-sample phase step. nextValue(),
 * render(), advance() and skip() all move the phase through stepPhase, so a sample-and-hold value
 * is redrawn on each wrap whichever path runs, and the random sequence does not depend on whether
 * the output is heard. prepare() resets the phase, shape, held value and seed, so the output after
 * it repeats.
 */
#include "core/dsp/Lfo.h"

#include "core/dsp/CycleTrig.h"
#include "core/dsp/ModulationSources.h"

#include <algorithm>
#include <cmath>

namespace orvanth::dsp
{
// Beats per cycle, listed in the order lfoSyncDivisionIndex steps through them. For example "1/4"
// is one beat, so at 120 bpm it runs at 120 / 60 / 1 = 2 Hz.
const std::array<LfoSyncDivision, numLfoSyncDivisions> lfoSyncDivisions { {
    { "1/1", 4.0f },
    { "1/2", 2.0f },
    { "1/3", 4.0f / 3.0f },
    { "1/4", 1.0f },
    { "1/6", 2.0f / 3.0f },
    { "1/8", 0.5f },
    { "1/12", 1.0f / 3.0f },
    { "1/16", 0.25f },
    { "1/24", 1.0f / 6.0f },
    { "1/32", 0.125f },
} };

namespace
{
constexpr float secondsPerMinute = 60.0f;

float fractionalPart (float x) noexcept
{
    return x - std::floor (x);
}
} // namespace

int lfoSyncDivisionIndex (float normalisedRate) noexcept
{
    // NaN falls to the slowest division.
    const float n = normalisedRate > 0.0f ? std::min (normalisedRate, 1.0f) : 0.0f;
    // There are nine steps between ten divisions: a knob at 0.5 gives 4.5, which std::round takes
    // to 5 ("1/8"); the clamp below keeps the index inside the table.
    const int index = (int) std::round (n * (float) (numLfoSyncDivisions - 1));
    return juce::jlimit (0, numLfoSyncDivisions - 1, index);
}

float lfoSyncedRate (float beatsPerMinute, float beats) noexcept
{
    // A beats value of zero or less gives 0 Hz rather than a division by zero; 120 bpm with 0.5
    // beats gives 120 / 60 / 0.5 = 4 Hz.
    return beats > 0.0f ? beatsPerMinute / secondsPerMinute / beats : 0.0f;
}

int lfoSyncDivisionIndex (const juce::NormalisableRange<float>& rateRange, float rate) noexcept
{
    // Out-of-range and NaN rates are brought into the range first (NaN to its start).
    const float inRange = rate >= rateRange.start ? std::min (rate, rateRange.end) : rateRange.start;
    return lfoSyncDivisionIndex (rateRange.convertTo0to1 (inRange));
}

void Lfo::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // A zero inverse rate makes every increment 0, so a bad sample rate leaves the LFO standing
    // still instead of dividing by zero.
    inverseRate = newSampleRate > 0.0 ? (float) (1.0 / newSampleRate) : 0.0f;
    phase = 0.0f;
    sampleHoldValue = 0.0f;
    // The shape restarts too, so the first update after every prepare behaves alike.
    shape = sine;
    divisionKnown = false;
    // Re-seeding makes the sample-and-hold sequence start over identically after each prepare.
    random.setSeed (seed);
    updateIncrement();
}

void Lfo::setTempo (float beatsPerMinute) noexcept
{
    tempo = beatsPerMinute > 0.0f && std::isfinite (beatsPerMinute) ? beatsPerMinute : defaultTempo;

    if (synced)
        updateIncrement();
}

void Lfo::update (float rateHz, float rateForDivision, const juce::NormalisableRange<float>& rateRange,
                  int shapeIndex, bool syncOn, float phaseDegrees) noexcept
{
    // NaN fails the comparison and becomes minFreeRate.
    freeRate = rateHz > minFreeRate ? std::min (rateHz, maxFreeRate) : minFreeRate;

    // Written as a negated equality so that a NaN value, which never equals itself, is re-derived
    // instead of being treated as unchanged.
    if (! divisionKnown || ! (rateForDivision == lastRateForDivision))
    {
        divisionIndex = lfoSyncDivisionIndex (rateRange, rateForDivision);
        lastRateForDivision = rateForDivision;
        divisionKnown = true;
    }

    // Every table entry (0.125 to 4 beats) lies inside minBeats..maxBeats, so the clamp leaves
    // them as they are.
    beats = juce::jlimit (minBeats, maxBeats, lfoSyncDivisions[(size_t) divisionIndex].beats);

    const int newShape = juce::jlimit (0, numShapes - 1, shapeIndex);

    // The draw happens only on the switch into sample-and-hold; drawing on every update would
    // change the held value each host sample.
    if (newShape != shape && newShape == sampleAndHold)
        sampleHoldValue = drawHeldValue();

    shape = newShape;
    synced = syncOn;
    updateIncrement();
    // Degrees become cycles: 90 degrees gives an offset of 0.25.
    phaseOffset = std::isfinite (phaseDegrees) ? phaseDegrees / 360.0f : 0.0f;
}

void Lfo::updateIncrement() noexcept
{
    // For example, a free rate of 2 Hz at 48000 Hz gives a step of about 4.17e-5 cycles per
    // sample.
    increment = (synced ? lfoSyncedRate (tempo, beats) : freeRate) * inverseRate;
}

void Lfo::restart() noexcept
{
    phase = 0.0f;
    sampleHoldValue = shape == sampleAndHold ? drawHeldValue() : 0.0f;
}

float Lfo::currentValue() const noexcept
{
    // The offset is added before wrapping, so the stored phase itself stays within 0..1.
    const float x = fractionalPart (phase + phaseOffset);

    switch (shape)
    {
        case sine:          return sinCycles (x);
        // Triangle: x = 0 gives -1, 0.25 gives 0, 0.5 gives 1, and the value falls back towards -1
        // as x nears 1.
        case triangle:      return x < 0.5f ? 4.0f * x - 1.0f : 3.0f - 4.0f * x;
        case square:        return x < 0.5f ? 1.0f : -1.0f;
        case sampleAndHold: return sampleHoldValue;
        default:            return 0.0f;
    }
}

float Lfo::nextValue() noexcept
{
    const float value = currentValue();
    advance();
    return value;
}

void Lfo::advance() noexcept
{
    stepPhase (phase);
}

void Lfo::stepPhase (float& p) noexcept
{
    p += increment;

    // A new held value is drawn only on a wrap, so sample-and-hold changes once per cycle.
    if (p >= 1.0f)
    {
        p = fractionalPart (p);

        if (shape == sampleAndHold)
            sampleHoldValue = drawHeldValue();
    }
}

void Lfo::render (float* out, int count) noexcept
{
    // The shape holds still between calls to update: its choice is taken once, not per sample.
    // The phase runs in a local, so the stores into `out` need not reload it.
    auto run = [this, out, count] (auto valueAt)
    {
        float p = phase;
        for (int i = 0; i < count; ++i)
        {
            out[i] = valueAt (p);
            stepPhase (p);
        }
        phase = p;
    };

    switch (shape)
    {
        case sine:          run ([this] (float p) { return sinCycles (fractionalPart (p + phaseOffset)); }); break;
        case triangle:      run ([this] (float p) { const float x = fractionalPart (p + phaseOffset);
                                                    return x < 0.5f ? 4.0f * x - 1.0f : 3.0f - 4.0f * x; }); break;
        case square:        run ([this] (float p) { return fractionalPart (p + phaseOffset) < 0.5f ? 1.0f : -1.0f; }); break;
        case sampleAndHold: run ([this] (float) { return sampleHoldValue; }); break;
        default:            run ([] (float) { return 0.0f; }); break;
    }
}

void Lfo::skip (int count) noexcept
{
    float p = phase;
    for (int i = 0; i < count; ++i)
        stepPhase (p);
    phase = p;
}

float Lfo::drawHeldValue() noexcept
{
    return bipolarRandom (random);
}
} // namespace orvanth::dsp
