#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <cstring>

namespace audiochecksum
{
/** FNV-1a over the bits of every sample, channel after channel: two renders share it only
    when they agree to the bit. */
inline std::uint64_t of (const juce::AudioBuffer<float>& audio)
{
    std::uint64_t hash = 1469598103934665603ull;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            std::uint32_t bits;
            const float sample = audio.getSample (ch, i);
            std::memcpy (&bits, &sample, sizeof bits);
            for (int b = 0; b < 4; ++b)
            {
                hash ^= (bits >> (8 * b)) & 0xffu;
                hash *= 1099511628211ull;
            }
        }
    return hash;
}
} // namespace audiochecksum
