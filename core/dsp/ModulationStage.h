#pragma once

#include "core/dsp/EnvelopeSettings.h"
#include "core/dsp/Lfo.h"
#include "core/dsp/ModulationMatrix.h"
#include "core/dsp/ModulationSources.h"
#include "core/dsp/StageStorage.h"
#include "core/dsp/VoiceChunk.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace orvanth::dsp
{
struct PitchStage;

/** The voice's first stage: its envelopes, the LFO, the random sources and the modulation
    matrix, worked over a chunk into lanes the later stages read (the envelopes' values and
    the matrix's sums). The engine sets the envelopes' times and the LFO's settings. */
struct ModulationStage
{
    /** Sizes the lanes and resets envelopes, LFO and random sources for a host rate; the
        matrix hears the mod wheel, aftertouch and LFO depth from `smoothedLanes` and the beat
        phase from the pitch stage. */
    void prepare (double hostRate, int maxChunk, const ControlLane* smoothedLanes, const PitchStage& pitch);

    /** The amplitude envelope over the chunk; returns the samples rendered, fewer where the
        envelope falls idle. */
    int renderAmpEnvelope (int numSamples) noexcept;

    /** The source envelopes, the random sources and the matrix with the LFO over the chunk;
        the pitch runs within it while a slot hears the beat phase. */
    void run (const VoiceChunk& chunk, PitchStage& pitch) noexcept;

    /** Sets the LFO from the chunk's first rate and phase and records them: the chunk's later
        samples set it again only where their inputs differ from what it was last set with. */
    void startLfo (float rateHz, float phaseDegrees) noexcept;

    /** The lanes of the chunk. */
    enum Lane
    {
        ampLane = 0, filterEnvelopeLane, osc1DcwEnvelopeLane, osc2DcwEnvelopeLane, lfoLane, smoothRandomLane,
        numLanes
    };
    const ControlLane& lane (Lane which) const noexcept { return storage.lane (which); }

    juce::ADSR ampEnvelope, filterEnvelope, osc1DcwEnvelope, osc2DcwEnvelope;
    EnvelopeSettings ampTimes, filterTimes, osc1DcwTimes, osc2DcwTimes;

    Lfo lfo;
    int lfoShape = 0;
    bool lfoSynced = false;
    juce::NormalisableRange<float> lfoRateRange { ParameterFacts::lfo1Rate.min, ParameterFacts::lfo1Rate.max };

    ModulationMatrix matrix;
    float velocity = 0.0f, key = 0.0f;   ///< the note's sources
    NoteRandomSource noteRandom;
    SmoothRandomSource smoothRandom;

private:
    /** Sets the LFO's rate, the rate its tempo division is read from, and its phase offset. */
    void setLfo (float rateHz, float rateForDivision, float phaseDegrees) noexcept;
    void runLfo (const VoiceChunk& chunk, int from, int to) noexcept;

    /** What the LFO was last set with: the rate with its sum, the rate, the phase. */
    std::array<float, 3> lfoInputs {};

    StageStorage<numLanes, 0> storage;
    ModulationSourceLanes sources;
    bool lfoInputsMove = false;
};
} // namespace orvanth::dsp
