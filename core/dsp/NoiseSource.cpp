#include "core/dsp/NoiseSource.h"

#include <algorithm>
#include <array>

namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double brownCornerHz = 16.0;
constexpr float brownDirectGain = 0.02f;
constexpr float pinkOutputGain = 0.11f;
constexpr float whiteScale = 1.0f / 2147483648.0f; // 2^-31
constexpr std::uint32_t fallbackSeed = 0x9E3779B9u;

/** One step of the generator. */
constexpr std::uint32_t xorshiftStep (std::uint32_t x) noexcept
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

/** The generator is linear over the bits: 2^k steps are one 32 x 32 bit matrix, kept as the
    images of the 32 single bits, so a silent noise jumps ahead instead of stepping. */
using BitMatrix = std::array<std::uint32_t, 32>;

constexpr std::uint32_t applyBits (const BitMatrix& m, std::uint32_t x) noexcept
{
    std::uint32_t result = 0;
    for (int b = 0; b < 32; ++b)
        if (((x >> b) & 1u) != 0)
            result ^= m[(size_t) b];
    return result;
}

constexpr std::array<BitMatrix, 31> makeJumpTable() noexcept
{
    std::array<BitMatrix, 31> table {};
    for (int b = 0; b < 32; ++b)
        table[0][(size_t) b] = xorshiftStep (1u << b);
    for (size_t k = 1; k < table.size(); ++k)
        for (size_t b = 0; b < 32; ++b)
            table[k][b] = applyBits (table[k - 1], table[k - 1][b]);
    return table;
}

constexpr std::array<BitMatrix, 31> jumpTable = makeJumpTable();
} // namespace

void NoiseSource::prepare (double hostSampleRate, std::uint32_t seed) noexcept
{
    sampleRate = hostSampleRate;
    brownCoefficient = (float) std::clamp (twoPi * brownCornerHz / std::max (hostSampleRate, 1.0), 0.0, 1.0);
    pinkFilter = PinkFilter {};
    brownState = 0.0f;
    setSeed (seed);
}

void NoiseSource::setSeed (std::uint32_t seed) noexcept
{
    state = seed != 0 ? seed : fallbackSeed;
}

float NoiseSource::nextWhite() noexcept
{
    state = xorshiftStep (state);
    return (float) (std::int32_t) state * whiteScale;
}

void NoiseSource::skip (int numSamples) noexcept
{
    if (colour == pink || colour == brown)
    {
        // The colour filters' states follow every sample.
        for (int i = 0; i < numSamples; ++i)
            next();
        return;
    }

    for (size_t k = 0; numSamples > 0; ++k, numSamples >>= 1)
        if ((numSamples & 1) != 0)
            state = applyBits (jumpTable[k], state);
}

float NoiseSource::next() noexcept
{
    const float w = nextWhite();

    switch (colour)
    {
        case white:
            return w;

        case pink:
            return pinkFilter.step (w);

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
        {
            auto x = state;
            for (int i = 0; i < numSamples; ++i)
            {
                x = xorshiftStep (x);
                out[i] = (float) (std::int32_t) x * whiteScale;
            }
            state = x;
            break;
        }

        case pink:
        {
            // In locals, so the stores to out cannot touch the running state.
            auto filter = pinkFilter;
            auto x = state;
            for (int i = 0; i < numSamples; ++i)
            {
                x = xorshiftStep (x);
                out[i] = filter.step ((float) (std::int32_t) x * whiteScale);
            }
            pinkFilter = filter;
            state = x;
            break;
        }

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

float NoiseSource::PinkFilter::step (float w) noexcept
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
