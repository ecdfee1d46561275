#include "core/parameters/ParameterLayout.h"
#include "core/parameters/ChoiceLists.h"

#include <cmath>
#include <memory>

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

constexpr int parameterVersionHint = 1;

juce::ParameterID pid (const juce::String& id) { return { id, parameterVersionHint }; }

void addFloat (Layout& layout, const juce::String& id, const juce::String& name,
               juce::NormalisableRange<float> range, float defaultValue)
{
    layout.add (std::make_unique<juce::AudioParameterFloat> (pid (id), name, range, defaultValue));
}

void addLinear (Layout& layout, const juce::String& id, const juce::String& name,
                float min, float max, float defaultValue)
{
    addFloat (layout, id, name, { min, max }, defaultValue);
}

void addStepped (Layout& layout, const juce::String& id, const juce::String& name,
                 float min, float max, float defaultValue)
{
    addFloat (layout, id, name, { min, max, 1.0f }, defaultValue);
}

void addChoice (Layout& layout, const juce::String& id, const juce::String& name,
                const juce::StringArray& choices, int defaultIndex)
{
    layout.add (std::make_unique<juce::AudioParameterChoice> (pid (id), name, choices, defaultIndex));
}

void addBool (Layout& layout, const juce::String& id, const juce::String& name, bool defaultValue)
{
    layout.add (std::make_unique<juce::AudioParameterBool> (pid (id), name, defaultValue));
}

juce::String arrowName (const char* before, const char* after)
{
    // U+2192 RIGHTWARDS ARROW, spelled out in UTF-8
    return juce::String (before) + juce::String::fromUTF8 ("\xe2\x86\x92") + juce::String (after);
}
} // namespace

juce::NormalisableRange<float> makeLogRange (float min, float max)
{
    juce::NormalisableRange<float> range { min, max };

    if (min > 0.0f && max > 0.0f)
    {
        const float centre = std::sqrt (min * max);
        range.skew = std::log (0.5f) / std::log ((centre - min) / (max - min));
    }
    else
    {
        range.skew = 0.4f;
    }

    return range;
}

void addEnvelopeParameters (Layout& layout, const juce::String& idPrefix, const juce::String& namePrefix,
                            float attack, float decay, float sustain, float release)
{
    addFloat (layout, idPrefix + "Attack", namePrefix + " attack", makeLogRange (0.001f, 4.0f), attack);
    addFloat (layout, idPrefix + "Decay", namePrefix + " decay", makeLogRange (0.001f, 4.0f), decay);
    addLinear (layout, idPrefix + "Sustain", namePrefix + " sustain", 0.0f, 1.0f, sustain);
    addFloat (layout, idPrefix + "Release", namePrefix + " release", makeLogRange (0.001f, 4.0f), release);
}

Layout createParameterLayout()
{
    Layout layout;

    // Oscillator 1
    addChoice (layout, "osc1Wave", "osc 1 wave", waveChoices, 0);
    addLinear (layout, "osc1DcwDepth", "osc 1 dcw", 0.0f, 1.0f, 0.0f);
    addEnvelopeParameters (layout, "osc1Dcw", "osc 1 dcw", 0.005f, 0.5f, 0.8f, 0.3f);
    addLinear (layout, "osc1Level", "osc 1 level", -60.0f, 6.0f, 0.0f);
    addLinear (layout, "osc1PulseWidth", "osc 1 pw", 0.05f, 0.95f, 0.5f);
    addStepped (layout, "osc1Semitone", "osc 1 semitone", -12.0f, 12.0f, 0.0f);
    addStepped (layout, "osc1Fine", "osc 1 fine", -50.0f, 50.0f, 0.0f);
    addBool (layout, "syncOsc1", "osc 1 sync", false);

    // Oscillator 2
    addChoice (layout, "osc2Wave", "osc 2 wave", waveChoices, 0);
    addLinear (layout, "osc2DcwDepth", "osc 2 dcw", 0.0f, 1.0f, 0.0f);
    addEnvelopeParameters (layout, "osc2Dcw", "osc 2 dcw", 0.005f, 0.5f, 0.8f, 0.3f);
    addLinear (layout, "osc2Level", "osc 2 level", -60.0f, 6.0f, -60.0f);
    addLinear (layout, "osc2Detune", "osc 2 detune", -100.0f, 100.0f, 0.0f);
    addLinear (layout, "osc2DetuneHz", "osc 2 detune hz", -20.0f, 20.0f, 0.0f);
    addChoice (layout, "detuneMode", "detune mode", detuneModeChoices, 0);
    addLinear (layout, "osc2PhaseOffset", "osc 2 phase", -180.0f, 180.0f, 0.0f);
    addLinear (layout, "osc2PulseWidth", "osc 2 pw", 0.05f, 0.95f, 0.5f);
    addStepped (layout, "osc2Semitone", "osc 2 semitone", -12.0f, 12.0f, 0.0f);
    addStepped (layout, "osc2Fine", "osc 2 fine", -50.0f, 50.0f, 0.0f);
    addBool (layout, "syncOsc2", "osc 2 sync", false);
    addLinear (layout, "oscDrift", "drift", 0.0f, 1.0f, 0.0f);

    // Sub oscillator and noise
    addChoice (layout, "subMode", "sub mode", subModeChoices, 0);
    addChoice (layout, "subWave", "sub wave", waveChoices, 0);
    addChoice (layout, "subOctave", "sub octave", octaveChoices, 1);
    addStepped (layout, "subSemitone", "sub semitone", -12.0f, 12.0f, 0.0f);
    addStepped (layout, "subFine", "sub fine", -50.0f, 50.0f, 0.0f);
    addLinear (layout, "subDcwDepth", "sub dcw", 0.0f, 1.0f, 0.0f);
    addLinear (layout, "subLevel", "sub", -120.0f, 0.0f, -90.0f);
    addLinear (layout, "subDriveSend", "sub drive send", 0.0f, 1.0f, 1.0f);
    addChoice (layout, "subRouting", "sub routing", routingChoices, 0);
    addLinear (layout, "noiseLevel", "noise level", -90.0f, 0.0f, -90.0f);
    addChoice (layout, "noiseColour", "noise colour", noiseColourChoices, 0);
    addLinear (layout, "noiseRouting", "noise routing", 0.0f, 1.0f, 0.0f);
    addChoice (layout, "mode", "mode", mixModeChoices, 0);

    // Drive and feedback
    addLinear (layout, "driveMix", "drive mix", 0.0f, 1.0f, 1.0f);
    addLinear (layout, "drive", "drive", 0.0f, 24.0f, 0.0f);
    addLinear (layout, "velToDrive", arrowName ("vel", "drive"), 0.0f, 1.0f, 0.0f);
    addLinear (layout, "driveGain", "drive makeup", -12.0f, 24.0f, 0.0f);
    addBool (layout, "driveAutoMakeup", "auto makeup", false);
    addChoice (layout, "driveMode", "drive mode", driveModeChoices, 0);
    addChoice (layout, "drivePosition", "drive position", drivePositionChoices, 0);
    addLinear (layout, "feedbackAmount", "feedback", 0.0f, 1.0f, 0.0f);
    addFloat (layout, "feedbackTone", "feedback tone", makeLogRange (80.0f, 12000.0f), 2500.0f);
    addChoice (layout, "feedbackPosition", "feedback position", routingChoices, 0);

    // Filter
    addBool (layout, "filterEnabled", "filter enabled", true);
    addFloat (layout, "filterCutoff", "cutoff", makeLogRange (20.0f, 20000.0f), 20000.0f);
    addLinear (layout, "filterReso", "resonance", 0.0f, 1.0f, 0.0f);
    addLinear (layout, "filterEnvAmount", "env amount", -48.0f, 48.0f, 0.0f);
    addLinear (layout, "velToFilterEnv", arrowName ("vel", "filter"), 0.0f, 1.0f, 0.0f);
    addChoice (layout, "filterModel", "filter model", filterModelChoices, 0);
    addLinear (layout, "phaseMix", "phase mix", 0.0f, 1.0f, 0.5f);
    addLinear (layout, "phaseStereo", "phase stereo", 0.0f, 1.0f, 0.0f);
    addLinear (layout, "phaseNotch", "phase notch", 0.0f, 1.0f, 1.0f);
    addEnvelopeParameters (layout, "filter", "filter", 0.005f, 0.5f, 0.6f, 0.3f);

    // Amplitude and voice
    addEnvelopeParameters (layout, "amp", "amp", 0.005f, 0.1f, 1.0f, 0.2f);
    addFloat (layout, "glideTime", "glide", makeLogRange (0.0f, 2.0f), 0.0f);
    addBool (layout, "legato", "legato", false);
    addChoice (layout, "phaseMode", "phase", phaseModeChoices, 2);
    addChoice (layout, "stereoMode", "stereo", stereoModeChoices, 1);
    addLinear (layout, "stereoWidth", "stereo width", 0.0f, 1.0f, 0.0f);
    addChoice (layout, "octave", "octave", octaveChoices, 2);
    addLinear (layout, "reeseBeat", "beat", 0.0f, 20.0f, 0.0f);
    addLinear (layout, "reeseSpread", "spread", 0.0f, 1.0f, 0.0f);
    addBool (layout, "reeseLock", "lock", false);
    addLinear (layout, "pdMorphAmount", "pd morph", 0.0f, 1.0f, 0.0f);
    addBool (layout, "monoLowEnabled", "mono low", true);
    addFloat (layout, "monoLowFreq", "mono low freq", makeLogRange (40.0f, 300.0f), 120.0f);
    addLinear (layout, "outputGain", "output", -60.0f, 6.0f, -6.0f);

    // LFO
    addFloat (layout, "lfo1Rate", "lfo 1 rate", makeLogRange (0.05f, 20.0f), 1.0f);
    addLinear (layout, "lfo1Depth", "lfo 1 depth", 0.0f, 1.0f, 0.0f);
    addChoice (layout, "lfo1Shape", "lfo 1 shape", lfoShapeChoices, 0);
    addChoice (layout, "lfo1Sync", "lfo 1 sync", lfoSyncChoices, 0);
    addLinear (layout, "lfoSyncBpm", "sync bpm", 40.0f, 240.0f, 120.0f);
    addLinear (layout, "lfo1Phase", "lfo 1 phase", -180.0f, 180.0f, 0.0f);
    addChoice (layout, "lfo1Retrig", "lfo 1 retrig", lfoRetrigChoices, 0);

    // Modulation matrix
    for (int slot = 1; slot <= 4; ++slot)
    {
        const auto n = juce::String (slot);
        const bool first = slot == 1;
        addChoice (layout, "mod" + n + "Source", "mod " + n + " src", modSourceChoices, first ? sourceVelocity : sourceOff);
        addChoice (layout, "mod" + n + "Dest", "mod " + n + " dst", modDestinationChoices, first ? destAmp : destOff);
        addLinear (layout, "mod" + n + "Amount", "mod " + n + " amt", -1.0f, 1.0f, first ? 0.5f : 0.0f);
        addChoice (layout, "matrix" + n + "Curve", "mod " + n + " curve", curveChoices, 0);
    }

    return layout;
}
