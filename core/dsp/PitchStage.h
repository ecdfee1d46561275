#pragma once

#include "core/dsp/PitchCalculator.h"
#include "core/dsp/StageStorage.h"
#include "core/dsp/VoiceChunk.h"

namespace orvanth::dsp
{
/** The voice's pitch over a chunk: the glide, the pitch sum, oscillator 2's detune with spread
    and beat, the drift and the oscillators' offsets, into the frequencies the sources play; and
    the beat phase, the beat's own cycle, which a matrix slot may hear. */
struct PitchStage
{
    /** Sizes the lanes and clears the walks and the beat phase for a host rate. */
    void prepare (double hostRate, int maxChunk);

    /** Readies the chunk before its first span: whether the pitch moves within it, and where
        the beat phase stands on its first sample. */
    void begin (const VoiceChunk& chunk) noexcept;

    /** Works samples [from, to) of the chunk, whose inputs are ready up to `to`. */
    void span (const VoiceChunk& chunk, int from, int to) noexcept;

    /** The whole chunk, unless the modulation stage ran it already (a slot hears the beat phase). */
    void run (const VoiceChunk& chunk) noexcept;

    /** The lanes of the chunk: what the sources read, then the stage's own inputs and partial results. */
    enum Lane
    {
        osc1HzLane = 0, osc2HzLeftLane, osc2HzRightLane, subIncrementLane,
        beatPhaseLane,   ///< the beat phase as the matrix hears it, sample by sample
        octavesLane, spreadLane, beatHzLane, detuneCentsLane, detuneHzLane, driftAmountLane, baseHzLane,
        osc2BaseLeftLane, osc2BaseRightLane, driftRatioLane, osc1OffsetLane, osc2OffsetLane, beatStepLane,
        numLanes
    };
    const ControlLane& lane (Lane which) const noexcept { return storage.lane (which); }
    const float* beatPhases() const noexcept { return storage.lane (beatPhaseLane).values; }

    // The glide runs in double precision: in single precision the last steps of a
    // long glide round away against the note number and it stalls short of its target.
    double glideNote = 60.0;
    float targetNote = 60.0f, glideCoefficient = 1.0f;
    /** The sub's frequency over the oscillators' base, from its octave, semitone and fine. */
    float subRatio = 1.0f;
    pitch::CachedOctaveRatio subRatioCache;

private:
    void baseFrequencies (int from, int end) noexcept;
    void advanceBeatPhase (int from, int to, int length, bool recording) noexcept;
    static void octaveRatios (pitch::CachedOctaveRatio& cache, const ControlLane& semitones, int from, float* ratios,
                              int count) noexcept;

    StageStorage<numLanes, 0> storage;
    pitch::DriftWalk drift;
    pitch::Osc2Detuner osc2Detuner;
    pitch::CachedOctaveRatio pitchRatioCache, osc1OffsetCache, osc2OffsetCache;
    float glideNoteForHz = -1.0f, noteHz = 0.0f;
    float beatPhase = 0.0f, beatStep = 0.0f;
    float inverseHostRate = 0.0f, inverseOverRate = 0.0f;
    bool moving = false;
};
} // namespace orvanth::dsp
