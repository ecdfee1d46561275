#pragma once

/** The voice's smoothed values, numbered as it uses them: each parameter row of the table
    (ParameterFacts.h) that the voice smooths names the slot it feeds, and the mod wheel,
    aftertouch and pitch bend feed the three slots no row names. */
enum SmoothedSlot : int
{
    slotOsc1Level = 0,
    slotOsc2Level,
    slotSubLevel,
    slotDrive,
    slotDetuneCents,
    slotDetuneHz,
    slotStereoWidth,
    slotOsc1Dcw,
    slotOsc2Dcw,
    slotDrift,
    slotSubDcw,
    slotCutoff,
    slotResonance,
    slotFilterEnvAmount,
    slotOutputGain,
    slotModWheel,
    slotAftertouch,
    slotPitchBend,
    slotLfoRate,
    slotLfoDepth,
    slotLfoPhase,
    slotNoiseLevel,
    slotNoiseRouting,
    slotOsc1PulseWidth,
    slotOsc2PulseWidth,
    slotOsc1Pitch,
    slotOsc2Pitch,
    slotDriveGain,
    slotDriveMix,
    slotFilterWet,
    slotSubSend,
    slotMonoLowAmount,
    slotMonoLowCutoff,
    slotBeat,
    slotSpread,
    slotMorph,
    slotPhaseMix,
    slotPhaseStereo,
    slotPhaseNotch,
    slotFeedback,
    slotFeedbackTone,
    slotFilterAttack,
    slotFilterDecay,
    slotFilterSustain,
    slotFilterRelease,
    numSmoothedSlots
};

/** The slot of a parameter the voice does not smooth. */
constexpr int noSmoothedSlot = -1;
