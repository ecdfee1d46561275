#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace orvanth::dsp
{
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

/** The gains of every step of an equal-power fade of a fixed length, worked out once, so a
    running fade reads its gains instead of computing them. Two readings of the progress are
    kept, as the units always took them: the filter's model fade divides the steps still to go
    by the length, the drive's mode fade and the chain's order and routing fades multiply them
    by the length's reciprocal. The two differ in the last bit now and then, and every render
    depends on those bits. */
class FadeSteps
{
public:
    /** The steps of a fade of `length` steps (at least 1). The first request of a length builds
        its table under a lock and keeps it for the life of the process, so the reference stays
        valid: ask when preparing, never on the audio thread. Length 1 is always at hand. */
    static const FadeSteps& forLength (int length);

    /** Gains with `counter` (1..length) steps to go, at a progress of 1 - counter / length. */
    EqualPowerFade byQuotient (int counter) const noexcept { return quotient[index (counter)]; }

    /** Gains with `counter` (1..length) steps to go, at a progress of 1 - counter x (1 / length). */
    EqualPowerFade byReciprocal (int counter) const noexcept { return reciprocal[index (counter)]; }

    int length() const noexcept { return steps; }

    explicit FadeSteps (int length);

private:
    std::size_t index (int counter) const noexcept
    {
        return (std::size_t) (counter < 0 ? 0 : (counter > steps ? steps : counter));
    }

    int steps;
    std::vector<EqualPowerFade> quotient, reciprocal;
};

/** The smoothstep fade 3x² − 2x³ for x in 0..1: the gain of the short fades that keep a
    restarted oscillator, sub or voice from clicking. */
inline float smoothstepFade (float x) noexcept
{
    return (3.0f - 2.0f * x) * x * x;
}
} // namespace orvanth::dsp
