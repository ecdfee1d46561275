/*
 * Checks that the per-oscillator parameter facts point at the right identifiers: for oscillators 1
 * and 2, each of eleven fields read from oscillatorFacts must carry the id its pattern spells,
 * with the oscillator's number in place of #.
 */
#include "core/parameters/OscillatorFacts.h"

#include <gtest/gtest.h>

#include <utility>

TEST (OscillatorFacts, EachOscillatorNamesItsOwnRowOfEveryField)
{
    // Each field's rows differ only in the oscillator's number: a row of the other
    // oscillator, or of another field, taken by mistake shows here.
    using Field = const ParameterFact& (*) (const OscillatorFacts&);
    // Captureless lambdas convert to the plain function pointer Field, so one table holds an
    // accessor per field, including those nested in dcwEnvelope.
    const std::pair<const char*, Field> fields[] {
        { "osc#Wave", [] (const OscillatorFacts& f) -> const ParameterFact& { return f.wave; } },
        { "osc#DcwDepth", [] (const OscillatorFacts& f) -> const ParameterFact& { return f.dcwDepth; } },
        { "osc#DcwAttack", [] (const OscillatorFacts& f) -> const ParameterFact& { return f.dcwEnvelope.attack; } },
        { "osc#DcwDecay", [] (const OscillatorFacts& f) -> const ParameterFact& { return f.dcwEnvelope.decay; } },
        { "osc#DcwSustain", [] (const OscillatorFacts& f) -> const ParameterFact& { return f.dcwEnvelope.sustain; } },
        { "osc#DcwRelease", [] (const OscillatorFacts& f) -> const ParameterFact& { return f.dcwEnvelope.release; } },
        { "osc#Level", [] (const OscillatorFacts& f) -> const ParameterFact& { return f.level; } },
        { "osc#PulseWidth", [] (const OscillatorFacts& f) -> const ParameterFact& { return f.pulseWidth; } },
        { "osc#Semitone", [] (const OscillatorFacts& f) -> const ParameterFact& { return f.semitone; } },
        { "osc#Fine", [] (const OscillatorFacts& f) -> const ParameterFact& { return f.fine; } },
        { "syncOsc#", [] (const OscillatorFacts& f) -> const ParameterFact& { return f.sync; } },
    };

    // Each pattern has its # replaced: "osc#DcwAttack" for oscillator 2 expects "osc2DcwAttack",
    // and "syncOsc#" for oscillator 1 expects "syncOsc1"; 22 comparisons in all.
    for (int oscillator : { 1, 2 })
        for (const auto& [pattern, field] : fields)
            EXPECT_EQ (juce::String (field (oscillatorFacts (oscillator)).id),
                       juce::String (pattern).replace ("#", juce::String (oscillator)))
                << "oscillator " << oscillator;
}
