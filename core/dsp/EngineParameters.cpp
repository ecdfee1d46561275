#include "core/dsp/EngineParameters.h"
#include "core/parameters/ParameterFacts.h"

namespace
{
/** One pointer of the engine and the parameter it reads. */
struct Binding
{
    EngineParameters::Value EngineParameters::*member;
    const ParameterFact& fact;
};

/** Every single pointer the engine reads, beside the envelopes and the matrix slots. */
const Binding bindings[] {
        { &EngineParameters::phaseMode, ParameterFacts::phaseMode },
        { &EngineParameters::mode, ParameterFacts::mode },
        { &EngineParameters::detuneMode, ParameterFacts::detuneMode },
        { &EngineParameters::stereoMode, ParameterFacts::stereoMode },
        { &EngineParameters::stereoWidth, ParameterFacts::stereoWidth },
        { &EngineParameters::osc1Wave, ParameterFacts::osc1Wave },
        { &EngineParameters::osc2Wave, ParameterFacts::osc2Wave },
        { &EngineParameters::subWave, ParameterFacts::subWave },
        { &EngineParameters::subMode, ParameterFacts::subMode },
        { &EngineParameters::subOctave, ParameterFacts::subOctave },
        { &EngineParameters::subSemitone, ParameterFacts::subSemitone },
        { &EngineParameters::subFine, ParameterFacts::subFine },
        { &EngineParameters::syncOsc1, ParameterFacts::syncOsc1 },
        { &EngineParameters::syncOsc2, ParameterFacts::syncOsc2 },
        { &EngineParameters::driveMode, ParameterFacts::driveMode },
        { &EngineParameters::drivePosition, ParameterFacts::drivePosition },
        { &EngineParameters::driveAutoMakeup, ParameterFacts::driveAutoMakeup },
        { &EngineParameters::filterModel, ParameterFacts::filterModel },
        { &EngineParameters::noiseColour, ParameterFacts::noiseColour },
        { &EngineParameters::subRouting, ParameterFacts::subRouting },
        { &EngineParameters::velToFilterEnv, ParameterFacts::velToFilterEnv },
        { &EngineParameters::velToDrive, ParameterFacts::velToDrive },
        { &EngineParameters::osc2PhaseOffset, ParameterFacts::osc2PhaseOffset },
        { &EngineParameters::lfo1Retrig, ParameterFacts::lfo1Retrig },
        { &EngineParameters::glideTime, ParameterFacts::glideTime },
        { &EngineParameters::octave, ParameterFacts::octave },
        { &EngineParameters::osc1Level, ParameterFacts::osc1Level },
        { &EngineParameters::osc2Level, ParameterFacts::osc2Level },
        { &EngineParameters::subLevel, ParameterFacts::subLevel },
        { &EngineParameters::subDriveSend, ParameterFacts::subDriveSend },
        { &EngineParameters::drive, ParameterFacts::drive },
        { &EngineParameters::osc2Detune, ParameterFacts::osc2Detune },
        { &EngineParameters::osc2DetuneHz, ParameterFacts::osc2DetuneHz },
        { &EngineParameters::osc1DcwDepth, ParameterFacts::osc1DcwDepth },
        { &EngineParameters::osc2DcwDepth, ParameterFacts::osc2DcwDepth },
        { &EngineParameters::oscDrift, ParameterFacts::oscDrift },
        { &EngineParameters::subDcwDepth, ParameterFacts::subDcwDepth },
        { &EngineParameters::filterCutoff, ParameterFacts::filterCutoff },
        { &EngineParameters::filterReso, ParameterFacts::filterReso },
        { &EngineParameters::filterEnvAmount, ParameterFacts::filterEnvAmount },
        { &EngineParameters::outputGain, ParameterFacts::outputGain },
        { &EngineParameters::lfo1Rate, ParameterFacts::lfo1Rate },
        { &EngineParameters::lfo1Depth, ParameterFacts::lfo1Depth },
        { &EngineParameters::lfo1Phase, ParameterFacts::lfo1Phase },
        { &EngineParameters::noiseLevel, ParameterFacts::noiseLevel },
        { &EngineParameters::noiseRouting, ParameterFacts::noiseRouting },
        { &EngineParameters::osc1PulseWidth, ParameterFacts::osc1PulseWidth },
        { &EngineParameters::osc2PulseWidth, ParameterFacts::osc2PulseWidth },
        { &EngineParameters::osc1Semitone, ParameterFacts::osc1Semitone },
        { &EngineParameters::osc1Fine, ParameterFacts::osc1Fine },
        { &EngineParameters::osc2Semitone, ParameterFacts::osc2Semitone },
        { &EngineParameters::osc2Fine, ParameterFacts::osc2Fine },
        { &EngineParameters::driveGain, ParameterFacts::driveGain },
        { &EngineParameters::driveMix, ParameterFacts::driveMix },
        { &EngineParameters::filterEnabled, ParameterFacts::filterEnabled },
        { &EngineParameters::monoLowEnabled, ParameterFacts::monoLowEnabled },
        { &EngineParameters::monoLowFreq, ParameterFacts::monoLowFreq },
        { &EngineParameters::reeseBeat, ParameterFacts::reeseBeat },
        { &EngineParameters::reeseSpread, ParameterFacts::reeseSpread },
        { &EngineParameters::reeseLock, ParameterFacts::reeseLock },
        { &EngineParameters::pdMorphAmount, ParameterFacts::pdMorphAmount },
        { &EngineParameters::phaseMix, ParameterFacts::phaseMix },
        { &EngineParameters::phaseStereo, ParameterFacts::phaseStereo },
        { &EngineParameters::phaseNotch, ParameterFacts::phaseNotch },
        { &EngineParameters::feedbackAmount, ParameterFacts::feedbackAmount },
        { &EngineParameters::feedbackTone, ParameterFacts::feedbackTone },
        { &EngineParameters::feedbackPosition, ParameterFacts::feedbackPosition },
        { &EngineParameters::lfo1Shape, ParameterFacts::lfo1Shape },
        { &EngineParameters::lfo1Sync, ParameterFacts::lfo1Sync }
};

/** The envelope pointers and the four parameters each reads. */
struct EnvelopeBinding
{
    EngineParameters::Envelope EngineParameters::*member;
    const ParameterFact& attack;
    const ParameterFact& decay;
    const ParameterFact& sustain;
    const ParameterFact& release;
};

const EnvelopeBinding envelopeBindings[] {
    { &EngineParameters::ampEnvelope, ParameterFacts::ampAttack, ParameterFacts::ampDecay, ParameterFacts::ampSustain, ParameterFacts::ampRelease },
    { &EngineParameters::filterEnvelope, ParameterFacts::filterAttack, ParameterFacts::filterDecay, ParameterFacts::filterSustain, ParameterFacts::filterRelease },
    { &EngineParameters::osc1DcwEnvelope, ParameterFacts::osc1DcwAttack, ParameterFacts::osc1DcwDecay, ParameterFacts::osc1DcwSustain, ParameterFacts::osc1DcwRelease },
    { &EngineParameters::osc2DcwEnvelope, ParameterFacts::osc2DcwAttack, ParameterFacts::osc2DcwDecay, ParameterFacts::osc2DcwSustain, ParameterFacts::osc2DcwRelease },
};

/** The tree's raw value for an identifier; a missing one is added to `missing`. */
EngineParameters::Value fetch (const juce::AudioProcessorValueTreeState& tree, const juce::String& id, juce::StringArray& missing)
{
    auto* value = tree.getRawParameterValue (id);
    if (value == nullptr)
        missing.add (id);
    return value;
}
} // namespace

juce::StringArray EngineParameters::bindAll (const juce::AudioProcessorValueTreeState& tree)
{
    juce::StringArray missing;

    for (const auto& b : bindings)
        this->*b.member = fetch (tree, b.fact.id, missing);

    for (const auto& e : envelopeBindings)
        this->*e.member = { fetch (tree, e.attack.id, missing), fetch (tree, e.decay.id, missing),
                            fetch (tree, e.sustain.id, missing), fetch (tree, e.release.id, missing) };

    for (int i = 0; i < (int) modSlots.size(); ++i)
        modSlots[(size_t) i] = { fetch (tree, slotParameterId (i + 1, SlotField::source), missing),
                                 fetch (tree, slotParameterId (i + 1, SlotField::destination), missing),
                                 fetch (tree, slotParameterId (i + 1, SlotField::amount), missing),
                                 fetch (tree, slotParameterId (i + 1, SlotField::curve), missing) };

    if (auto* rate = dynamic_cast<juce::RangedAudioParameter*> (tree.getParameter (ParameterFacts::lfo1Rate.id)))
        lfoRateRange = rate->getNormalisableRange();

    return missing;
}
