#pragma once

#include <juce_core/juce_core.h>

/** The texts of every choice parameter. Each list is built once, before any
    processor exists, and shared by the parameter layout, the engine and the
    editor. Index order is binding: stored states hold indices. */
extern const juce::StringArray waveChoices;
extern const juce::StringArray detuneModeChoices;
extern const juce::StringArray subModeChoices;
extern const juce::StringArray octaveChoices;
extern const juce::StringArray routingChoices;
extern const juce::StringArray noiseColourChoices;
extern const juce::StringArray mixModeChoices;
extern const juce::StringArray driveModeChoices;
extern const juce::StringArray drivePositionChoices;
extern const juce::StringArray filterModelChoices;
extern const juce::StringArray phaseModeChoices;
extern const juce::StringArray stereoModeChoices;
extern const juce::StringArray lfoShapeChoices;
extern const juce::StringArray lfoSyncChoices;
extern const juce::StringArray lfoRetrigChoices;
extern const juce::StringArray curveChoices;
extern const juce::StringArray modSourceChoices;
extern const juce::StringArray modDestinationChoices;

/** Number of modulation matrix slots, numbered 1 to 4 in identifiers and names. */
constexpr int numModSlots = 4;

/** Modulation sources: the index of a `modSourceChoices` text. */
enum ModulationSource : int
{
    sourceOff = 0,
    sourceVelocity,
    sourceKey,
    sourceModWheel,
    sourceAftertouch,
    sourceLfo1,
    sourceDcwEnvOsc1,
    sourceDcwEnvOsc2,
    sourceFilterEnv,
    sourceAmpEnv,
    sourceNoteRandom,
    sourceSmoothRandom,
    sourceBeatPhase,
    numModulationSources
};

/** Modulation destinations: the index of a `modDestinationChoices` text. */
enum ModulationDestination : int
{
    destOff = 0,
    destCutoff,
    destDrive,
    destAmp,
    destOsc1Dcw,
    destOsc2Dcw,
    destSubLevel,
    destPitch,
    destOsc1Level,
    destOsc2Level,
    destOsc2Detune,
    destOsc2DetuneHz,
    destOsc2Phase,
    destSubDcw,
    destResonance,
    destFilterEnv,
    destDrift,
    destLfo1Rate,
    destLfo1Depth,
    destOutput,
    destNoiseLevel,
    destOsc1PulseWidth,
    destOsc2PulseWidth,
    destPdMorph,
    destReeseBeat,
    destReeseSpread,
    destPhaseMix,
    destPhaseNotch,
    destFeedback,
    numModulationDestinations
};
