#include "core/dsp/DriveUnit.h"

#include "core/dsp/Decibels.h"
#include "core/dsp/EqualPowerFade.h"
#include "core/dsp/FastTanh.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvanth::dsp
{
namespace
{
// Diode clipper: thermal voltage, saturation ratio, series and Newton constants.
constexpr float diodeInverseThermalVoltage = 38.461536f; // 1 / 0.026
constexpr float diodeExponentLimit = 30.0f;
constexpr float diodeReverseRatio = 0.7f;
constexpr float diodeCurrentScale = 0.1f;
constexpr float diodeSlopeScale = 3.8461537f;
constexpr float diodeInputScale = 0.5f;
constexpr float diodeOutputGain = 0.9f;

// Sine fold with first-order antiderivative anti-aliasing.
constexpr float foldDriveScale = 6.0f;
constexpr float foldOutputGain = 0.7f;
constexpr float foldQuotientThreshold = 0.0001f;

/** A Newton step's terms at one value e of the exponential: the numerator without its (y - v) e
    term, and the denominator. */
struct DiodeStepTerms
{
    float e, numerator, denominator;
};

DiodeStepTerms diodeStepTermsFor (float e) noexcept
{
    const float e2 = e * e;
    return { e, (e2 - diodeReverseRatio) * diodeCurrentScale, (e2 + diodeReverseRatio) * diodeSlopeScale + e };
}

// Past either limit the exponent is the limit itself: its exponential, terms and first-step
// quotient are worked out once instead of at every step that reaches the limit.
const DiodeStepTerms diodeLowerTerms = diodeStepTermsFor (std::exp (-diodeExponentLimit));
const DiodeStepTerms diodeUpperTerms = diodeStepTermsFor (std::exp (diodeExponentLimit));
const float diodeLowerFirstQuotient = diodeLowerTerms.numerator / diodeLowerTerms.denominator;
const float diodeUpperFirstQuotient = diodeUpperTerms.numerator / diodeUpperTerms.denominator;

/** The step's terms at y: the exponential of y / thermal voltage, the exponent limited to
    +-diodeExponentLimit as std::clamp limits it (a NaN passes). */
[[gnu::always_inline]] inline DiodeStepTerms diodeStepTermsAt (float y) noexcept
{
    const float exponent = y * diodeInverseThermalVoltage;
    if (exponent < -diodeExponentLimit)
        return diodeLowerTerms;
    if (diodeExponentLimit < exponent)
        return diodeUpperTerms;
    return diodeStepTermsFor (std::exp (exponent));
}

/** The second Newton step, from the first step's y. */
[[gnu::always_inline]] inline float diodeSecondStep (float v, float y) noexcept
{
    const auto terms = diodeStepTermsAt (y);
    return y - (terms.numerator + (y - v) * terms.e) / terms.denominator;
}

/** Both steps for a v whose exponent is past one limit (Upper: above +limit, else below -limit).
    The first step's quotient is then the limit's constant. If the second step's exponent is past
    the same limit, its (y - v) e term, with |y - v| at most twice that quotient, lies far below
    half an ulp of the numerator, so the step subtracts the same constant again. An infinite v
    takes the full step, where y - v turns it NaN as the plain steps do. */
template <bool Upper>
[[gnu::always_inline]] inline float diodeStepsPastLimit (float v) noexcept
{
    const float quotient = Upper ? diodeUpperFirstQuotient : diodeLowerFirstQuotient;
    const float y = v - quotient;
    const float exponent = y * diodeInverseThermalVoltage;
    const bool secondPastLimit = Upper ? (diodeExponentLimit < exponent && exponent <= std::numeric_limits<float>::max())
                                       : (exponent < -diodeExponentLimit && exponent >= -std::numeric_limits<float>::max());
    if (secondPastLimit)
        return y - quotient;
    return diodeSecondStep (v, y);
}

/** The diode clipper's voltage for a scaled input v, before the output scale: two Newton steps
    from y = v, each y -= ((e^2 - 0.7) 0.1 + (y - v) e) / ((e^2 + 0.7) 3.846 + e) with
    e = exp (y / 0.026), the exponent limited to +-30 (the diode equation multiplied through by e,
    so one division instead of three). Inline, so the fading path's calls stay free of one more. */
[[gnu::always_inline]] inline float diodeVoltageAt (float v) noexcept
{
    const float exponent = v * diodeInverseThermalVoltage;
    if (exponent < -diodeExponentLimit)
        return diodeStepsPastLimit<false> (v);
    if (diodeExponentLimit < exponent)
        return diodeStepsPastLimit<true> (v);

    // The first step starts at y = v, where the (y - v) e term is zero; a NaN v stays NaN through e.
    const auto first = diodeStepTermsFor (std::exp (exponent));
    return diodeSecondStep (v, v - first.numerator / first.denominator);
}
} // namespace

void DriveUnit::prepare (int modeFadeLength)
{
    fadeLength = std::max (1, modeFadeLength);
    fadeSteps = &FadeSteps::forLength (fadeLength);
    clearState();
}

void DriveUnit::clearState() noexcept
{
    previousMode = mode;
    previousInput = 0.0f;
    fadeCounter = 0;
}

void DriveUnit::setMode (int newMode, bool fade) noexcept
{
    if (! fade)
    {
        mode = newMode;
        previousMode = newMode;
        fadeCounter = 0;
        return;
    }

    if (newMode == mode)
        return;

    previousMode = mode;
    mode = newMode;
    fadeCounter = fadeLength;
}

void DriveUnit::setGain (float newGain) noexcept
{
    if (newGain == gain)
        return;

    gain = newGain;
    driven = ! (gain <= unityGainThreshold);
    const auto terms = termsForGain (gain);
    inverseGain = terms.inverseGain;
    diodeInputGain = terms.diodeInputGain;
    diodeOutputScale = terms.diodeOutputScale;
    foldFactor = terms.foldFactor;
}

DriveUnit::GainTerms DriveUnit::termsForGain (float g) noexcept
{
    return { g > 0.0f ? 1.0f / g : 1.0f,
             diodeInputScale * g,
             2.0f / std::max (g, 1.0f) * diodeOutputGain,
             (g - 1.0f) * foldDriveScale + 1.0f };
}

float DriveUnit::gainForDecibels (float driveDb) noexcept
{
    return decibelsToGain (std::clamp (driveDb, 0.0f, maxDriveDb));
}

[[gnu::always_inline]] inline float DriveUnit::diodeVoltage (float v) noexcept
{
    return diodeVoltageAt (v);
}

StereoPair DriveUnit::diodeVoltage (StereoPair v) noexcept
{
    return eachLane (v, diodeVoltageAt);
}

float DriveUnit::foldCurve (float factor, float x) noexcept
{
    return foldOutputGain * std::sin (factor * x);
}

float DriveUnit::transferCurve (int modeToUse, float g, float x) noexcept
{
    if (g <= unityGainThreshold)
        return x;

    const auto terms = termsForGain (g);

    switch (modeToUse)
    {
        case soft:  return softCurve (g, terms.inverseGain, x);
        case diode: return diodeCurve (terms.diodeInputGain, terms.diodeOutputScale, x);
        case fold:  return foldCurve (terms.foldFactor, x);
        default:    return x;
    }
}

[[gnu::always_inline]] inline float DriveUnit::shapeSoft (float x) const noexcept
{
    return softCurve (gain, inverseGain, x);
}

[[gnu::always_inline]] inline float DriveUnit::shapeDiode (float x) const noexcept
{
    return diodeCurve (diodeInputGain, diodeOutputScale, x);
}

float DriveUnit::foldStep (float factor, float previous, float x, float& cosArgument, float& cosValue) noexcept
{
    const float u = factor * x;
    const float w = factor * previous;
    const float difference = u - w;

    if (std::abs (difference) < foldQuotientThreshold)
        return foldCurve (factor, x);

    const float cosW = w == cosArgument ? cosValue : std::cos (w);
    const float cosU = std::cos (u);
    cosArgument = u;
    cosValue = cosU;
    return foldOutputGain * (cosW - cosU) / difference;
}

[[gnu::always_inline]] inline float DriveUnit::shapeFold (float x) const noexcept
{
    return foldStep (foldFactor, previousInput, x, foldCosArgument, foldCos);
}

[[gnu::always_inline]] inline float DriveUnit::shapeDriven (int modeToUse, float x) const noexcept
{
    switch (modeToUse)
    {
        case soft:  return shapeSoft (x);
        case diode: return shapeDiode (x);
        case fold:  return shapeFold (x);
        default:    return x;
    }
}

float DriveUnit::shape (int modeToUse, float x) const noexcept
{
    return driven ? shapeDriven (modeToUse, x) : x;
}

float DriveUnit::processDriven (float x) noexcept
{
    const float y = shapeDriven (mode, x);
    previousInput = x;
    return y;
}

float DriveUnit::processFading (float x) noexcept
{
    float next = x, old = x;
    if (driven)
    {
        next = shapeDriven (mode, x);
        old = shapeDriven (previousMode, x);
    }
    previousInput = x;

    const auto gains = fadeSteps->byReciprocal (fadeCounter);
    --fadeCounter;
    return gains.fadeOut * old + gains.fadeIn * next;
}

StereoPair DriveUnit::processFadingPair (DriveUnit& left, DriveUnit& right, StereoPair x) noexcept
{
    // Each channel runs through its own unit's curves as plain floats (the curves' library calls
    // would only spill a pair register); what the two share is the dispatch and the fade gains.
    const float xl = x.left(), xr = x.right();
    // One dispatch on the shared mode for both channels; an undriven pair passes through. Forced
    // inline: called twice out of line, it spills every channel value around the curves.
    struct Both { float left, right; };
    auto shapeBoth = [&] (int modeToUse) __attribute__ ((always_inline)) -> Both
    {
        switch (modeToUse)
        {
            case soft:  return { left.shapeSoft (xl), right.shapeSoft (xr) };
            case diode: return { left.shapeDiode (xl), right.shapeDiode (xr) };
            case fold:  return { left.shapeFold (xl), right.shapeFold (xr) };
            default:    return { xl, xr };
        }
    };
    const Both next = left.driven ? shapeBoth (left.mode) : Both { xl, xr };
    const Both old = left.driven ? shapeBoth (left.previousMode) : Both { xl, xr };
    left.previousInput = xl;
    right.previousInput = xr;

    const auto gains = left.fadeSteps->byReciprocal (left.fadeCounter);
    --left.fadeCounter;
    --right.fadeCounter;
    return StereoPair::of (gains.fadeOut * old.left + gains.fadeIn * next.left, gains.fadeOut * old.right + gains.fadeIn * next.right);
}
} // namespace orvanth::dsp
