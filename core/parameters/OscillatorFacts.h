#pragma once

#include "core/parameters/ParameterFacts.h"

/** The parameters that each of the two oscillators has, as rows of the facts table:
    code written once for either oscillator names its parameters through these. */
struct OscillatorFacts
{
    const ParameterFact& wave;
    const ParameterFact& dcwDepth;
    const EnvelopeFacts& dcwEnvelope;
    const ParameterFact& level;
    const ParameterFact& pulseWidth;
    const ParameterFact& semitone;
    const ParameterFact& fine;
    const ParameterFact& sync;
};

/** The parameters of oscillator 2 for 2, of oscillator 1 for any other number. */
constexpr OscillatorFacts oscillatorFacts (int oscillator) noexcept
{
    using F = ParameterFacts;
    const bool second = oscillator == 2;
    return { second ? F::osc2Wave : F::osc1Wave,
             second ? F::osc2DcwDepth : F::osc1DcwDepth,
             second ? F::osc2DcwEnvelope : F::osc1DcwEnvelope,
             second ? F::osc2Level : F::osc1Level,
             second ? F::osc2PulseWidth : F::osc1PulseWidth,
             second ? F::osc2Semitone : F::osc1Semitone,
             second ? F::osc2Fine : F::osc1Fine,
             second ? F::syncOsc2 : F::syncOsc1 };
}
