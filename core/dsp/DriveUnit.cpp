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

void DriveUnit::prepare (int modeFadeLength) noexcept
{
    fadeLength = std::max (1, modeFadeLength);
    inverseFadeLength = 1.0f / (float) fadeLength;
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
    inverseGain = gain > 0.0f ? 1.0f / gain : 1.0f;
    diodeOutputScale = 2.0f / std::max (gain, 1.0f) * diodeOutputGain;
    foldFactor = (gain - 1.0f) * foldDriveScale + 1.0f;
}

float DriveUnit::shapeSoft (float x) const noexcept
{
    return fastTanh (gain * x) * inverseGain;
}

float DriveUnit::shapeDiode (float x) const noexcept
{
    const float v = diodeInputScale * gain * x;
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

    return diodeOutputScale * y;
}

float DriveUnit::shapeFold (float x) const noexcept
{
    const float u = foldFactor * x;
    const float w = foldFactor * previousInput;
    const float difference = u - w;

    if (std::abs (difference) < foldQuotientThreshold)
        return foldOutputGain * std::sin (u);

    const float cosW = w == foldCosArgument ? foldCos : std::cos (w);
    const float cosU = std::cos (u);
    foldCosArgument = u;
    foldCos = cosU;
    return foldOutputGain * (cosW - cosU) / difference;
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

float DriveUnit::process (float x) noexcept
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

    const auto gains = EqualPowerFade::at (1.0f - (float) fadeCounter * inverseFadeLength);
    --fadeCounter;
    return gains.fadeOut * old + gains.fadeIn * next;
}
