#pragma once

#include "core/parameters/ChoiceLists.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

/** The raw value pointers through which the voice engine reads the parameter
    tree, fetched once when the engine is prepared. A pointer the tree cannot
    supply stays null; `read` then gives the fallback. */
struct EngineParameters
{
    using Value = const std::atomic<float>*;

    /** The value behind a pointer, or the fallback when the pointer is null. */
    static float read (Value p, float fallback = 0.0f) noexcept
    {
        return p != nullptr ? p->load (std::memory_order_relaxed) : fallback;
    }

    /** A choice index: the value truncated to an integer. */
    static int readIndex (Value p, int fallback = 0) noexcept
    {
        return p != nullptr ? (int) p->load (std::memory_order_relaxed) : fallback;
    }

    /** A switch: true when the value is above one half. */
    static bool readFlag (Value p, bool fallback = false) noexcept
    {
        return p != nullptr ? p->load (std::memory_order_relaxed) > 0.5f : fallback;
    }

    struct Envelope { Value attack = nullptr, decay = nullptr, sustain = nullptr, release = nullptr; };
    struct ModSlot { Value source = nullptr, destination = nullptr, amount = nullptr, curve = nullptr; };

    Value phaseMode = nullptr;
    Value mode = nullptr;
    Value detuneMode = nullptr;
    Value stereoMode = nullptr;
    Value stereoWidth = nullptr;
    Value osc1Wave = nullptr;
    Value osc2Wave = nullptr;
    Value subWave = nullptr;
    Value subMode = nullptr;
    Value subOctave = nullptr;
    Value subSemitone = nullptr;
    Value subFine = nullptr;
    Value syncOsc1 = nullptr;
    Value syncOsc2 = nullptr;
    Value driveMode = nullptr;
    Value drivePosition = nullptr;
    Value driveAutoMakeup = nullptr;
    Value filterModel = nullptr;
    Value noiseColour = nullptr;
    Value subRouting = nullptr;
    Value velToFilterEnv = nullptr;
    Value velToDrive = nullptr;
    Value osc2PhaseOffset = nullptr;
    Value lfo1Retrig = nullptr;
    Value glideTime = nullptr;
    Value octave = nullptr;
    Value osc1Level = nullptr;
    Value osc2Level = nullptr;
    Value subLevel = nullptr;
    Value subDriveSend = nullptr;
    Value drive = nullptr;
    Value osc2Detune = nullptr;
    Value osc2DetuneHz = nullptr;
    Value osc1DcwDepth = nullptr;
    Value osc2DcwDepth = nullptr;
    Value oscDrift = nullptr;
    Value subDcwDepth = nullptr;
    Value filterCutoff = nullptr;
    Value filterReso = nullptr;
    Value filterEnvAmount = nullptr;
    Value outputGain = nullptr;
    Value lfo1Rate = nullptr;
    Value lfo1Depth = nullptr;
    Value lfo1Phase = nullptr;
    Value noiseLevel = nullptr;
    Value noiseRouting = nullptr;
    Value osc1PulseWidth = nullptr;
    Value osc2PulseWidth = nullptr;
    Value osc1Semitone = nullptr;
    Value osc1Fine = nullptr;
    Value osc2Semitone = nullptr;
    Value osc2Fine = nullptr;
    Value driveGain = nullptr;
    Value driveMix = nullptr;
    Value filterEnabled = nullptr;
    Value monoLowEnabled = nullptr;
    Value monoLowFreq = nullptr;
    Value reeseBeat = nullptr;
    Value reeseSpread = nullptr;
    Value reeseLock = nullptr;
    Value pdMorphAmount = nullptr;
    Value phaseMix = nullptr;
    Value phaseStereo = nullptr;
    Value phaseNotch = nullptr;
    Value feedbackAmount = nullptr;
    Value feedbackTone = nullptr;
    Value feedbackPosition = nullptr;

    std::array<ModSlot, numModSlots> modSlots;
    Envelope ampEnvelope, filterEnvelope, osc1DcwEnvelope, osc2DcwEnvelope;
    Value lfo1Shape = nullptr;
    Value lfo1Sync = nullptr;
    juce::NormalisableRange<float> lfoRateRange { 0.05f, 20.0f };

    /** Fetches every pointer from the tree; a pointer the tree cannot supply stays null.
        Returns the identifiers it could not find (none for the synthesizer's own tree). */
    juce::StringArray bindAll (const juce::AudioProcessorValueTreeState& tree);
};
