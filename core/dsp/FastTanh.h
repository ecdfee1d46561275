#pragma once

#include <algorithm>
#include <cmath>

/** tanh for audio-rate use, from one exponential (the library tanh costs several times as
    much). Absolute error below 2e-7; small arguments use the odd series, so tiny signals keep
    their relative precision, and large ones saturate to exactly +-1. */
inline float fastTanh (float v) noexcept
{
    constexpr float seriesLimit = 0.05f;
    constexpr float saturationLimit = 10.0f;

    const float magnitude = std::abs (v);
    if (magnitude < seriesLimit)
    {
        const float v2 = v * v;
        return v * (1.0f + v2 * (-1.0f / 3.0f + v2 * (2.0f / 15.0f)));
    }

    const float e = std::exp (2.0f * std::min (magnitude, saturationLimit));
    return std::copysign ((e - 1.0f) / (e + 1.0f), v);
}
