#pragma once

#include "core/dsp/SsePath.h"

#include <algorithm>
#include <cmath>

namespace orvanth::dsp
{
/** Lane-wise operations written once for a plain float, for FloatQuad and for StereoPair
    (StereoPair.h), so that a formula written with them serves a single sample, four at a time
    and both channels at once. Each is exactly its scalar form: minOf and maxOf pick the operand
    std::min and std::max pick (for a NaN and for equal zeros too), isBelow and isAtLeast are <
    and >=, choose is ?:, copySignOf is std::copysign, allOf tells whether a comparison held in
    every lane, and eachLane applies a float function (one with no lane-wise form) to each lane. */
inline float minOf (float a, float b) noexcept { return std::min (a, b); }
inline float maxOf (float a, float b) noexcept { return std::max (a, b); }
inline float magnitudeOf (float a) noexcept { return std::abs (a); }
inline float squareRootOf (float a) noexcept { return std::sqrt (a); }
inline float copySignOf (float magnitude, float sign) noexcept { return std::copysign (magnitude, sign); }
inline bool isBelow (float a, float b) noexcept { return a < b; }
inline bool isAtLeast (float a, float b) noexcept { return a >= b; }
inline float choose (bool condition, float a, float b) noexcept { return condition ? a : b; }
inline bool allOf (bool condition) noexcept { return condition; }
template <typename Fn>
[[gnu::always_inline]] inline float eachLane (float x, Fn&& fn) noexcept { return fn (x); }

/** std::min (hi, std::max (lo, x)) lane by lane: the one clamp of the lane-wise values. A NaN
    gives the lower bound (std::clamp would pass it on), so a clamped state never holds one. */
template <typename V>
inline V clampOf (V x, V lo, V hi) noexcept
{
    return minOf (hi, maxOf (lo, x));
}

#if ORVANTH_SSE
 #define ORVANTH_HAS_FLOAT_QUAD 1

/** Four floats in one SSE register. Every operation is the IEEE float operation on each lane,
    so a loop over quads gives each sample to the bit as the same loop over floats. */
struct FloatQuad
{
    __m128 v;

    FloatQuad() noexcept = default;
    FloatQuad (__m128 x) noexcept : v (x) {}
    FloatQuad (float x) noexcept : v (_mm_set1_ps (x)) {}

    static FloatQuad load (const float* p) noexcept { return _mm_loadu_ps (p); }
    void store (float* p) const noexcept { _mm_storeu_ps (p, v); }

    /** Lanes 0 0 1 1 and lanes 2 2 3 3: a value per host sample spread over its two steps. */
    FloatQuad lowPairs() const noexcept { return _mm_unpacklo_ps (v, v); }
    FloatQuad highPairs() const noexcept { return _mm_unpackhi_ps (v, v); }

    /** True when every lane equals b's (== on each: a NaN equals nothing, -0 equals +0). */
    bool allEqual (FloatQuad b) const noexcept { return _mm_movemask_ps (_mm_cmpeq_ps (v, b.v)) == 0xf; }

    /** True when every lane is exactly zero (false for a NaN). */
    bool allZero() const noexcept { return _mm_movemask_ps (_mm_cmpeq_ps (v, _mm_setzero_ps())) == 0xf; }

    friend FloatQuad operator+ (FloatQuad a, FloatQuad b) noexcept { return _mm_add_ps (a.v, b.v); }
    friend FloatQuad operator- (FloatQuad a, FloatQuad b) noexcept { return _mm_sub_ps (a.v, b.v); }
    friend FloatQuad operator* (FloatQuad a, FloatQuad b) noexcept { return _mm_mul_ps (a.v, b.v); }
    friend FloatQuad operator/ (FloatQuad a, FloatQuad b) noexcept { return _mm_div_ps (a.v, b.v); }
};

/** The result of a lane-wise comparison: all bits set where it holds. */
struct QuadMask
{
    __m128 bits;

    /** Bit k set where lane k holds. */
    int lanes() const noexcept { return _mm_movemask_ps (bits); }
};

// minps / maxps give their second operand unless the first wins outright, which is what
// std::min (a, b) = (b < a ? b : a) and std::max (a, b) = (a < b ? b : a) do with b first.
inline FloatQuad minOf (FloatQuad a, FloatQuad b) noexcept { return _mm_min_ps (b.v, a.v); }
inline FloatQuad maxOf (FloatQuad a, FloatQuad b) noexcept { return _mm_max_ps (b.v, a.v); }
inline FloatQuad magnitudeOf (FloatQuad a) noexcept { return _mm_andnot_ps (_mm_set1_ps (-0.0f), a.v); }
inline FloatQuad squareRootOf (FloatQuad a) noexcept { return _mm_sqrt_ps (a.v); }
inline FloatQuad copySignOf (FloatQuad magnitude, FloatQuad sign) noexcept
{
    const __m128 signBit = _mm_set1_ps (-0.0f);
    return _mm_or_ps (_mm_andnot_ps (signBit, magnitude.v), _mm_and_ps (signBit, sign.v));
}
inline QuadMask isBelow (FloatQuad a, FloatQuad b) noexcept { return { _mm_cmplt_ps (a.v, b.v) }; }
inline QuadMask isAtLeast (FloatQuad a, FloatQuad b) noexcept { return { _mm_cmpge_ps (a.v, b.v) }; }
inline FloatQuad choose (QuadMask condition, FloatQuad a, FloatQuad b) noexcept
{
    return _mm_or_ps (_mm_and_ps (condition.bits, a.v), _mm_andnot_ps (condition.bits, b.v));
}
inline bool allOf (QuadMask condition) noexcept { return condition.lanes() == 0xf; }
#endif

/** True when every one of the values is finite (x - x is 0 exactly for those). */
inline bool allFinite (const float* values, int numValues) noexcept
{
    int i = 0;
    bool finite = true;
#if ORVANTH_HAS_FLOAT_QUAD
    FloatQuad probe = 0.0f;
    for (; i + 4 <= numValues; i += 4)
    {
        const FloatQuad v = FloatQuad::load (values + i);
        probe = probe + (v - v);
    }
    finite = probe.allZero();
#endif
    for (; i < numValues; ++i)
        finite &= values[i] - values[i] == 0.0f;
    return finite;
}

/** True when a[i] == b[i] for each of the numValues values. */
inline bool allEqual (const float* a, const float* b, int numValues) noexcept
{
    int i = 0;
#if ORVANTH_HAS_FLOAT_QUAD
    for (; i + 4 <= numValues; i += 4)
        if (! FloatQuad::load (a + i).allEqual (FloatQuad::load (b + i)))
            return false;
#endif
    for (; i < numValues; ++i)
        if (! (a[i] == b[i]))
            return false;
    return true;
}
} // namespace orvanth::dsp
