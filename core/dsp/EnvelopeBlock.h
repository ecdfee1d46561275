#pragma once

#include "core/dsp/SameBits.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace orvanth::dsp
{
/** An envelope's next values into values[0, numSamples); returns how many (fewer when it falls
    idle and `stopWhenIdle`). A stretch on its sustain level or idle is filled, not stepped:
    the same values as stepping. Its times must not change within the call. */
template <bool stopWhenIdle>
int renderEnvelope (juce::ADSR& envelope, float* values, int numSamples) noexcept
{
    // An attack, decay or release never gives the same value twice in a row at the sustain
    // level or at 0 (each step moves it by more than its rounding, and a decay reaching the
    // level turns into the sustain): two such first steps mean it stands in its sustain or idle,
    // where every further step gives that value and changes nothing until the next chunk.
    auto step = [&] (int from, int to)
    {
        for (int i = from; i < to; ++i)
        {
            values[i] = envelope.getNextSample();
            if constexpr (stopWhenIdle)
                if (! envelope.isActive())
                    return i + 1;
        }
        return to;
    };

    constexpr int probe = 2;
    if (numSamples <= probe)
        return step (0, numSamples);
    if (const int rendered = step (0, probe); stopWhenIdle && ! envelope.isActive())
        return rendered;

    const float sustain = envelope.getParameters().sustain;
    if (sameBits (values[1], values[0]) && (sameBits (values[1], sustain) || sameBits (values[1], 0.0f)))
    {
        std::fill (values + probe, values + numSamples, values[1]);
        return numSamples;
    }
    return step (probe, numSamples);
}
} // namespace orvanth::dsp
