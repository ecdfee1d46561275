#pragma once

#include "core/dsp/FilterUnit.h"
#include "core/dsp/OnePoleHighPass.h"
#include "core/dsp/PitchCalculator.h"
#include "core/dsp/SignalChain.h"
#include "core/dsp/StageStorage.h"
#include "core/dsp/VoiceChunk.h"

namespace orvanth::dsp
{
struct ModulationStage;
struct SourceStage;

/** The voice's signal chain over a chunk at the oversampled rate: the mix's DC blockers, then
    filter, drive and feedback for both channels, with the filter's settings worked over the
    chunk from the parameters, the filter envelope and the matrix. The engine sets the chain's
    modes and the note's velocity scales. */
struct ChainStage
{
    /** Prepares the chain and the blockers for a host rate and sizes the lanes. */
    void prepare (double hostRate, int maxChunk);

    /** The filter's settings over the chunk: cutoff with the envelope and the sums, resonance
        and the phase filter's mix, notch and stereo offset. */
    void settings (const VoiceChunk& chunk, const ModulationStage& modulation) noexcept;

    /** The sources' mix and sub through the chain into the oversampled output buffers. */
    void render (const VoiceChunk& chunk, const SourceStage& sources, float* upLeft, float* upRight) noexcept;

    SignalChain<FilterUnit> signalChain;
    OnePoleHighPass mixBlockerLeft, mixBlockerRight;
    /** The note's velocity scales of the filter envelope amount and of the drive. */
    float filterEnvVelocityScale = 1.0f, driveVelocityScale = 1.0f;

private:
    enum Lane
    {
        envelopeAmountLane = 0, cutoffLane, resonanceLane, phaseMixLane, phaseNotchLane, phaseStereoLane, zeroLane,
        tangentLane,
        numLanes
    };
    ControlLane& lane (Lane which) noexcept { return storage.lane (which); }

    void applyFilterSettings (int i) noexcept;
    ChainSettings settingsAt (const VoiceChunk& chunk, int i) const noexcept;

    /** The filter values applyFilterSettings last handed to the live units (valid while filtersSet). */
    struct FilterSettingsHanded
    {
        float cutoff = 0.0f, resonance = 0.0f, phaseMix = 0.0f, phaseNotch = 0.0f, phaseStereo = 0.0f;
        bool sameAs (const FilterSettingsHanded& other) const noexcept;
    };

    StageStorage<numLanes, 0> storage;
    pitch::CachedOctaveRatio cutoffRatioCache;
    bool filtersSet = false;
    FilterSettingsHanded filtersHanded;
    /** Some filter setting, or some other setting of the chain, moves within the chunk. */
    bool filterMoving = false, chainMoving = false;
};
} // namespace orvanth::dsp
