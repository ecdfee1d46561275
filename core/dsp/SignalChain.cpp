/*
 * Turns each host sample's ChainSettings into the gains and coefficients the signal chain reads.
 * The decibel conversions and the tone coefficient are recomputed only when their inputs change.
 * prepare resets those caches to match gains of 1.
 */
#include "core/dsp/SignalChain.h"
#include "core/dsp/Decibels.h"

namespace orvanth::dsp
{
// Every member compiled once here, so a mistake shows up without an engine using it.
template class SignalChain<FilterUnit>;

namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr float softMakeupSlope = 0.5f;
constexpr float diodeMakeupSlope = 0.55f;
constexpr float foldMakeupSlope = 0.4f;
constexpr float autoMakeupThresholdDb = 0.01f;
} // namespace

// Linear blend: velocity 0.5 with amount 0.4 gives (0.5 - 1) * 0.4 + 1 = 0.8.
float driveVelocityScale (float velocity, float amount) noexcept
{
    return (velocity - 1.0f) * std::clamp (amount, 0.0f, 1.0f) + 1.0f;
}

float ChainControls::makeupSlope (int driveMode) noexcept
{
    switch (driveMode)
    {
        case DriveUnit::diode: return diodeMakeupSlope;
        case DriveUnit::fold:  return foldMakeupSlope;
        default:               return softMakeupSlope;
    }
}

void ChainControls::prepare (double hostSampleRate) noexcept
{
    // A zero or negative rate falls back to 44100, so the tone coefficient stays defined.
    hostRate = hostSampleRate > 0.0 ? hostSampleRate : 44100.0;
    cachedDriveDb = 0.0f;
    driveGain = 1.0f;
    cachedMakeupDb = 0.0f;
    autoMakeupGain = 1.0f;
    cachedToneHz = -1.0f;
}

void ChainControls::update (const ChainSettings& s, int driveMode) noexcept
{
    const float driveDb = s.driveDb * s.driveVelocityScale + s.driveModulationDb;

    // Makeup uses the unclamped drive, so drive beyond maxDriveDb still raises it; soft mode at 10
    // dB gives 5 dB.
    const float makeupDb = (s.autoMakeup && driveDb > autoMakeupThresholdDb) ? makeupSlope (driveMode) * driveDb : 0.0f;
    if (makeupDb != cachedMakeupDb)
    {
        cachedMakeupDb = makeupDb;
        autoMakeupGain = decibelsToGain (makeupDb);
    }

    const float clampedDriveDb = std::clamp (driveDb, 0.0f, DriveUnit::maxDriveDb);
    if (clampedDriveDb != cachedDriveDb)
    {
        cachedDriveDb = clampedDriveDb;
        driveGain = DriveUnit::gainForDecibels (clampedDriveDb);
    }

    makeup = s.makeupGain * autoMakeupGain;
    mix = std::clamp (s.driveMix, 0.0f, 1.0f);
    filterWet = std::clamp (s.filterWet, 0.0f, 1.0f);
    subSend = std::clamp (s.subSend, 0.0f, 1.0f);
    feedback = std::clamp (s.feedbackAmount + s.feedbackModulation, 0.0f, 1.0f) * maxFeedbackGain;
    feedbackAfterChain = s.feedbackPosition > 0.5f;

    if (s.feedbackToneHz != cachedToneHz)
    {
        cachedToneHz = s.feedbackToneHz;
        // Uses the oversampled rate 2 * hostRate, where the chain runs: 2500 Hz at 44100 gives 1 -
        // exp(-2π·2500/88200) ≈ 0.163.
        toneCoefficient = (float) (1.0 - std::exp (-twoPi * (double) s.feedbackToneHz / (2.0 * hostRate)));
    }
}
} // namespace orvanth::dsp
