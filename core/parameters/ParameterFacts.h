#pragma once

#include "core/parameters/ChoiceLists.h"
#include "core/parameters/SmoothedSlots.h"

#include <juce_core/juce_core.h>

/** How a parameter's value runs between its bounds. */
enum class ParameterKind
{
    linear,       // evenly between min and max
    stepped,      // whole steps between min and max
    logarithmic,  // skewed so that the middle of the travel is the geometric mean
    choice,       // an index into its choice list
    toggle        // off (0) or on (1)
};

/** Whether a parameter is part of the sound a preset makes or a setting of the
    performance that outlives preset changes. */
enum class ParameterScope
{
    sound,       // loading a preset that does not name it puts its default in place
    performance  // loading a preset that does not name it leaves it as it is
};

/** How the voice takes a parameter's value into the smoothing slot it feeds. */
enum class SlotTransform
{
    none,      // feeds no slot
    clamp,     // held to the range; a missing or non-finite value reads as the default
    decibels,  // a level in dB as a gain, 0 at or below the row's floor; a missing or non-finite value reads 0 dB
    flag,      // 1 when on, else 0; a missing value reads as the default
    cents      // held to the range and added as hundredths of a semitone to what the slot's other row sets
};

/** Everything declared about one parameter: its identifier (stored in states and
    presets: never changes once shipped), its host name (UTF-8), its kind, its range,
    its default; for a parameter the voice smooths, the slot it feeds and how; and its
    scope. Choices run from 0 to one less than their list's size. */
struct ParameterFact
{
    const char* id;
    const char* name;
    ParameterKind kind;
    float min, max, defaultValue;
    const juce::StringArray* choices;
    int slot = noSmoothedSlot;
    SlotTransform transform = SlotTransform::none;
    float floorDb = 0.0f;   ///< for `decibels`: the level at or below which the gain is 0
    ParameterScope scope = ParameterScope::sound;

    /** The value held to the range, exactly as `juce::jlimit` holds it. */
    constexpr float clamp (float value) const noexcept
    {
        return value < min ? min : (max < value ? max : value);
    }
};

/** An envelope's four parameters. */
struct EnvelopeFacts
{
    const ParameterFact& attack;
    const ParameterFact& decay;
    const ParameterFact& sustain;
    const ParameterFact& release;
};

/** The one declaration of every parameter but the matrix slots, in host order: the
    parameter layout is built from these, the engine binds and clamps by them, and the
    editor names parameters through them. */
struct ParameterFacts
{

    // Oscillator 1
    static constexpr ParameterFact osc1Wave { "osc1Wave", "osc 1 wave", ParameterKind::choice, 0.0f, 0.0f, 0.0f, &waveChoices };
    static constexpr ParameterFact osc1DcwDepth { "osc1DcwDepth", "osc 1 dcw", ParameterKind::linear, 0.0f, 1.0f, 0.0f, nullptr, slotOsc1Dcw, SlotTransform::clamp };
    static constexpr ParameterFact osc1DcwAttack { "osc1DcwAttack", "osc 1 dcw attack", ParameterKind::logarithmic, 0.001f, 4.0f, 0.005f, nullptr };
    static constexpr ParameterFact osc1DcwDecay { "osc1DcwDecay", "osc 1 dcw decay", ParameterKind::logarithmic, 0.001f, 4.0f, 0.5f, nullptr };
    static constexpr ParameterFact osc1DcwSustain { "osc1DcwSustain", "osc 1 dcw sustain", ParameterKind::linear, 0.0f, 1.0f, 0.8f, nullptr };
    static constexpr ParameterFact osc1DcwRelease { "osc1DcwRelease", "osc 1 dcw release", ParameterKind::logarithmic, 0.001f, 4.0f, 0.3f, nullptr };
    static constexpr ParameterFact osc1Level { "osc1Level", "osc 1 level", ParameterKind::linear, -60.0f, 6.0f, 0.0f, nullptr, slotOsc1Level, SlotTransform::decibels, -90.0f };
    static constexpr ParameterFact osc1PulseWidth { "osc1PulseWidth", "osc 1 pw", ParameterKind::linear, 0.05f, 0.95f, 0.5f, nullptr, slotOsc1PulseWidth, SlotTransform::clamp };
    static constexpr ParameterFact osc1Semitone { "osc1Semitone", "osc 1 semitone", ParameterKind::stepped, -12.0f, 12.0f, 0.0f, nullptr, slotOsc1Pitch, SlotTransform::clamp };
    static constexpr ParameterFact osc1Fine { "osc1Fine", "osc 1 fine", ParameterKind::stepped, -50.0f, 50.0f, 0.0f, nullptr, slotOsc1Pitch, SlotTransform::cents };
    static constexpr ParameterFact syncOsc1 { "syncOsc1", "osc 1 sync", ParameterKind::toggle, 0.0f, 1.0f, 0.0f, nullptr };

    // Oscillator 2
    static constexpr ParameterFact osc2Wave { "osc2Wave", "osc 2 wave", ParameterKind::choice, 0.0f, 0.0f, 0.0f, &waveChoices };
    static constexpr ParameterFact osc2DcwDepth { "osc2DcwDepth", "osc 2 dcw", ParameterKind::linear, 0.0f, 1.0f, 0.0f, nullptr, slotOsc2Dcw, SlotTransform::clamp };
    static constexpr ParameterFact osc2DcwAttack { "osc2DcwAttack", "osc 2 dcw attack", ParameterKind::logarithmic, 0.001f, 4.0f, 0.005f, nullptr };
    static constexpr ParameterFact osc2DcwDecay { "osc2DcwDecay", "osc 2 dcw decay", ParameterKind::logarithmic, 0.001f, 4.0f, 0.5f, nullptr };
    static constexpr ParameterFact osc2DcwSustain { "osc2DcwSustain", "osc 2 dcw sustain", ParameterKind::linear, 0.0f, 1.0f, 0.8f, nullptr };
    static constexpr ParameterFact osc2DcwRelease { "osc2DcwRelease", "osc 2 dcw release", ParameterKind::logarithmic, 0.001f, 4.0f, 0.3f, nullptr };
    static constexpr ParameterFact osc2Level { "osc2Level", "osc 2 level", ParameterKind::linear, -60.0f, 6.0f, -60.0f, nullptr, slotOsc2Level, SlotTransform::decibels, -90.0f };
    static constexpr ParameterFact osc2Detune { "osc2Detune", "osc 2 detune", ParameterKind::linear, -100.0f, 100.0f, 0.0f, nullptr, slotDetuneCents, SlotTransform::clamp };
    static constexpr ParameterFact osc2DetuneHz { "osc2DetuneHz", "osc 2 detune hz", ParameterKind::linear, -20.0f, 20.0f, 0.0f, nullptr, slotDetuneHz, SlotTransform::clamp };
    static constexpr ParameterFact detuneMode { "detuneMode", "detune mode", ParameterKind::choice, 0.0f, 0.0f, 0.0f, &detuneModeChoices };
    static constexpr ParameterFact osc2PhaseOffset { "osc2PhaseOffset", "osc 2 phase", ParameterKind::linear, -180.0f, 180.0f, 0.0f, nullptr };
    static constexpr ParameterFact osc2PulseWidth { "osc2PulseWidth", "osc 2 pw", ParameterKind::linear, 0.05f, 0.95f, 0.5f, nullptr, slotOsc2PulseWidth, SlotTransform::clamp };
    static constexpr ParameterFact osc2Semitone { "osc2Semitone", "osc 2 semitone", ParameterKind::stepped, -12.0f, 12.0f, 0.0f, nullptr, slotOsc2Pitch, SlotTransform::clamp };
    static constexpr ParameterFact osc2Fine { "osc2Fine", "osc 2 fine", ParameterKind::stepped, -50.0f, 50.0f, 0.0f, nullptr, slotOsc2Pitch, SlotTransform::cents };
    static constexpr ParameterFact syncOsc2 { "syncOsc2", "osc 2 sync", ParameterKind::toggle, 0.0f, 1.0f, 0.0f, nullptr };
    static constexpr ParameterFact oscDrift { "oscDrift", "drift", ParameterKind::linear, 0.0f, 1.0f, 0.0f, nullptr, slotDrift, SlotTransform::clamp };

    // Sub oscillator and noise
    static constexpr ParameterFact subMode { "subMode", "sub mode", ParameterKind::choice, 0.0f, 0.0f, 0.0f, &subModeChoices };
    static constexpr ParameterFact subWave { "subWave", "sub wave", ParameterKind::choice, 0.0f, 0.0f, 0.0f, &waveChoices };
    static constexpr ParameterFact subOctave { "subOctave", "sub octave", ParameterKind::choice, 0.0f, 0.0f, 1.0f, &octaveChoices };
    static constexpr ParameterFact subSemitone { "subSemitone", "sub semitone", ParameterKind::stepped, -12.0f, 12.0f, 0.0f, nullptr };
    static constexpr ParameterFact subFine { "subFine", "sub fine", ParameterKind::stepped, -50.0f, 50.0f, 0.0f, nullptr };
    static constexpr ParameterFact subDcwDepth { "subDcwDepth", "sub dcw", ParameterKind::linear, 0.0f, 1.0f, 0.0f, nullptr, slotSubDcw, SlotTransform::clamp };
    static constexpr ParameterFact subLevel { "subLevel", "sub", ParameterKind::linear, -120.0f, 0.0f, -90.0f, nullptr, slotSubLevel, SlotTransform::decibels, -110.0f };
    static constexpr ParameterFact subDriveSend { "subDriveSend", "sub drive send", ParameterKind::linear, 0.0f, 1.0f, 1.0f, nullptr, slotSubSend, SlotTransform::clamp };
    static constexpr ParameterFact subRouting { "subRouting", "sub routing", ParameterKind::choice, 0.0f, 0.0f, 0.0f, &routingChoices };
    static constexpr ParameterFact noiseLevel { "noiseLevel", "noise level", ParameterKind::linear, -90.0f, 0.0f, -90.0f, nullptr, slotNoiseLevel, SlotTransform::decibels, -90.0f };
    static constexpr ParameterFact noiseColour { "noiseColour", "noise colour", ParameterKind::choice, 0.0f, 0.0f, 0.0f, &noiseColourChoices };
    static constexpr ParameterFact noiseRouting { "noiseRouting", "noise routing", ParameterKind::linear, 0.0f, 1.0f, 0.0f, nullptr, slotNoiseRouting, SlotTransform::clamp };
    static constexpr ParameterFact mode { "mode", "mode", ParameterKind::choice, 0.0f, 0.0f, 0.0f, &mixModeChoices };

    // Drive and feedback
    static constexpr ParameterFact driveMix { "driveMix", "drive mix", ParameterKind::linear, 0.0f, 1.0f, 1.0f, nullptr, slotDriveMix, SlotTransform::clamp };
    static constexpr ParameterFact drive { "drive", "drive", ParameterKind::linear, 0.0f, 24.0f, 0.0f, nullptr, slotDrive, SlotTransform::clamp };
    static constexpr ParameterFact velToDrive { "velToDrive", "vel\xe2\x86\x92" "drive", ParameterKind::linear, 0.0f, 1.0f, 0.0f, nullptr };
    static constexpr ParameterFact driveGain { "driveGain", "drive makeup", ParameterKind::linear, -12.0f, 24.0f, 0.0f, nullptr, slotDriveGain, SlotTransform::decibels, -90.0f };
    static constexpr ParameterFact driveAutoMakeup { "driveAutoMakeup", "auto makeup", ParameterKind::toggle, 0.0f, 1.0f, 0.0f, nullptr };
    static constexpr ParameterFact driveMode { "driveMode", "drive mode", ParameterKind::choice, 0.0f, 0.0f, 0.0f, &driveModeChoices };
    static constexpr ParameterFact drivePosition { "drivePosition", "drive position", ParameterKind::choice, 0.0f, 0.0f, 0.0f, &drivePositionChoices };
    static constexpr ParameterFact feedbackAmount { "feedbackAmount", "feedback", ParameterKind::linear, 0.0f, 1.0f, 0.0f, nullptr, slotFeedback, SlotTransform::clamp };
    static constexpr ParameterFact feedbackTone { "feedbackTone", "feedback tone", ParameterKind::logarithmic, 80.0f, 12000.0f, 2500.0f, nullptr, slotFeedbackTone, SlotTransform::clamp };
    static constexpr ParameterFact feedbackPosition { "feedbackPosition", "feedback position", ParameterKind::choice, 0.0f, 0.0f, 0.0f, &routingChoices };

    // Filter
    static constexpr ParameterFact filterEnabled { "filterEnabled", "filter enabled", ParameterKind::toggle, 0.0f, 1.0f, 1.0f, nullptr, slotFilterWet, SlotTransform::flag };
    static constexpr ParameterFact filterCutoff { "filterCutoff", "cutoff", ParameterKind::logarithmic, 20.0f, 20000.0f, 20000.0f, nullptr, slotCutoff, SlotTransform::clamp };
    static constexpr ParameterFact filterReso { "filterReso", "resonance", ParameterKind::linear, 0.0f, 1.0f, 0.0f, nullptr, slotResonance, SlotTransform::clamp };
    static constexpr ParameterFact filterEnvAmount { "filterEnvAmount", "env amount", ParameterKind::linear, -48.0f, 48.0f, 0.0f, nullptr, slotFilterEnvAmount, SlotTransform::clamp };
    static constexpr ParameterFact velToFilterEnv { "velToFilterEnv", "vel\xe2\x86\x92" "filter", ParameterKind::linear, 0.0f, 1.0f, 0.0f, nullptr };
    static constexpr ParameterFact filterModel { "filterModel", "filter model", ParameterKind::choice, 0.0f, 0.0f, 0.0f, &filterModelChoices };
    static constexpr ParameterFact phaseMix { "phaseMix", "phase mix", ParameterKind::linear, 0.0f, 1.0f, 0.5f, nullptr, slotPhaseMix, SlotTransform::clamp };
    static constexpr ParameterFact phaseStereo { "phaseStereo", "phase stereo", ParameterKind::linear, 0.0f, 1.0f, 0.0f, nullptr, slotPhaseStereo, SlotTransform::clamp };
    static constexpr ParameterFact phaseNotch { "phaseNotch", "phase notch", ParameterKind::linear, 0.0f, 1.0f, 1.0f, nullptr, slotPhaseNotch, SlotTransform::clamp };
    static constexpr ParameterFact filterAttack { "filterAttack", "filter attack", ParameterKind::logarithmic, 0.001f, 4.0f, 0.005f, nullptr, slotFilterAttack, SlotTransform::clamp };
    static constexpr ParameterFact filterDecay { "filterDecay", "filter decay", ParameterKind::logarithmic, 0.001f, 4.0f, 0.5f, nullptr, slotFilterDecay, SlotTransform::clamp };
    static constexpr ParameterFact filterSustain { "filterSustain", "filter sustain", ParameterKind::linear, 0.0f, 1.0f, 0.6f, nullptr, slotFilterSustain, SlotTransform::clamp };
    static constexpr ParameterFact filterRelease { "filterRelease", "filter release", ParameterKind::logarithmic, 0.001f, 4.0f, 0.3f, nullptr, slotFilterRelease, SlotTransform::clamp };

    // Amplitude and voice
    static constexpr ParameterFact ampAttack { "ampAttack", "amp attack", ParameterKind::logarithmic, 0.001f, 4.0f, 0.005f, nullptr };
    static constexpr ParameterFact ampDecay { "ampDecay", "amp decay", ParameterKind::logarithmic, 0.001f, 4.0f, 0.1f, nullptr };
    static constexpr ParameterFact ampSustain { "ampSustain", "amp sustain", ParameterKind::linear, 0.0f, 1.0f, 1.0f, nullptr };
    static constexpr ParameterFact ampRelease { "ampRelease", "amp release", ParameterKind::logarithmic, 0.001f, 4.0f, 0.2f, nullptr };
    static constexpr ParameterFact glideTime { "glideTime", "glide", ParameterKind::logarithmic, 0.0f, 2.0f, 0.0f, nullptr };
    static constexpr ParameterFact legato { "legato", "legato", ParameterKind::toggle, 0.0f, 1.0f, 0.0f, nullptr };
    static constexpr ParameterFact phaseMode { "phaseMode", "phase", ParameterKind::choice, 0.0f, 0.0f, 2.0f, &phaseModeChoices };
    static constexpr ParameterFact stereoMode { "stereoMode", "stereo", ParameterKind::choice, 0.0f, 0.0f, 1.0f, &stereoModeChoices };
    static constexpr ParameterFact stereoWidth { "stereoWidth", "stereo width", ParameterKind::linear, 0.0f, 1.0f, 0.0f, nullptr, slotStereoWidth, SlotTransform::clamp };
    static constexpr ParameterFact octave { "octave", "octave", ParameterKind::choice, 0.0f, 0.0f, 2.0f, &octaveChoices };
    static constexpr ParameterFact reeseBeat { "reeseBeat", "beat", ParameterKind::linear, 0.0f, 20.0f, 0.0f, nullptr, slotBeat, SlotTransform::clamp };
    static constexpr ParameterFact reeseSpread { "reeseSpread", "spread", ParameterKind::linear, 0.0f, 1.0f, 0.0f, nullptr, slotSpread, SlotTransform::clamp };
    static constexpr ParameterFact reeseLock { "reeseLock", "lock", ParameterKind::toggle, 0.0f, 1.0f, 0.0f, nullptr };
    static constexpr ParameterFact pdMorphAmount { "pdMorphAmount", "pd morph", ParameterKind::linear, 0.0f, 1.0f, 0.0f, nullptr, slotMorph, SlotTransform::clamp };
    static constexpr ParameterFact monoLowEnabled { "monoLowEnabled", "mono low", ParameterKind::toggle, 0.0f, 1.0f, 1.0f, nullptr, slotMonoLowAmount, SlotTransform::flag };
    static constexpr ParameterFact monoLowFreq { "monoLowFreq", "mono low freq", ParameterKind::logarithmic, 40.0f, 300.0f, 120.0f, nullptr, slotMonoLowCutoff, SlotTransform::clamp };
    static constexpr ParameterFact outputGain { "outputGain", "output", ParameterKind::linear, -60.0f, 6.0f, -6.0f, nullptr, slotOutputGain, SlotTransform::decibels, -90.0f };

    // LFO
    static constexpr ParameterFact lfo1Rate { "lfo1Rate", "lfo 1 rate", ParameterKind::logarithmic, 0.05f, 20.0f, 1.0f, nullptr, slotLfoRate, SlotTransform::clamp };
    static constexpr ParameterFact lfo1Depth { "lfo1Depth", "lfo 1 depth", ParameterKind::linear, 0.0f, 1.0f, 0.0f, nullptr, slotLfoDepth, SlotTransform::clamp };
    static constexpr ParameterFact lfo1Shape { "lfo1Shape", "lfo 1 shape", ParameterKind::choice, 0.0f, 0.0f, 0.0f, &lfoShapeChoices };
    static constexpr ParameterFact lfo1Sync { "lfo1Sync", "lfo 1 sync", ParameterKind::choice, 0.0f, 0.0f, 0.0f, &lfoSyncChoices };
    // The session's tempo where the host gives none: it belongs to the performance.
    static constexpr ParameterFact lfoSyncBpm { "lfoSyncBpm", "sync bpm", ParameterKind::linear, 40.0f, 240.0f, 120.0f, nullptr,
                                                noSmoothedSlot, SlotTransform::none, 0.0f, ParameterScope::performance };
    static constexpr ParameterFact lfo1Phase { "lfo1Phase", "lfo 1 phase", ParameterKind::linear, -180.0f, 180.0f, 0.0f, nullptr, slotLfoPhase, SlotTransform::clamp };
    static constexpr ParameterFact lfo1Retrig { "lfo1Retrig", "lfo 1 retrig", ParameterKind::choice, 0.0f, 0.0f, 0.0f, &lfoRetrigChoices };

    // Modulation matrix

    /** Every parameter above, in host order (the matrix slots follow them). */
    static constexpr const ParameterFact* all[] {
        &osc1Wave, &osc1DcwDepth, &osc1DcwAttack, &osc1DcwDecay, &osc1DcwSustain, &osc1DcwRelease,
        &osc1Level, &osc1PulseWidth, &osc1Semitone, &osc1Fine, &syncOsc1, &osc2Wave, &osc2DcwDepth,
        &osc2DcwAttack, &osc2DcwDecay, &osc2DcwSustain, &osc2DcwRelease, &osc2Level, &osc2Detune,
        &osc2DetuneHz, &detuneMode, &osc2PhaseOffset, &osc2PulseWidth, &osc2Semitone, &osc2Fine, &syncOsc2,
        &oscDrift, &subMode, &subWave, &subOctave, &subSemitone, &subFine, &subDcwDepth, &subLevel,
        &subDriveSend, &subRouting, &noiseLevel, &noiseColour, &noiseRouting, &mode, &driveMix, &drive,
        &velToDrive, &driveGain, &driveAutoMakeup, &driveMode, &drivePosition, &feedbackAmount,
        &feedbackTone, &feedbackPosition, &filterEnabled, &filterCutoff, &filterReso, &filterEnvAmount,
        &velToFilterEnv, &filterModel, &phaseMix, &phaseStereo, &phaseNotch, &filterAttack, &filterDecay,
        &filterSustain, &filterRelease, &ampAttack, &ampDecay, &ampSustain, &ampRelease, &glideTime, &legato,
        &phaseMode, &stereoMode, &stereoWidth, &octave, &reeseBeat, &reeseSpread, &reeseLock, &pdMorphAmount,
        &monoLowEnabled, &monoLowFreq, &outputGain, &lfo1Rate, &lfo1Depth, &lfo1Shape, &lfo1Sync,
        &lfoSyncBpm, &lfo1Phase, &lfo1Retrig
    };

    /** Number of parameters in `all`. */
    static constexpr int count = (int) std::size (all);

    /** The position of a parameter in `all`; -1 for one that is not there. Rows are
        found by their identifier, which is unique: comparing the addresses of two
        distinct objects is not a constant expression under every compiler option
        (the sanitizers' builds refuse it). */
    static constexpr int indexOf (const ParameterFact& fact) noexcept
    {
        for (int i = 0; i < count; ++i)
            if (sameId (all[i]->id, fact.id))
                return i;
        return -1;
    }

    static constexpr bool sameId (const char* a, const char* b) noexcept
    {
        for (; *a != 0 && *a == *b; ++a, ++b) {}
        return *a == *b;
    }

    /** True for a parameter of the performance rather than of the sound (the matrix
        slots are all sound); false for an identifier that names no parameter. */
    static bool isPerformance (const juce::String& id);

    // Envelopes
    static constexpr EnvelopeFacts ampEnvelope { ampAttack, ampDecay, ampSustain, ampRelease };
    static constexpr EnvelopeFacts filterEnvelope { filterAttack, filterDecay, filterSustain, filterRelease };
    static constexpr EnvelopeFacts osc1DcwEnvelope { osc1DcwAttack, osc1DcwDecay, osc1DcwSustain, osc1DcwRelease };
    static constexpr EnvelopeFacts osc2DcwEnvelope { osc2DcwAttack, osc2DcwDecay, osc2DcwSustain, osc2DcwRelease };
};

/** The four parameters of each matrix slot. */
enum class SlotField
{
    source,
    destination,
    amount,
    curve
};

/** A matrix slot parameter's identifier: "mod" N "Source", "Dest" or "Amount", or
    "matrix" N "Curve", for slots 1 to `numModSlots`. */
juce::String slotParameterId (int slot, SlotField field);

/** A matrix slot parameter's host name: "mod N src", "dst", "amt" or "curve". */
juce::String slotParameterName (int slot, SlotField field);

/** Kind, range and default of a slot parameter (slot 1 starts as velocity to amp at 0.5,
    the others off). */
ParameterFact slotParameterFact (int slot, SlotField field);

/** Every slot field in host order within a slot. */
inline constexpr SlotField slotFields[] { SlotField::source, SlotField::destination, SlotField::amount, SlotField::curve };
