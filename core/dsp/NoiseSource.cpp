#include "core/dsp/NoiseSource.h"

#include <algorithm>

namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double brownCornerHz = 16.0;
constexpr float brownDirectGain = 0.02f;
constexpr float pinkOutputGain = 0.11f;
constexpr float whiteScale = 1.0f / 2147483648.0f; // 2^-31
constexpr std::uint32_t fallbackSeed = 0x9E3779B9u;
} // namespace

void NoiseSource::prepare (double hostSampleRate, std::uint32_t seed) noexcept
{
    sampleRate = hostSampleRate;
    brownCoefficient = (float) std::clamp (twoPi * brownCornerHz / std::max (hostSampleRate, 1.0), 0.0, 1.0);
    b0 = b1 = b2 = b3 = b4 = b5 = b6 = 0.0f;
    brownState = 0.0f;
    setSeed (seed);
}

void NoiseSource::setSeed (std::uint32_t seed) noexcept
{
    state = seed != 0 ? seed : fallbackSeed;
}

float NoiseSource::nextWhite() noexcept
{
    std::uint32_t x = state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state = x;
    return (float) (std::int32_t) x * whiteScale;
}

float NoiseSource::next() noexcept
{
    const float w = nextWhite();

    switch (colour)
    {
        case white:
            return w;

        case pink:
        {
            b0 = 0.99886f * b0 + 0.0555179f * w;
            b1 = 0.99332f * b1 + 0.0750759f * w;
            b2 = 0.969f * b2 + 0.153852f * w;
            b3 = 0.8665f * b3 + 0.3104856f * w;
            b4 = 0.55f * b4 + 0.5329522f * w;
            b5 = -0.7616f * b5 - 0.016898f * w;
            const float y = pinkOutputGain * (b0 + b1 + b2 + b3 + b4 + b5 + b6 + 0.5362f * w);
            b6 = 0.115926f * w;
            return y;
        }

        case brown:
            brownState = std::clamp (brownState + (w - brownState) * brownCoefficient + brownDirectGain * w, -1.0f, 1.0f);
            return brownState;

        default:
            return 0.0f;
    }
}

void NoiseSource::fill (float* out, int numSamples) noexcept
{
    switch (colour)
    {
        case white:
            for (int i = 0; i < numSamples; ++i)
                out[i] = nextWhite();
            break;

        case pink:
        case brown:
            for (int i = 0; i < numSamples; ++i)
                out[i] = next();
            break;

        default:
            for (int i = 0; i < numSamples; ++i)
            {
                nextWhite();
                out[i] = 0.0f;
            }
            break;
    }
}
