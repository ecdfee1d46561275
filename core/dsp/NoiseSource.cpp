#include "core/dsp/NoiseSource.h"

#include <algorithm>
#include <array>

#include "core/dsp/StereoPair.h"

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

void NoiseSource::fillPair (NoiseSource& left, NoiseSource& right, float* outLeft, float* outRight, int numSamples) noexcept
{
#if defined(__SSE2__)
    if (left.colour == pink && right.colour == pink)
    {
        using P = StereoPair;
        // Both generators in the two low lanes: xorshift is the same shifts and exclusive ors on each.
        __m128i x = _mm_set_epi32 (0, 0, (int) right.state, (int) left.state);
        const auto& l = left.pinkFilter;
        const auto& r = right.pinkFilter;
        P b0 = P::of (l.b0, r.b0), b1 = P::of (l.b1, r.b1), b2 = P::of (l.b2, r.b2), b3 = P::of (l.b3, r.b3);
        P b4 = P::of (l.b4, r.b4), b5 = P::of (l.b5, r.b5), b6 = P::of (l.b6, r.b6);
        const P scale = P::both (whiteScale), gain = P::both (pinkOutputGain);

        for (int i = 0; i < numSamples; ++i)
        {
            x = _mm_xor_si128 (x, _mm_slli_epi32 (x, 13));
            x = _mm_xor_si128 (x, _mm_srli_epi32 (x, 17));
            x = _mm_xor_si128 (x, _mm_slli_epi32 (x, 5));
            const P w = P { _mm_cvtepi32_ps (x) } * scale;

            b0 = P::both (PinkFilter::pole0) * b0 + P::both (PinkFilter::gain0) * w;
            b1 = P::both (PinkFilter::pole1) * b1 + P::both (PinkFilter::gain1) * w;
            b2 = P::both (PinkFilter::pole2) * b2 + P::both (PinkFilter::gain2) * w;
            b3 = P::both (PinkFilter::pole3) * b3 + P::both (PinkFilter::gain3) * w;
            b4 = P::both (PinkFilter::pole4) * b4 + P::both (PinkFilter::gain4) * w;
            b5 = P::both (PinkFilter::pole5) * b5 - P::both (PinkFilter::gain5) * w;
            const P y = gain * (b0 + b1 + b2 + b3 + b4 + b5 + b6 + P::both (PinkFilter::directGain) * w);
            b6 = P::both (PinkFilter::gain6) * w;

            outLeft[i] = y.left();
            outRight[i] = y.right();
        }

        left.state = (std::uint32_t) _mm_cvtsi128_si32 (x);
        right.state = (std::uint32_t) _mm_cvtsi128_si32 (_mm_shuffle_epi32 (x, _MM_SHUFFLE (1, 1, 1, 1)));
        const auto keep = [&] (PinkFilter& filter, float (P::*lane) () const)
        {
            filter.b0 = (b0.*lane)(); filter.b1 = (b1.*lane)(); filter.b2 = (b2.*lane)(); filter.b3 = (b3.*lane)();
            filter.b4 = (b4.*lane)(); filter.b5 = (b5.*lane)(); filter.b6 = (b6.*lane)();
        };
        keep (left.pinkFilter, &P::left);
        keep (right.pinkFilter, &P::right);
        return;
    }
#endif
    left.fill (outLeft, numSamples);
    right.fill (outRight, numSamples);
}

float NoiseSource::PinkFilter::step (float w) noexcept
{
    b0 = pole0 * b0 + gain0 * w;
    b1 = pole1 * b1 + gain1 * w;
    b2 = pole2 * b2 + gain2 * w;
    b3 = pole3 * b3 + gain3 * w;
    b4 = pole4 * b4 + gain4 * w;
    b5 = pole5 * b5 - gain5 * w;
    const float y = pinkOutputGain * (b0 + b1 + b2 + b3 + b4 + b5 + b6 + directGain * w);
    b6 = gain6 * w;
    return y;
}
