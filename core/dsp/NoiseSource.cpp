#include "core/dsp/NoiseSource.h"
#include "core/dsp/SsePath.h"

#include <algorithm>
#include <array>

namespace orvanth::dsp
{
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

/** applyBits at run time, visiting only the set bits of x. */
inline std::uint32_t applySetBits (const BitMatrix& m, std::uint32_t x) noexcept
{
#if defined(__GNUC__)
    std::uint32_t result = 0;
    for (; x != 0; x &= x - 1)
        result ^= m[(size_t) __builtin_ctz (x)];
    return result;
#else
    return applyBits (m, x);
#endif
}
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
            state = applySetBits (jumpTable[k], state);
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

#if ORVANTH_SSE
/** The generators and pink filters of a left and a right source in SIMD registers, two one-poles
    of both channels in each: lanes {left, right, left, right}. Every lane does the operations of
    PinkFilter::step in the same order, so both channels come out to the bit as from step(). */
struct NoiseSource::PinkPair
{
    PinkPair (const NoiseSource& left, const NoiseSource& right) noexcept
    {
        const auto& l = left.pinkFilter;
        const auto& r = right.pinkFilter;
        // Both generators twice over: the white sample lands in the lanes of both one-poles.
        x = _mm_setr_epi32 ((int) left.state, (int) right.state, (int) left.state, (int) right.state);
        b01 = _mm_setr_ps (l.b0, r.b0, l.b1, r.b1);
        b23 = _mm_setr_ps (l.b2, r.b2, l.b3, r.b3);
        b45 = _mm_setr_ps (l.b4, r.b4, l.b5, r.b5);
        b6 = _mm_setr_ps (l.b6, r.b6, 0.0f, 0.0f);
    }

    /** Hands the running state back to the two sources. */
    void keep (NoiseSource& left, NoiseSource& right) const noexcept
    {
        alignas (16) std::uint32_t states[4];
        alignas (16) float v01[4], v23[4], v45[4], v6[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (states), x);
        _mm_store_ps (v01, b01);
        _mm_store_ps (v23, b23);
        _mm_store_ps (v45, b45);
        _mm_store_ps (v6, b6);
        left.state = states[0];
        right.state = states[1];
        left.pinkFilter = PinkFilter { v01[0], v01[2], v23[0], v23[2], v45[0], v45[2], v6[0] };
        right.pinkFilter = PinkFilter { v01[1], v01[3], v23[1], v23[3], v45[1], v45[3], v6[1] };
    }

    /** The next sample of both sources: left in lane 0, right in lane 1. */
    __m128 step() noexcept
    {
        using F = PinkFilter;
        x = _mm_xor_si128 (x, _mm_slli_epi32 (x, 13));
        x = _mm_xor_si128 (x, _mm_srli_epi32 (x, 17));
        x = _mm_xor_si128 (x, _mm_slli_epi32 (x, 5));
        const __m128 w = _mm_mul_ps (_mm_cvtepi32_ps (x), _mm_set1_ps (whiteScale));

        // b5 takes its input gain negated: adding -(g w) is subtracting g w, to the bit.
        b01 = _mm_add_ps (_mm_mul_ps (_mm_setr_ps (F::pole0, F::pole0, F::pole1, F::pole1), b01),
                          _mm_mul_ps (_mm_setr_ps (F::gain0, F::gain0, F::gain1, F::gain1), w));
        b23 = _mm_add_ps (_mm_mul_ps (_mm_setr_ps (F::pole2, F::pole2, F::pole3, F::pole3), b23),
                          _mm_mul_ps (_mm_setr_ps (F::gain2, F::gain2, F::gain3, F::gain3), w));
        b45 = _mm_add_ps (_mm_mul_ps (_mm_setr_ps (F::pole4, F::pole4, F::pole5, F::pole5), b45),
                          _mm_mul_ps (_mm_setr_ps (F::gain4, F::gain4, -F::gain5, -F::gain5), w));

        // b0 + b1 + ... + b6 + direct, left to right: each register's upper pair follows its lower.
        __m128 sum = _mm_add_ps (b01, upperPair (b01));
        sum = _mm_add_ps (sum, b23);
        sum = _mm_add_ps (sum, upperPair (b23));
        sum = _mm_add_ps (sum, b45);
        sum = _mm_add_ps (sum, upperPair (b45));
        sum = _mm_add_ps (sum, b6);
        sum = _mm_add_ps (sum, _mm_mul_ps (_mm_set1_ps (F::directGain), w));
        b6 = _mm_mul_ps (_mm_set1_ps (F::gain6), w);
        return _mm_mul_ps (_mm_set1_ps (pinkOutputGain), sum);
    }

    /** Lanes 2 and 3 moved to lanes 0 and 1: one integer shuffle, which needs no copy first. */
    static __m128 upperPair (__m128 v) noexcept
    {
        return _mm_castsi128_ps (_mm_shuffle_epi32 (_mm_castps_si128 (v), _MM_SHUFFLE (3, 2, 3, 2)));
    }

    /** Stores lane 0 to *left and lane 1 to *right. */
    static void store (__m128 y, float* left, float* right) noexcept
    {
        _mm_store_ss (left, y);
        _mm_store_ss (right, _mm_shuffle_ps (y, y, _MM_SHUFFLE (1, 1, 1, 1)));
    }

    __m128i x;
    __m128 b01, b23, b45, b6;
};
#endif

void NoiseSource::fillPairFrames (NoiseSource& left, NoiseSource& right, float* firstLeft, float* firstRight,
                                  float* restLeft, float* restRight, int numFrames) noexcept
{
#if ORVANTH_SSE
    if (left.colour == pink && right.colour == pink)
    {
        PinkPair pair (left, right);
        for (int f = 0; f < numFrames; ++f)
        {
            PinkPair::store (pair.step(), firstLeft + f, firstRight + f);
            PinkPair::store (pair.step(), restLeft + 2 * f, restRight + 2 * f);
            PinkPair::store (pair.step(), restLeft + 2 * f + 1, restRight + 2 * f + 1);
        }
        pair.keep (left, right);
        return;
    }
#endif
    NoiseSource* sources[2] = { &left, &right };
    float* first[2] = { firstLeft, firstRight };
    float* rest[2] = { restLeft, restRight };
    for (int ch = 0; ch < 2; ++ch)
        for (int f = 0; f < numFrames; ++f)
        {
            first[ch][f] = sources[ch]->next();
            rest[ch][2 * f] = sources[ch]->next();
            rest[ch][2 * f + 1] = sources[ch]->next();
        }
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
} // namespace orvanth::dsp
