#include "core/dsp/DriveUnit.h"

#include "core/dsp/EqualPowerFade.h"
#include "core/dsp/FastTanh.h"

#include <algorithm>
#include <cmath>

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
constexpr int diodeNewtonSteps = 2;

// Sine fold with first-order antiderivative anti-aliasing.
constexpr float foldDriveScale = 6.0f;
constexpr float foldOutputGain = 0.7f;
constexpr float foldQuotientThreshold = 0.0001f;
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
    const auto terms = termsForGain (gain);
    inverseGain = terms.inverseGain;
    diodeOutputScale = terms.diodeOutputScale;
    foldFactor = terms.foldFactor;
}

DriveUnit::GainTerms DriveUnit::termsForGain (float g) noexcept
{
    return { g > 0.0f ? 1.0f / g : 1.0f,
             2.0f / std::max (g, 1.0f) * diodeOutputGain,
             (g - 1.0f) * foldDriveScale + 1.0f };
}

float DriveUnit::gainForDecibels (float driveDb) noexcept
{
    return std::pow (10.0f, std::clamp (driveDb, 0.0f, maxDriveDb) * 0.05f);
}

float DriveUnit::softCurve (float g, float inverseG, float x) noexcept
{
    return fastTanh (g * x) * inverseG;
}

float DriveUnit::diodeCurve (float g, float outputScale, float x) noexcept
{
    const float v = diodeInputScale * g * x;
    float y = v;

    for (int step = 0; step < diodeNewtonSteps; ++step)
    {
        // With d = 0.7 / e, the step ((e - d) 0.1 + (y - v)) / ((d + e) 3.846 + 1) is taken
        // with numerator and denominator multiplied by e: one division instead of three.
        const float e = std::exp (std::clamp (y * diodeInverseThermalVoltage, -diodeExponentLimit, diodeExponentLimit));
        const float e2 = e * e;
        y -= ((e2 - diodeReverseRatio) * diodeCurrentScale + (y - v) * e)
             / ((e2 + diodeReverseRatio) * diodeSlopeScale + e);
    }

    return outputScale * y;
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
        case diode: return diodeCurve (g, terms.diodeOutputScale, x);
        case fold:  return foldCurve (terms.foldFactor, x);
        default:    return x;
    }
}

float DriveUnit::shapeSoft (float x) const noexcept
{
    return softCurve (gain, inverseGain, x);
}

float DriveUnit::shapeDiode (float x) const noexcept
{
    return diodeCurve (gain, diodeOutputScale, x);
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

float DriveUnit::shapeFold (float x) const noexcept
{
    return foldStep (foldFactor, previousInput, x, foldCosArgument, foldCos);
}

float DriveUnit::shape (int modeToUse, float x) const noexcept
{
    if (gain <= unityGainThreshold)
        return x;

    switch (modeToUse)
    {
        case soft:  return shapeSoft (x);
        case diode: return shapeDiode (x);
        case fold:  return shapeFold (x);
        default:    return x;
    }
}

float DriveUnit::processShaped (float x) noexcept
{
    if (fadeCounter < 1)
    {
        const float y = shape (mode, x);
        previousInput = x;
        return y;
    }

    const float next = shape (mode, x);
    const float old = shape (previousMode, x);
    previousInput = x;

    const auto gains = fadeSteps->byReciprocal (fadeCounter);
    --fadeCounter;
    return gains.fadeOut * old + gains.fadeIn * next;
}
