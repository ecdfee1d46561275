#pragma once

#include "core/dsp/ControlLane.h"

#include <array>
#include <cstddef>
#include <vector>

namespace orvanth::dsp
{
/** The lanes and buffers one stage of the voice owns, sized at prepare for the longest chunk:
    control lanes of one value per host sample, and oversampled buffers of two values per host
    sample (the sources and the chain run at twice the host rate, two steps per host sample).
    A stage names its lanes and its buffers with enums of its own. Nothing here allocates
    after `prepare`. */
template <int numLanes, int numBuffers>
class StageStorage
{
public:
    /** Sizes everything for chunks of up to maxSamples host samples; every lane starts still at 0. */
    void prepare (int maxSamples)
    {
        chunk = (size_t) maxSamples;
        laneValues.assign (chunk * (size_t) numLanes, 0.0f);
        for (size_t k = 0; k < lanes.size(); ++k)
            lanes[k] = ControlLane { laneValues.data() + k * chunk, false, 0 };
        bufferValues.assign (2 * chunk * (size_t) numBuffers, 0.0f);
    }

    ControlLane& lane (int which) noexcept { return lanes[(size_t) which]; }
    const ControlLane& lane (int which) const noexcept { return lanes[(size_t) which]; }

    /** An oversampled buffer: two values per host sample of the chunk. */
    float* buffer (int which) noexcept { return bufferValues.data() + (size_t) which * 2 * chunk; }
    const float* buffer (int which) const noexcept { return bufferValues.data() + (size_t) which * 2 * chunk; }

private:
    std::array<ControlLane, (size_t) numLanes> lanes;
    std::vector<float> laneValues, bufferValues;
    size_t chunk = 0;
};
} // namespace orvanth::dsp
