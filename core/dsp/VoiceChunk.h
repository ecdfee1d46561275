#pragma once

#include "core/dsp/ControlLane.h"
#include "core/dsp/ModulationMatrix.h"
#include "core/dsp/SmoothedParameters.h"

namespace orvanth::dsp
{
/** What the stages of one chunk share, handed from stage to stage: the chunk's length, the
    smoothed parameters with their lanes over the chunk, the matrix's sums, and the settings
    the engine reads once at the chunk's start. Each stage reads the lanes of the stages
    before it from those stages. */
struct VoiceChunk
{
    /** Host samples the stages work (the chunk may end early where the voice falls idle). */
    int length = 0;

    SmoothedParameters* smoothed = nullptr;
    ControlLane* smoothedLanes = nullptr;   ///< one per smoothed slot
    ModulationMatrix* matrix = nullptr;

    bool ringMode = false, hertzDetune = false, reeseLock = false, autoMakeup = false;
    float feedbackPosition = 0.0f;

    /** A smoothed slot's lane over the chunk. */
    const ControlLane& slot (int which) const noexcept { return smoothedLanes[which]; }

    /** A matrix destination's sums over the chunk. */
    const ControlLane& sum (int destination) const noexcept { return matrix->sum (destination); }
};
} // namespace orvanth::dsp
