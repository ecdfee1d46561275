#pragma once

#include <algorithm>
#include <utility>

namespace orvanth::dsp
{
/** One control value of the voice over a chunk of host samples: either the value of every
    sample, or, while it holds still for the whole chunk, only the first. Stages that see a
    still lane do their work once per chunk instead of once per sample. The storage belongs
    to the engine (sized at prepare); a lane never allocates. */
struct ControlLane
{
    float* values = nullptr;
    bool moving = false;
    mutable int filledLength = 0;   ///< how far a still lane's value has been copied through its storage

    /** The value of sample 0 (the value of every sample of a still lane). */
    float first() const noexcept { return values[0]; }

    /** The value of sample i. */
    float at (int i) const noexcept { return moving ? values[i] : values[0]; }

    /** Holds one value for the whole chunk. */
    void hold (float value) noexcept
    {
        values[0] = value;
        moving = false;
        filledLength = 0;
    }

    /** Marks the lane as one value per sample (the caller writes them). */
    float* beginMoving() noexcept
    {
        moving = true;
        filledLength = 0;
        return values;
    }

    /** True when the lane holds still at exactly this value. */
    bool holdsAt (float value) const noexcept { return ! moving && values[0] == value; }

    /** Every sample's value, a still value copied through the chunk first (a still lane held
        over several chunks is copied as far as the longest of them asks). */
    const float* spread (int numSamples) const noexcept
    {
        if (! moving && filledLength < numSamples)
        {
            std::fill (values + std::max (filledLength, 1), values + numSamples, values[0]);
            filledLength = numSamples;
        }
        return values;
    }
};

/** deriveLane over samples [from, to) of a chunk of `numSamples` whose inputs are known up to
    `to`: a stage that runs a chunk in several stretches calls it once per stretch, in order.
    A still result is worked out on the first stretch only. */
template <typename Fn, typename... Lanes>
void deriveLaneSpan (ControlLane& out, int from, int to, int numSamples, Fn&& fn, Lanes&... in) noexcept
{
    if (! (in.moving || ...))
    {
        if (from == 0)
            out.hold (fn (in.values[0]...));
        return;
    }

    (in.spread (numSamples), ...);
    float* o = out.beginMoving();
    for (int i = from; i < to; ++i)
        o[i] = fn (in.values[i]...);
}

/** out[i] = fn (in[i]...) over a chunk: once when every input holds still, else per sample
    in a loop the compiler can vectorise when fn has no branches. */
template <typename Fn, typename... Lanes>
void deriveLane (ControlLane& out, int numSamples, Fn&& fn, Lanes&... in) noexcept
{
    deriveLaneSpan (out, 0, numSamples, numSamples, std::forward<Fn> (fn), in...);
}
} // namespace orvanth::dsp
