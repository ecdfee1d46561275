#pragma once

#include "core/dsp/PdWaveform.h"

#include <cstdint>

/** The sub oscillator of one channel, run at the oversampled rate: a plain sine
    ("sine" mode) or a phase-distortion wave ("pd" mode), with a short cross-fade when
    its phase is restarted. No sync, morph, PolyBLEP or DCW envelope. Audio thread only;
    the engine writes increment, mode, wave, waveGain and dcw directly. */
class SubOscillator
{
public:
    /** "subMode" choices. */
    enum Mode : int { sineMode = 0, pdMode = 1 };

    /** Sets the (oversampled) rate; clears phase, increment and any running fade. */
    void prepare (double rate) noexcept;

    /** Returns the next sample and advances the phase. */
    float tick() noexcept;

    /** Advances exactly as tick() does without computing a sample (for a silent sub). */
    void advance() noexcept;

    /** True when this sub's next tick would give exactly what `other`'s gives (equal state and settings). */
    bool isTwinOf (const SubOscillator& other) const noexcept
    {
        return phase == other.phase && increment == other.increment && mode == other.mode && wave == other.wave
            && dcw == other.dcw && waveGain == other.waveGain && fadeCounter == other.fadeCounter
            && fadeLength == other.fadeLength && fadePhase == other.fadePhase;
    }

    /** Renders numSteps steps exactly as numSteps calls of tick() would (or of advance() with
        `out` null), reading `increments` and `dcws` per host sample (step s reads s / 2).
        `phases`, `fadeOld` and `fadeGain` are work space of numSteps values. */
    void renderSteps (const float* increments, const float* dcws, int numSteps, float* out,
                      float* phases, float* fadeOld, float* fadeGain, float* dcwSteps) noexcept;

    /** Takes over the running state of a twin (isTwinOf before both rendered the same lanes). */
    void followTwinState (const SubOscillator& twin) noexcept
    {
        phase = twin.phase;
        fadeCounter = twin.fadeCounter;
        fadePhase = twin.fadePhase;
    }

    /** Restarts at phase 0 and fades the old waveform out over fadeLength samples. */
    void resetPhase() noexcept;

    double sampleRate = 44100.0;            ///< oversampled rate
    float inverseRate = 1.0f / 44100.0f;    ///< 1 / sampleRate, 0 when the rate is not positive
    float phase = 0.0f;                     ///< cycle position in [0, 1)
    float increment = 0.0f;                 ///< phase advance per sample, may be negative
    std::int32_t mode = sineMode;           ///< 0 sine, 1 pd
    std::int32_t wave = 0;                  ///< wave index of "pd" mode
    float dcw = 0.0f;                       ///< DCW of "pd" mode, 0..1
    float waveGain = 1.0f;                  ///< `waveRmsGains` entry of the wave
    std::int32_t fadeLength = 1;            ///< phase-reset fade length in samples
    std::int32_t fadeCounter = 0;           ///< fade samples still to go
    float fadePhase = 0.0f;                 ///< phase of the waveform fading out

private:
    float valueAt (float p) const noexcept;
};
