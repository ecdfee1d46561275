#pragma once

#include "core/dsp/FloatQuad.h"

#include <cmath>
#include <limits>

namespace orvanth::dsp
{
/** The left and the right channel's value side by side, for DSP loops that run both channels
    in one SIMD register. Every operation is the plain float operation on each channel, so a
    loop over pairs gives each channel's samples to the bit as the same loop over floats. The
    lane-wise operations (FloatQuad.h) are FloatQuad's on the register, or each channel's float
    operation where there is no FloatQuad, so a formula written once over the value type serves
    a float and a pair alike. */
struct StereoPair
{
#if ORVANTH_HAS_FLOAT_QUAD
    FloatQuad lanes; ///< lane 0 left, lane 1 right; lanes 2 and 3 are unused

    StereoPair() noexcept = default;
    StereoPair (FloatQuad x) noexcept : lanes (x) {}
    static StereoPair of (float left, float right) noexcept { return FloatQuad (_mm_unpacklo_ps (_mm_set_ss (left), _mm_set_ss (right))); }
    float left() const noexcept { return _mm_cvtss_f32 (lanes.v); }
    float right() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (lanes.v, lanes.v, _MM_SHUFFLE (1, 1, 1, 1))); }

    /** True when |x| <= limit on both channels (false for a NaN). */
    bool bothWithin (float limit) const noexcept
    {
        const __m128 magnitude = _mm_andnot_ps (_mm_set1_ps (-0.0f), lanes.v);
        return (_mm_movemask_ps (_mm_cmple_ps (magnitude, _mm_set1_ps (limit))) & 3) == 3;
    }

    /** True when |a| <= aLimit and |b| <= bLimit on both channels (false for a NaN). */
    static bool bothWithin (StereoPair a, float aLimit, StereoPair b, float bLimit) noexcept
    {
        const __m128 sign = _mm_set1_ps (-0.0f);
        const __m128 inA = _mm_cmple_ps (_mm_andnot_ps (sign, a.lanes.v), _mm_set1_ps (aLimit));
        const __m128 inB = _mm_cmple_ps (_mm_andnot_ps (sign, b.lanes.v), _mm_set1_ps (bLimit));
        return (_mm_movemask_ps (_mm_and_ps (inA, inB)) & 3) == 3;
    }
#else
    float l, r;

    StereoPair() noexcept = default;
    static StereoPair of (float left, float right) noexcept
    {
        StereoPair p;
        p.l = left;
        p.r = right;
        return p;
    }
    float left() const noexcept { return l; }
    float right() const noexcept { return r; }

    bool bothWithin (float limit) const noexcept { return std::abs (l) <= limit && std::abs (r) <= limit; }

    static bool bothWithin (StereoPair a, float aLimit, StereoPair b, float bLimit) noexcept
    {
        return a.bothWithin (aLimit) && b.bothWithin (bLimit);
    }
#endif

    /** x on both channels. */
    StereoPair (float x) noexcept : StereoPair (of (x, x)) {}
    static StereoPair both (float x) noexcept { return of (x, x); }

    /** True when both channels are finite. */
    bool bothFinite() const noexcept { return bothWithin (std::numeric_limits<float>::max()); }
};

/** The result of a lane-wise comparison of two pairs. */
struct PairMask
{
#if ORVANTH_HAS_FLOAT_QUAD
    QuadMask lanes;
#else
    bool l, r;
#endif
};

namespace stereopair
{
#if ORVANTH_HAS_FLOAT_QUAD
inline StereoPair pairOf (FloatQuad x) noexcept { return x; }
inline PairMask pairOf (QuadMask x) noexcept { return { x }; }

/** fn on its arguments' registers at once: fn's FloatQuad operation is the pair's. */
template <typename Fn, typename... Args>
[[gnu::always_inline]] inline auto lanewise (Fn fn, Args... args) noexcept { return pairOf (fn (args.lanes...)); }
#else
inline StereoPair pairOf (float l, float r) noexcept { return StereoPair::of (l, r); }
inline PairMask pairOf (bool l, bool r) noexcept { return { l, r }; }

/** fn on each channel's values by themselves: fn's float operation is the pair's. */
template <typename Fn, typename... Args>
[[gnu::always_inline]] inline auto lanewise (Fn fn, Args... args) noexcept { return pairOf (fn (args.l...), fn (args.r...)); }
#endif
} // namespace stereopair

// The pair's operations, each the lane-wise operation of FloatQuad.h on both channels.
inline StereoPair operator+ (StereoPair a, StereoPair b) noexcept { return stereopair::lanewise ([] (auto x, auto y) { return x + y; }, a, b); }
inline StereoPair operator- (StereoPair a, StereoPair b) noexcept { return stereopair::lanewise ([] (auto x, auto y) { return x - y; }, a, b); }
inline StereoPair operator* (StereoPair a, StereoPair b) noexcept { return stereopair::lanewise ([] (auto x, auto y) { return x * y; }, a, b); }
inline StereoPair operator/ (StereoPair a, StereoPair b) noexcept { return stereopair::lanewise ([] (auto x, auto y) { return x / y; }, a, b); }
inline StereoPair minOf (StereoPair a, StereoPair b) noexcept { return stereopair::lanewise ([] (auto x, auto y) { return minOf (x, y); }, a, b); }
inline StereoPair maxOf (StereoPair a, StereoPair b) noexcept { return stereopair::lanewise ([] (auto x, auto y) { return maxOf (x, y); }, a, b); }
inline StereoPair magnitudeOf (StereoPair a) noexcept { return stereopair::lanewise ([] (auto x) { return magnitudeOf (x); }, a); }
inline StereoPair copySignOf (StereoPair magnitude, StereoPair sign) noexcept
{
    return stereopair::lanewise ([] (auto m, auto s) { return copySignOf (m, s); }, magnitude, sign);
}
inline PairMask isBelow (StereoPair a, StereoPair b) noexcept { return stereopair::lanewise ([] (auto x, auto y) { return isBelow (x, y); }, a, b); }
inline PairMask isAtLeast (StereoPair a, StereoPair b) noexcept { return stereopair::lanewise ([] (auto x, auto y) { return isAtLeast (x, y); }, a, b); }
inline StereoPair choose (PairMask condition, StereoPair a, StereoPair b) noexcept
{
    return stereopair::lanewise ([] (auto c, auto x, auto y) { return choose (c, x, y); }, condition, a, b);
}

/** fn applied to each channel by itself: for the functions that have no pair form. */
template <typename Fn>
[[gnu::always_inline]] inline StereoPair eachLane (StereoPair x, Fn&& fn) noexcept
{
    return StereoPair::of (fn (x.left()), fn (x.right()));
}

/** True when the comparison held on both channels. */
inline bool allOf (PairMask condition) noexcept
{
#if ORVANTH_HAS_FLOAT_QUAD
    return (condition.lanes.lanes() & 3) == 3;
#else
    return condition.l && condition.r;
#endif
}
} // namespace orvanth::dsp
