#pragma once

#include "core/dsp/SsePath.h"

#include <algorithm>
#include <cmath>
#include <limits>

/** The left and the right channel's value side by side, for DSP loops that run both channels
    in one SIMD register. Every operation is the plain float operation on each channel, so a
    loop over pairs gives each channel's samples to the bit as the same loop over floats. */
struct StereoPair
{
#if ORVANTH_SSE
    __m128 v; ///< lane 0 left, lane 1 right; lanes 2 and 3 are zero and unused

    static StereoPair of (float left, float right) noexcept { return { _mm_unpacklo_ps (_mm_set_ss (left), _mm_set_ss (right)) }; }
    static StereoPair both (float x) noexcept { return of (x, x); }
    float left() const noexcept { return _mm_cvtss_f32 (v); }
    float right() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1))); }

    friend StereoPair operator+ (StereoPair a, StereoPair b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    friend StereoPair operator- (StereoPair a, StereoPair b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    friend StereoPair operator* (StereoPair a, StereoPair b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }

    /** std::clamp (x, lo, hi) on each channel, a NaN passed through as std::clamp passes it. */
    static StereoPair clamp (StereoPair x, StereoPair lo, StereoPair hi) noexcept
    {
        const __m128 below = _mm_cmplt_ps (x.v, lo.v);
        const __m128 above = _mm_cmplt_ps (hi.v, x.v);
        const __m128 upper = _mm_or_ps (_mm_and_ps (above, hi.v), _mm_andnot_ps (above, x.v));
        return { _mm_or_ps (_mm_and_ps (below, lo.v), _mm_andnot_ps (below, upper)) };
    }

    /** True when |x| <= limit on both channels (false for a NaN). */
    bool bothWithin (float limit) const noexcept
    {
        const __m128 magnitude = _mm_andnot_ps (_mm_set1_ps (-0.0f), v);
        return (_mm_movemask_ps (_mm_cmple_ps (magnitude, _mm_set1_ps (limit))) & 3) == 3;
    }

    /** True when |a| <= aLimit and |b| <= bLimit on both channels (false for a NaN). */
    static bool bothWithin (StereoPair a, float aLimit, StereoPair b, float bLimit) noexcept
    {
        const __m128 sign = _mm_set1_ps (-0.0f);
        const __m128 inA = _mm_cmple_ps (_mm_andnot_ps (sign, a.v), _mm_set1_ps (aLimit));
        const __m128 inB = _mm_cmple_ps (_mm_andnot_ps (sign, b.v), _mm_set1_ps (bLimit));
        return (_mm_movemask_ps (_mm_and_ps (inA, inB)) & 3) == 3;
    }
#else
    float l, r;

    static StereoPair of (float left, float right) noexcept { return { left, right }; }
    static StereoPair both (float x) noexcept { return { x, x }; }
    float left() const noexcept { return l; }
    float right() const noexcept { return r; }

    friend StereoPair operator+ (StereoPair a, StereoPair b) noexcept { return { a.l + b.l, a.r + b.r }; }
    friend StereoPair operator- (StereoPair a, StereoPair b) noexcept { return { a.l - b.l, a.r - b.r }; }
    friend StereoPair operator* (StereoPair a, StereoPair b) noexcept { return { a.l * b.l, a.r * b.r }; }

    static StereoPair clamp (StereoPair x, StereoPair lo, StereoPair hi) noexcept
    {
        return { std::clamp (x.l, lo.l, hi.l), std::clamp (x.r, lo.r, hi.r) };
    }

    bool bothWithin (float limit) const noexcept { return std::abs (l) <= limit && std::abs (r) <= limit; }

    static bool bothWithin (StereoPair a, float aLimit, StereoPair b, float bLimit) noexcept
    {
        return a.bothWithin (aLimit) && b.bothWithin (bLimit);
    }
#endif

    /** fn applied to each channel by itself: for the functions that have no pair form. */
    template <typename Fn>
    [[gnu::always_inline]] static StereoPair eachChannel (StereoPair x, Fn&& fn) noexcept { return of (fn (x.left()), fn (x.right())); }

    /** True when both channels are finite. */
    bool bothFinite() const noexcept { return bothWithin (std::numeric_limits<float>::max()); }
};
