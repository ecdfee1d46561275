/*
 * Defines the choice texts declared in the header. A text's position in its list is the index that
 * stored states hold, and the two modulation lists run in the same order as the source and
 * destination enums, so adding a text anywhere but the end shifts every later index.
 */
#include "core/parameters/ChoiceLists.h"

// Shared by both oscillators' wave choices and by the sub wave choice.
const juce::StringArray waveChoices { "saw", "square", "pulse", "sinepulse", "halfsine",
                                      "ressaw", "restriangle", "restrapezoid", "pwm", "respulse" };
const juce::StringArray detuneModeChoices { "cents", "hz" };
const juce::StringArray subModeChoices { "sine", "pd" };
// The sub octave defaults to index 1 ("-1") and the voice octave to index 2 ("0").
const juce::StringArray octaveChoices { "-2", "-1", "0", "+1", "+2" };
// Serves both the sub routing and the feedback position choices.
const juce::StringArray routingChoices { "pre drive", "post filter" };
const juce::StringArray noiseColourChoices { "white", "pink", "brown" };
const juce::StringArray mixModeChoices { "mix", "ring" };
const juce::StringArray driveModeChoices { "soft", "diode", "fold" };
const juce::StringArray drivePositionChoices { "pre filter", "post filter" };
const juce::StringArray filterModelChoices { "ladder", "diode", "state", "phase" };
const juce::StringArray phaseModeChoices { "free", "first", "per" };
const juce::StringArray stereoModeChoices { "wide", "mono" };
const juce::StringArray lfoShapeChoices { "sine", "tri", "sqr", "s&h" };
const juce::StringArray lfoSyncChoices { "free", "sync" };
const juce::StringArray lfoRetrigChoices { "free", "retrig" };
const juce::StringArray curveChoices { "lin", "exp" };
// Thirteen texts, one for each ModulationSource value; for example, index 5 "lfo 1" is sourceLfo1.
const juce::StringArray modSourceChoices { "off", "velocity", "key", "mod wheel", "aftertouch",
                                           "lfo 1", "dcw env osc 1", "dcw env osc 2", "filter env",
                                           "amp env", "note random", "smooth random", "beat phase" };
// Twenty-nine texts, one for each ModulationDestination value; for example, index 3 "amp" is
// destAmp, the default target of slot 1.
const juce::StringArray modDestinationChoices {
    "off", "cutoff", "drive", "amp", "osc1 dcw", "osc2 dcw", "sub level", "pitch",
    "osc1 level", "osc2 level", "osc2 detune", "osc2 detune hz", "osc2 phase", "sub dcw",
    "resonance", "filter env", "drift", "lfo1 rate", "lfo1 depth", "output", "noise level",
    "osc1 pw", "osc2 pw", "pd morph", "reese beat", "reese spread", "phase mix",
    "phase notch", "feedback"
};
