#include "core/dsp/EngineParameters.h"

namespace
{
EngineParameters::Value fetch (const juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    return tree.getRawParameterValue (id);
}
} // namespace

void EngineParameters::bindParameters (const juce::AudioProcessorValueTreeState& tree)
{
    phaseMode = fetch (tree, "phaseMode");
    mode = fetch (tree, "mode");
    detuneMode = fetch (tree, "detuneMode");
    stereoMode = fetch (tree, "stereoMode");
    stereoWidth = fetch (tree, "stereoWidth");
    osc1Wave = fetch (tree, "osc1Wave");
    osc2Wave = fetch (tree, "osc2Wave");
    subWave = fetch (tree, "subWave");
    subMode = fetch (tree, "subMode");
    subOctave = fetch (tree, "subOctave");
    subSemitone = fetch (tree, "subSemitone");
    subFine = fetch (tree, "subFine");
    syncOsc1 = fetch (tree, "syncOsc1");
    syncOsc2 = fetch (tree, "syncOsc2");
    driveMode = fetch (tree, "driveMode");
    drivePosition = fetch (tree, "drivePosition");
    driveAutoMakeup = fetch (tree, "driveAutoMakeup");
    filterModel = fetch (tree, "filterModel");
    noiseColour = fetch (tree, "noiseColour");
    subRouting = fetch (tree, "subRouting");
    velToFilterEnv = fetch (tree, "velToFilterEnv");
    velToDrive = fetch (tree, "velToDrive");
    osc2PhaseOffset = fetch (tree, "osc2PhaseOffset");
    lfo1Retrig = fetch (tree, "lfo1Retrig");
    glideTime = fetch (tree, "glideTime");
    octave = fetch (tree, "octave");
    osc1Level = fetch (tree, "osc1Level");
    osc2Level = fetch (tree, "osc2Level");
    subLevel = fetch (tree, "subLevel");
    subDriveSend = fetch (tree, "subDriveSend");
    drive = fetch (tree, "drive");
    osc2Detune = fetch (tree, "osc2Detune");
    osc2DetuneHz = fetch (tree, "osc2DetuneHz");
    osc1DcwDepth = fetch (tree, "osc1DcwDepth");
    osc2DcwDepth = fetch (tree, "osc2DcwDepth");
    oscDrift = fetch (tree, "oscDrift");
    subDcwDepth = fetch (tree, "subDcwDepth");
    filterCutoff = fetch (tree, "filterCutoff");
    filterReso = fetch (tree, "filterReso");
    filterEnvAmount = fetch (tree, "filterEnvAmount");
    outputGain = fetch (tree, "outputGain");
    lfo1Rate = fetch (tree, "lfo1Rate");
    lfo1Depth = fetch (tree, "lfo1Depth");
    lfo1Phase = fetch (tree, "lfo1Phase");
    noiseLevel = fetch (tree, "noiseLevel");
    noiseRouting = fetch (tree, "noiseRouting");
    osc1PulseWidth = fetch (tree, "osc1PulseWidth");
    osc2PulseWidth = fetch (tree, "osc2PulseWidth");
    osc1Semitone = fetch (tree, "osc1Semitone");
    osc1Fine = fetch (tree, "osc1Fine");
    osc2Semitone = fetch (tree, "osc2Semitone");
    osc2Fine = fetch (tree, "osc2Fine");
    driveGain = fetch (tree, "driveGain");
    driveMix = fetch (tree, "driveMix");
    filterEnabled = fetch (tree, "filterEnabled");
    monoLowEnabled = fetch (tree, "monoLowEnabled");
    monoLowFreq = fetch (tree, "monoLowFreq");
    reeseBeat = fetch (tree, "reeseBeat");
    reeseSpread = fetch (tree, "reeseSpread");
    reeseLock = fetch (tree, "reeseLock");
    pdMorphAmount = fetch (tree, "pdMorphAmount");
    phaseMix = fetch (tree, "phaseMix");
    phaseStereo = fetch (tree, "phaseStereo");
    phaseNotch = fetch (tree, "phaseNotch");
    feedbackAmount = fetch (tree, "feedbackAmount");
    feedbackTone = fetch (tree, "feedbackTone");
    feedbackPosition = fetch (tree, "feedbackPosition");

    lfo1Shape = fetch (tree, "lfo1Shape");
    lfo1Sync = fetch (tree, "lfo1Sync");

    if (auto* rate = dynamic_cast<juce::RangedAudioParameter*> (tree.getParameter ("lfo1Rate")))
        lfoRateRange = rate->getNormalisableRange();
}

void EngineParameters::bindModSlots (const juce::AudioProcessorValueTreeState& tree)
{
    for (int i = 0; i < (int) modSlots.size(); ++i)
    {
        const auto n = juce::String (i + 1);
        modSlots[(size_t) i] = { fetch (tree, "mod" + n + "Source"), fetch (tree, "mod" + n + "Dest"),
                                 fetch (tree, "mod" + n + "Amount"), fetch (tree, "matrix" + n + "Curve") };
    }
}

EngineParameters::Envelope EngineParameters::bindEnvelope (const juce::AudioProcessorValueTreeState& tree,
                                                           const juce::String& prefix)
{
    return { fetch (tree, prefix + "Attack"), fetch (tree, prefix + "Decay"),
             fetch (tree, prefix + "Sustain"), fetch (tree, prefix + "Release") };
}

void EngineParameters::bindAll (const juce::AudioProcessorValueTreeState& tree)
{
    bindParameters (tree);
    bindModSlots (tree);
    ampEnvelope = bindEnvelope (tree, "amp");
    filterEnvelope = bindEnvelope (tree, "filter");
    osc1DcwEnvelope = bindEnvelope (tree, "osc1Dcw");
    osc2DcwEnvelope = bindEnvelope (tree, "osc2Dcw");
}
