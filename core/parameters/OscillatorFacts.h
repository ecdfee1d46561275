#pragma once

#include "core/parameters/ParameterFacts.h"

/** The parameters that each of the two oscillators has, as rows of the facts table:
    code written once for either oscillator names its parameters through these. */
struct OscillatorFacts
{
    const ParameterFact& wave;
    const ParameterFact& dcwDepth;
    const ParameterFact& dcwAttack;
    const ParameterFact& dcwDecay;
    const ParameterFact& dcwSustain;
    const ParameterFact& dcwRelease;
    const ParameterFact& level;
    const ParameterFact& pulseWidth;
    const ParameterFact& semitone;
    const ParameterFact& fine;
    const ParameterFact& sync;
};

inline constexpr OscillatorFacts osc1Facts { ParameterFacts::osc1Wave,       ParameterFacts::osc1DcwDepth,
                                             ParameterFacts::osc1DcwAttack,  ParameterFacts::osc1DcwDecay,
                                             ParameterFacts::osc1DcwSustain, ParameterFacts::osc1DcwRelease,
                                             ParameterFacts::osc1Level,      ParameterFacts::osc1PulseWidth,
                                             ParameterFacts::osc1Semitone,   ParameterFacts::osc1Fine,
                                             ParameterFacts::syncOsc1 };

inline constexpr OscillatorFacts osc2Facts { ParameterFacts::osc2Wave,       ParameterFacts::osc2DcwDepth,
                                             ParameterFacts::osc2DcwAttack,  ParameterFacts::osc2DcwDecay,
                                             ParameterFacts::osc2DcwSustain, ParameterFacts::osc2DcwRelease,
                                             ParameterFacts::osc2Level,      ParameterFacts::osc2PulseWidth,
                                             ParameterFacts::osc2Semitone,   ParameterFacts::osc2Fine,
                                             ParameterFacts::syncOsc2 };

/** The parameters of oscillator 2 for 2, of oscillator 1 for any other number. */
constexpr const OscillatorFacts& oscillatorFacts (int oscillator) noexcept
{
    return oscillator == 2 ? osc2Facts : osc1Facts;
}
