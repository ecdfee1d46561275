#pragma once

#include "core/dsp/StereoPair.h"

#include <algorithm>
#include <cmath>

namespace fasttanh
{
/** Below this magnitude the odd series is used; at or above the saturation limit the result is
    exactly +-1. */
constexpr float seriesLimit = 0.05f;
constexpr float saturationLimit = 10.0f;
} // namespace fasttanh

/** tanh for audio-rate use, from one exponential (the library tanh costs several times as
    much). Absolute error below 2e-7; small arguments use the odd series, so tiny signals keep
    their relative precision, and large ones saturate to exactly +-1. */
inline float fastTanh (float v) noexcept
{
    const float magnitude = std::abs (v);
    if (magnitude < fasttanh::seriesLimit)
    {
        const float v2 = v * v;
        return v * (1.0f + v2 * (-1.0f / 3.0f + v2 * (2.0f / 15.0f)));
    }

    const float e = std::exp (2.0f * std::min (magnitude, fasttanh::saturationLimit));
    return std::copysign ((e - 1.0f) / (e + 1.0f), v);
}

/** fastTanh of each channel to the bit: the arithmetic of both channels in one register, the
    two exponentials side by side, and none when both channels take the series. */
inline StereoPair fastTanhPair (StereoPair v) noexcept
{
#if ORVANTH_SSE
    const __m128 sign = _mm_set1_ps (-0.0f), one = _mm_set1_ps (1.0f);
    const __m128 magnitude = _mm_andnot_ps (sign, v.lanes.v);
    const __m128 series = _mm_cmplt_ps (magnitude, _mm_set1_ps (fasttanh::seriesLimit));
    const __m128 v2 = _mm_mul_ps (v.lanes.v, v.lanes.v);
    const __m128 odd = _mm_mul_ps (v.lanes.v, _mm_add_ps (one, _mm_mul_ps (v2, _mm_add_ps (_mm_set1_ps (-1.0f / 3.0f),
                                                                                     _mm_mul_ps (v2, _mm_set1_ps (2.0f / 15.0f))))));
    if ((_mm_movemask_ps (series) & 3) == 3)
        return { odd };

    // min (limit, m) is limit < m ? limit : m, as std::min (m, limit), a NaN m included.
    const StereoPair argument { _mm_mul_ps (_mm_set1_ps (2.0f), _mm_min_ps (_mm_set1_ps (fasttanh::saturationLimit), magnitude)) };
    const StereoPair e = StereoPair::of (std::exp (argument.left()), std::exp (argument.right()));
    const __m128 ratio = _mm_div_ps (_mm_sub_ps (e.lanes.v, one), _mm_add_ps (e.lanes.v, one));
    const __m128 signedRatio = _mm_or_ps (_mm_andnot_ps (sign, ratio), _mm_and_ps (sign, v.lanes.v));
    return { _mm_or_ps (_mm_and_ps (series, odd), _mm_andnot_ps (series, signedRatio)) };
#else
    return StereoPair::eachChannel (v, fastTanh);
#endif
}
