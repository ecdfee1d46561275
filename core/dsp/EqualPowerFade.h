#pragma once

#include <array>
#include <cstddef>

/** Gains of an equal-power cross-fade, read from a quarter-sine table so that running fades
    cost no trigonometry per sample. */
struct EqualPowerFade
{
    static constexpr int tableSegments = 512;

    /** The quarter sine at tableSegments + 1 evenly spaced points of 0..pi/2 (and one guard). */
    static const std::array<float, tableSegments + 2> quarterSine;

    float fadeOut = 1.0f; ///< cos (progress x pi/2), the outgoing signal's gain
    float fadeIn = 0.0f;  ///< sin (progress x pi/2), the incoming signal's gain

    /** Gains at a fade progress of 0 (all out) .. 1 (all in); outside that range it is clamped. */
    static EqualPowerFade at (float progress) noexcept
    {
        return { quarterSineAt (1.0f - progress), quarterSineAt (progress) };
    }

    /** sin (t x pi/2) for t in 0..1, linearly interpolated (error below 2e-6). */
    static float quarterSineAt (float t) noexcept
    {
        const float position = (t <= 0.0f ? 0.0f : (t >= 1.0f ? 1.0f : t)) * (float) tableSegments;
        const int index = (int) position;
        const float fraction = position - (float) index;
        return quarterSine[(std::size_t) index] + (quarterSine[(std::size_t) index + 1] - quarterSine[(std::size_t) index]) * fraction;
    }
};

/** The smoothstep fade 3x² − 2x³ for x in 0..1: the gain of the short fades that keep a
    restarted oscillator, sub or voice from clicking. */
inline float smoothstepFade (float x) noexcept
{
    return (3.0f - 2.0f * x) * x * x;
}
