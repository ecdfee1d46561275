#pragma once

#include "core/dsp/FloatQuad.h"

#include <algorithm>
#include <cmath>

namespace orvanth::dsp
{
/** Sine and cosine of a position measured in cycles (sin (2 pi t), cos (2 pi t)), for the
    oscillators and the LFO. The cycle is reduced exactly, so the phase never passes through a
    rounded 2 pi; a fixed polynomial then costs a fraction of the library call. Absolute error
    below 3e-7 against the exact value, which is as close as the library's cosf (twoPi x t). */
namespace cycletrig
{
/** t less its nearest integer, in [-0.5, 0.5]; exact. Not a number stays not a number. */
inline float cycleFraction (float t) noexcept
{
    constexpr float roundingLimit = 4194304.0f;  // 2^22: below it the shift below rounds to an integer
    constexpr float roundingShift = 12582912.0f; // 1.5 x 2^23

    if (std::abs (t) < roundingLimit)
        return t - ((t + roundingShift) - roundingShift);

    return t - std::round (t);
}

/** cycleFraction for |t| below 2^22 (and not a number), without a branch; for a float or a
    FloatQuad. */
template <typename V>
inline V boundedCycleFraction (V t) noexcept
{
    const V roundingShift = 12582912.0f; // 1.5 x 2^23
    return t - ((t + roundingShift) - roundingShift);
}

/** sin (2 pi s) for s in [-0.25, 0.25]: the odd Taylor series to s^13, whose truncation
    error there is below 1e-9, kept within [-1, 1] against rounding at the peaks. For a float or
    a FloatQuad. */
template <typename V>
inline V sinQuarterCycle (V s) noexcept
{
    constexpr float c1 = 6.2831853f;
    constexpr float c3 = -41.341702f;
    constexpr float c5 = 81.605249f;
    constexpr float c7 = -76.705860f;
    constexpr float c9 = 42.058694f;
    constexpr float c11 = -15.094643f;
    constexpr float c13 = 3.8199526f;

    const V s2 = s * s;
    const V v = s * (c1 + s2 * (c3 + s2 * (c5 + s2 * (c7 + s2 * (c9 + s2 * (c11 + s2 * c13))))));
    return maxOf (minOf (v, V (1.0f)), V (-1.0f));   // in this order not a number passes through
}
/** sin (2 pi t) for |t| below 2^22, equal to sinCycles there, and free of branches so that
    loops over blocks of samples vectorise; for a float or a FloatQuad. */
template <typename V>
inline V sinBoundedCycles (V t) noexcept
{
    const V r = boundedCycleFraction (t);
    const V folded = choose (isBelow (V (0.25f), r), 0.5f - r, choose (isBelow (r, V (-0.25f)), -0.5f - r, r));
    return sinQuarterCycle (folded);
}

/** cos (2 pi t) for |t| below 2^22, equal to cosCycles there; free of branches; for a float
    or a FloatQuad. */
template <typename V>
inline V cosBoundedCycles (V t) noexcept
{
    return sinQuarterCycle (0.25f - magnitudeOf (boundedCycleFraction (t)));
}
} // namespace cycletrig

/** sin (2 pi t) for any t in cycles. */
inline float sinCycles (float t) noexcept
{
    float r = cycletrig::cycleFraction (t);
    if (r > 0.25f)
        r = 0.5f - r;          // exact: r lies in (0.25, 0.5]
    else if (r < -0.25f)
        r = -0.5f - r;
    return cycletrig::sinQuarterCycle (r);
}

/** cos (2 pi t) for any t in cycles. */
inline float cosCycles (float t) noexcept
{
    return cycletrig::sinQuarterCycle (0.25f - std::abs (cycletrig::cycleFraction (t)));
}
} // namespace orvanth::dsp
