#pragma once

#include "core/dsp/StereoPair.h"

#include <cmath>

namespace orvanth::dsp
{
namespace fasttanh
{
/** Below this magnitude the odd series is used; at or above the saturation limit the result is
    exactly +-1. */
constexpr float seriesLimit = 0.05f;
constexpr float saturationLimit = 10.0f;
} // namespace fasttanh

/** tanh for audio-rate use, from one exponential (the library tanh costs several times as
    much), for a float or both channels of a StereoPair at once (their exponentials side by side,
    and none when both take the series). Absolute error below 2e-7; small arguments use the odd
    series, so tiny signals keep their relative precision, and large ones saturate to exactly +-1. */
template <typename V>
inline V fastTanh (V v) noexcept
{
    const V magnitude = magnitudeOf (v);
    const auto series = isBelow (magnitude, V (fasttanh::seriesLimit));
    const V v2 = v * v;
    const V odd = v * (V (1.0f) + v2 * (V (-1.0f / 3.0f) + v2 * V (2.0f / 15.0f)));
    if (allOf (series))
        return odd;

    const V e = eachLane (V (2.0f) * minOf (magnitude, V (fasttanh::saturationLimit)), [] (float x) { return std::exp (x); });
    return choose (series, odd, copySignOf ((e - V (1.0f)) / (e + V (1.0f)), v));
}
} // namespace orvanth::dsp
