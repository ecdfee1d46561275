/*
 * Runs one channel of the four-model filter and keeps its coefficients tuned lazily. setCutoff
 * records the cutoff, sets every bit of the staleModels mask and retunes only the selected model
 * and any model fading out; processModel retunes a stale model just before it runs. Ladder, diode
 * and state share one cached tangent from tangentAt, recomputed only when the rate or cutoff
 * changes. process cross-fades two models with cosine and sine weights over fadeLength samples.
 * After reset no bit is set, so the old coefficients stay until the next setCutoff.
 */
#include "core/FilterUnit.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float pi = 3.1415927f;
constexpr float halfPi = pi * 0.5f;

/** 2 pi x 30 Hz: the diode model's low cut, as a one-pole coefficient times the rate. */
constexpr float diodeLowCutRadians = 188.49556f;
/** Share of the lows the diode model's low cut removes, and its output trim. */
constexpr float diodeLowCutDepth = 0.6f;
constexpr float diodeOutputGain = 0.95f;
/** Negative feedback of the diode model saturates at this level. */
constexpr float diodeNegativeKnee = 0.85f;
constexpr float stateOutputGain = 0.85f;
/** The allpasses span half to twice the cutoff, in five equal ratios. */
constexpr float allpassLowestShare = 0.5f;
constexpr float allpassHighestShare = 2.0f;
// Exponent 0.2 is a fifth root: six stages need five steps from lowest to highest. Cutoff 1000 Hz,
// offset 0: lowest 500, ratio 4^0.2 ≈ 1.32, stages about 500, 660, 871, 1149, 1516, 2000 Hz.
constexpr float allpassRatioExponent = 0.2f;

/** A cutoff limited to 20 Hz .. 0.45 x rate; anything not a number counts as the lowest. */
inline float limitCutoff (float fc, double sampleRate) noexcept
{
    // At 48 kHz the top is 21600 Hz. A NaN fails both comparisons and so returns 20 Hz.
    const float highest = FilterUnit::maximumCutoffShare * (float) sampleRate;
    if (fc > highest)
        return highest;
    return fc >= FilterUnit::minimumCutoff ? fc : FilterUnit::minimumCutoff;
}

/** Four trapezoidal one-pole low-pass stages in series; v is the first stage's
    already scaled input. Returns the last stage's output. */
inline float runStages (float v, float a, float& s1, float& s2, float& s3, float& s4) noexcept
{
    // Each stage is a trapezoidal integrator: output is input plus state, and the state becomes
    // output plus input; later stages take their input as (previous output - state) x a.
    const float y1 = v + s1;
    s1 = y1 + v;
    const float v2 = (y1 - s2) * a;
    const float y2 = v2 + s2;
    s2 = y2 + v2;
    const float v3 = (y2 - s3) * a;
    const float y3 = v3 + s3;
    s3 = y3 + v3;
    const float v4 = (y3 - s4) * a;
    const float y4 = v4 + s4;
    s4 = y4 + v4;
    return y4;
}
} // namespace

void FilterUnit::reset (double sampleRate, int modelFadeLength) noexcept
{
    ladder.sampleRate = sampleRate;
    diode.sampleRate = sampleRate;
    state.sampleRate = sampleRate;
    phase.sampleRate = sampleRate;
    fadeLength = std::max (1, modelFadeLength);
    clearState();

    // The coefficients stay as they are until the next setCutoff, which must retune
    // even for the cutoff last given, since the rate may have changed.
    requestedCutoff = std::numeric_limits<float>::quiet_NaN();
    // With no stale bits nothing is retuned on its own before setCutoff; the zeroed rate makes
    // tangentAt recompute on its next call.
    staleModels = 0;
    tangentRate = 0.0;
}

void FilterUnit::clearState() noexcept
{
    ladder.s1 = ladder.s2 = ladder.s3 = ladder.s4 = 0.0f;
    diode.s1 = diode.s2 = diode.s3 = diode.s4 = 0.0f;
    diode.lowState = 0.0f;
    state.s1 = state.s2 = state.s3 = state.s4 = 0.0f;
    phase.feedbackState = 0.0f;
    phase.z.fill (0.0f);
    fadeCounter = 0;
}

void FilterUnit::setCutoff (float fc) noexcept
{
    // After reset the stored cutoff is NaN, which equals nothing, so the first call always
    // retunes.
    if (fc == requestedCutoff)
        return;

    requestedCutoff = fc;
    phase.cutoff = limitCutoff (fc, phase.sampleRate);

    // Only the models that sound are retuned now; the others catch up when they run.
    staleModels = allModelsStale;
    // refreshModel clears the bit of each model it retunes; the bits left set are handled in
    // processModel when those models run.
    refreshModel (model);
    if (fadeCounter > 0)
        refreshModel (previousModel);
}

void FilterUnit::updatePhaserCoefficients() noexcept
{
    staleModels &= (std::uint8_t) ~(1u << phaseModel);

    const float rate = (float) phase.sampleRate;
    // 2^offset moves the whole spread: offset -0.5 scales it by about 0.707, +0.5 by about 1.414.
    const float shift = std::exp2 (phase.stereoOffset);
    const float lowest = allpassLowestShare * phase.cutoff * shift;
    const float ratio = std::pow (allpassHighestShare * phase.cutoff * shift / std::max (1.0f, lowest),
                                  allpassRatioExponent);

    float f = lowest;
    for (int i = 0; i < numAllpassStages; ++i, f *= ratio)
    {
        // Each frequency is limited on its own, so upper stages can pin at 0.45 x rate; a stage at
        // a quarter of the rate has t = 1 and c = 0.
        const float t = std::tan (pi * limitCutoff (f, phase.sampleRate) / rate);
        phase.c[(size_t) i] = (1.0f - t) / (1.0f + t);
    }
}

void FilterUnit::setStereoOffset (float offset) noexcept
{
    if (! (std::abs (offset - phase.stereoOffset) >= stereoOffsetTolerance))
        return;

    phase.stereoOffset = offset;

    // Coefficients are rebuilt now only while the phase model sounds; otherwise its stale bit
    // defers them to its next run.
    if (model == phaseModel || (fadeCounter > 0 && previousModel == phaseModel))
        updatePhaserCoefficients();
    else
        staleModels |= (std::uint8_t) (1u << phaseModel);
}

void FilterUnit::setResonance (float resonance) noexcept
{
    const float q = resonance > 1.0f ? 1.0f : (resonance >= 0.0f ? resonance : 0.0f);
    ladder.k = ladderResonanceScale * q;
    diode.k = diodeResonanceScale * q;
    state.k = stateResonanceScale * q;
    phase.k = phaseResonanceScale * q;
}

void FilterUnit::changeModel (int newModel) noexcept
{
    if (newModel == model)
        return;

    // During a fade the model that was fading out is dropped, and the one fading in becomes the
    // one faded out over a full fadeLength.
    previousModel = model;
    model = newModel;
    fadeCounter = fadeLength;
}

void FilterUnit::setModelWithoutFade (int newModel) noexcept
{
    model = newModel;
    previousModel = newModel;
    fadeCounter = 0;
}

float FilterUnit::process (float x) noexcept
{
    if (fadeCounter < 1)
        return processModel (model, x);

    const float newer = processModel (model, x);
    const float older = processModel (previousModel, x);
    // Angle runs from 0, all older, toward pi/2; with fadeLength 480 the last faded sample has
    // angle (1 - 1/480) x pi/2. cos² + sin² = 1 keeps the power even.
    const float angle = (1.0f - (float) fadeCounter / (float) std::max (1, fadeLength)) * halfPi;
    --fadeCounter;
    return std::cos (angle) * older + std::sin (angle) * newer;
}

float FilterUnit::processModel (int modelIndex, float x) noexcept
{
    switch (modelIndex)
    {
        case ladderModel:
            if ((staleModels & (1u << ladderModel)) != 0)
                refreshModel (ladderModel);
            return processLadder (x);
        case diodeModel:
            if ((staleModels & (1u << diodeModel)) != 0)
                refreshModel (diodeModel);
            return processDiode (x);
        case stateModel:
            if ((staleModels & (1u << stateModel)) != 0)
                refreshModel (stateModel);
            return processState (x);
        case phaseModel:
            if ((staleModels & (1u << phaseModel)) != 0)
                updatePhaserCoefficients();
            return processPhase (x);
        default:
            return x;
    }
}

float FilterUnit::processLadder (float x) noexcept
{
    auto& b = ladder;
    // Estimate of the last stage's output from the four states, fed back through tanh; the input
    // is raised by 1 + 0.5 k as the header's input gain compensation.
    const float estimate = (b.a3 * b.s1 + b.a2 * b.s2 + b.a * b.s3 + b.s4) * b.estimateScale;
    const float v = (x * (1.0f + 0.5f * b.k) - b.k * std::tanh (estimate) - b.s1) * b.a;
    return runStages (v, b.a, b.s1, b.s2, b.s3, b.s4);
}

float FilterUnit::processDiode (float x) noexcept
{
    auto& b = diode;
    const float estimate = (b.a3 * b.s1 + b.a2 * b.s2 + b.a * b.s3 + b.s4) * b.estimateScale;
    // Positive feedback saturates at 1, negative at 0.85, since 0.85 tanh(e / 0.85) tends to
    // -0.85.
    const float t = estimate >= 0.0f ? std::tanh (estimate)
                                     : diodeNegativeKnee * std::tanh (estimate / diodeNegativeKnee);
    const float v = (x - b.k * t - b.s1) * b.a;
    const float y4 = runStages (v, b.a, b.s1, b.s2, b.s3, b.s4);
    // The one-pole tracks the lows of the output; subtracting 0.6 of it cuts them. At 96 kHz the
    // coefficient is 188.5 / 96000 ≈ 0.002.
    b.lowState += (y4 - b.lowState) * b.lowCoefficient;
    return (y4 - diodeLowCutDepth * b.lowState) * diodeOutputGain;
}

float FilterUnit::processState (float x) noexcept
{
    auto& b = state;
    const float v = (x - b.k * std::tanh (b.s4) - b.s1) * b.a;
    return stateOutputGain * runStages (v, b.a, b.s1, b.s2, b.s3, b.s4);
}

float FilterUnit::processPhase (float x) noexcept
{
    auto& b = phase;
    float u = x - b.k * b.feedbackState;
    for (int i = 0; i < numAllpassStages; ++i)
    {
        const float y = b.z[(size_t) i] - b.c[(size_t) i] * u;
        b.z[(size_t) i] = b.c[(size_t) i] * y + u;
        u = y;
    }
    b.feedbackState = u;
    // Blend of dry and allpassed signal; with mix 0.5 and notch 1 it is their average.
    return x + b.mix * b.notch * (u - x);
}

void FilterUnit::refreshModel (int modelIndex) noexcept
{
    if (modelIndex < 0 || modelIndex >= numModels || (staleModels & (1u << modelIndex)) == 0)
        return;

    staleModels &= (std::uint8_t) ~(1u << modelIndex);

    switch (modelIndex)
    {
        case ladderModel:
        {
            auto& b = ladder;
            b.g = tangentAt (b.sampleRate);
            b.a = b.g / (1.0f + b.g);
            b.a2 = b.a * b.a;
            b.a3 = b.a2 * b.a;
            b.estimateScale = 1.0f / (1.0f + b.g);
            break;
        }
        case diodeModel:
        {
            auto& b = diode;
            b.g = tangentAt (b.sampleRate);
            b.a = b.g / (1.0f + b.g);
            b.a2 = b.a * b.a;
            b.a3 = b.a2 * b.a;
            b.estimateScale = 1.0f / (1.0f + b.g);
            b.lowCoefficient = std::clamp (diodeLowCutRadians / (float) b.sampleRate, 0.0f, 1.0f);
            break;
        }
        case stateModel:
            state.g = tangentAt (state.sampleRate);
            state.a = state.g / (1.0f + state.g);
            break;
        case phaseModel:
            updatePhaserCoefficients();
            break;
        default:
            break;
    }
}

float FilterUnit::tangentAt (double sampleRate) noexcept
{
    // A NaN cutoff never equals the stored one, so it is recomputed each call, as 20 Hz through
    // limitCutoff. Example: 1000 Hz at 96 kHz gives tan(0.0327) ≈ 0.0327.
    if (sampleRate != tangentRate || ! (requestedCutoff == tangentCutoff))
    {
        tangentRate = sampleRate;
        tangentCutoff = requestedCutoff;
        tangentValue = std::tan (pi * limitCutoff (requestedCutoff, sampleRate) / (float) sampleRate);
    }
    return tangentValue;
}
