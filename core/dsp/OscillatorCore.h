#pragma once

#include "core/dsp/PdWaveform.h"
#include "core/dsp/TwinFields.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace orvanth::dsp
{
/** What an oscillator core reads over one chunk: one value per host sample, each covering
    two oversampled steps. Every pointer spans the chunk. */
struct OscillatorLanes
{
    const float* frequency = nullptr;   ///< Hz
    const float* dcwDepth = nullptr;
    const float* pulseWidth = nullptr;
    const float* morph = nullptr;
    bool shapeMoves = true;             ///< pulse width or morph differ within the chunk

    /** True when `other` plays the same frequency (==) at each of numSamples host samples. */
    bool sameFrequencies (const OscillatorLanes& other, int numSamples) const noexcept;
};

/** Work space of OscillatorCore::renderSteps, each buffer at least as long as the steps. */
struct OscillatorScratch
{
    float* phase = nullptr;
    float* dcw = nullptr;
    float* edge = nullptr;       ///< PolyBLEP residuals of the pulse-width wave
    float* pulseWidth = nullptr;
    float* morph = nullptr;
    float* target = nullptr;     ///< the morph's target wave
    float* fadeOld = nullptr;
    float* fadeGain = nullptr;
    float* syncTerm = nullptr;
    int* syncStep = nullptr;
};

/** One phase-distortion oscillator running at the oversampled rate: a wave of
    `pdWaveform` with a DCW envelope, a DCW cap at high pitch, hard sync to a partner
    core, a band-limited pulse-width wave, a morph toward the next wave and a short
    cross-fade when its phase is restarted. Plays negative frequencies backwards.
    Audio thread only; the engine writes the public settings directly. */
class OscillatorCore
{
public:
    OscillatorCore() noexcept;

    /** Sets the (oversampled) rate and resets phase, sync and fade state. */
    void prepare (double rate) noexcept;

    /** Returns the next output sample and advances the phase. */
    float tick() noexcept;

    /** Renders numSteps oversampled steps exactly as numSteps calls of tick() would, with the
        settings read from `lanes` (step s reads host sample s / 2). `partnerWraps[s]` is the
        partner's wrap fraction as tick() would see it at step s, negative for none (null: the
        partner never wraps); `ownWraps` (optional) receives this core's. With `out` null the
        core only moves on, computing no samples. */
    void renderSteps (const OscillatorLanes& lanes, int numSteps, const float* partnerWraps, float* ownWraps,
                      float* out, const OscillatorScratch& scratch) noexcept;

    /** Takes over the running state of a twin (isTwinOf before both rendered the same lanes). */
    void followTwinState (const OscillatorCore& twin) noexcept;

    /** Restarts the phase at newPhase and fades the old waveform out over fadeLength samples. */
    void resetPhase (float newPhase) noexcept;

    /** True when this core's next tick would give exactly what `other`'s gives: equal state and
        settings, and neither synced (their partners differ). Their DCW envelopes are taken to
        run in step, as the engine drives both channels' envelopes alike. */
    bool isTwinOf (const OscillatorCore& other) const noexcept;

    /** The core's plain fields, each once with its twin role (see TwinFields.h):
        sampleRate      oversampled rate
        inverseRate     1 / sampleRate, 0 when the rate is not positive
        phase           cycle position in [0, 1)
        increment       phase advance per sample of the last tick
        frequency       Hz, may be negative (plays backwards)
        dcwDepth        0..1, scales the DCW envelope
        waveGain        `waveRmsGains` entry of the current wave
        wave            wave index 0..9
        pulseWidth      0.05..0.95, used by wave 8
        morph           0..1 blend toward wave (wave + 1) mod 10
        syncEnabled     restart whenever the partner wraps
        wrapped         the phase wrapped during the last tick
        wrapFraction    share of the last tick's period before the wrap
        fadeLength      phase-reset fade length in samples
        fadeCounter     fade samples still to go
        fadePhase       phase of the waveform fading out
        fadeDcw         DCW of the waveform fading out
        effectiveDcw    DCW used on the last tick */
#define ORVANTH_OSCILLATOR_CORE_FIELDS(X) \
    X (double, sampleRate, 44100.0, twinOwn) \
    X (float, inverseRate, 1.0f / 44100.0f, twinMatch) \
    X (float, phase, 0.0f, twinBoth) \
    X (float, increment, 0.0f, twinCarry) \
    X (float, frequency, 0.0f, twinMatch) \
    X (float, dcwDepth, 0.0f, twinMatch) \
    X (float, waveGain, 1.0f, twinMatch) \
    X (std::int32_t, wave, 0, twinMatch) \
    X (float, pulseWidth, 0.5f, twinMatch) \
    X (float, morph, 0.0f, twinMatch) \
    X (bool, syncEnabled, false, twinOwn) \
    X (bool, wrapped, false, twinCarry) \
    X (float, wrapFraction, 0.0f, twinCarry) \
    X (std::int32_t, fadeLength, 1, twinMatch) \
    X (std::int32_t, fadeCounter, 0, twinBoth) \
    X (float, fadePhase, 0.0f, twinBoth) \
    X (float, fadeDcw, 0.0f, twinMatch) \
    X (float, effectiveDcw, 0.0f, twinBoth)

    ORVANTH_OSCILLATOR_CORE_FIELDS (ORVANTH_TWIN_DECLARE)

    juce::ADSR dcwEnvelope;                 ///< DCW envelope at sampleRate
    OscillatorCore* partner = nullptr;      ///< sync partner, not owned

private:
    float pulseValue (float p) const noexcept { return pulseValueAt (p, pulseWidth); }
    static float pulseValueAt (float p, float width) noexcept
    {
        // The square's mean is 2w - 1; the offset term takes it out at any width.
        return (p < width ? 1.0f : -1.0f) + (1.0f - 2.0f * width);
    }
    void shapeSteps (int numSteps, const OscillatorLanes& lanes, const OscillatorScratch& scratch, float* out,
                     bool inCycle) const noexcept;

    const float* rmsGains = waveRmsGains();  // the table, looked up once rather than per sample
    float shapedValue (float p, float dcw) const noexcept;

    JUCE_LEAK_DETECTOR (OscillatorCore)
};

inline bool OscillatorCore::isTwinOf (const OscillatorCore& other) const noexcept
{
    // A synced core's next tick depends on its partner, and partners differ.
    if (syncEnabled || other.syncEnabled)
        return false;

    bool same = true;
    ORVANTH_OSCILLATOR_CORE_FIELDS (ORVANTH_TWIN_MATCH)
    return same;
}
} // namespace orvanth::dsp
