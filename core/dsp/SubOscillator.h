#pragma once

#include "core/dsp/PdWaveform.h"
#include "core/dsp/TwinFields.h"

#include <cstdint>

namespace orvanth::dsp
{
/** The sub oscillator's plain fields, each once with its twin role (see TwinFields.h):
    sampleRate      oversampled rate
    inverseRate     1 / sampleRate, 0 when the rate is not positive
    phase           cycle position in [0, 1)
    increment       phase advance per sample, may be negative
    mode            0 sine, 1 pd
    wave            wave index of "pd" mode
    dcw             DCW of "pd" mode, 0..1
    waveGain        `waveRmsGains` entry of the wave
    fadeLength      phase-reset fade length in samples
    fadeCounter     fade samples still to go
    fadePhase       phase of the waveform fading out */
#define ORVANTH_SUB_OSCILLATOR_FIELDS(X) \
    X (double, sampleRate, 44100.0, twinOwn) \
    X (float, inverseRate, 1.0f / 44100.0f, twinOwn) \
    X (float, phase, 0.0f, twinBoth) \
    X (float, increment, 0.0f, twinMatch) \
    X (std::int32_t, mode, sineMode, twinMatch) \
    X (std::int32_t, wave, 0, twinMatch) \
    X (float, dcw, 0.0f, twinMatch) \
    X (float, waveGain, 1.0f, twinMatch) \
    X (std::int32_t, fadeLength, 1, twinMatch) \
    X (std::int32_t, fadeCounter, 0, twinBoth) \
    X (float, fadePhase, 0.0f, twinBoth)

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

    /** True when this sub's next step would give exactly what `other`'s gives (equal state and settings). */
    bool isTwinOf (const SubOscillator& other) const noexcept
    {
        bool same = true;
        ORVANTH_SUB_OSCILLATOR_FIELDS (ORVANTH_TWIN_MATCH)
        return same;
    }

    /** Renders numSteps steps, reading `increments` and `dcws` per host sample (step s reads
        s / 2); with `out` null the sub only moves on, as it would sounding. Each step is the
        wave at the phase, cross-faded from the old phase's while a restart's fade runs, then
        both phases advance by the increment. `phases`, `fadeOld`, `fadeGain` and `dcwSteps`
        are work space of numSteps values. */
    void renderSteps (const float* increments, const float* dcws, int numSteps, float* out,
                      float* phases, float* fadeOld, float* fadeGain, float* dcwSteps) noexcept;

    /** Takes over the running state of a twin (isTwinOf before both rendered the same lanes). */
    void followTwinState (const SubOscillator& twin) noexcept
    {
        ORVANTH_SUB_OSCILLATOR_FIELDS (ORVANTH_TWIN_CARRY)
    }

    /** Restarts at phase 0 and fades the old waveform out over fadeLength samples. */
    void resetPhase() noexcept;

    /** The wave at phase p with the present mode, wave, DCW and gain. */
    float valueAt (float p) const noexcept;

    ORVANTH_SUB_OSCILLATOR_FIELDS (ORVANTH_TWIN_DECLARE)
};
} // namespace orvanth::dsp
