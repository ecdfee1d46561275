/*
 * Tunes the filter unit: retunes the cutoff with lazy per-model refresh, spreads the phaser's
 * allpasses, scales resonance and switches models. A cutoff change records the request and marks
 * all four models in staleModels. Only sounding models are tuned at once; refreshModel tunes the
 * rest when they next run. The tangent, the allpass spread and their exponentials are cached while
 * their inputs stay the same. setCutoffLike lets one unit copy another's fresh coefficients
 * instead of working them out.
 */
#include "core/dsp/FilterUnit.h"

#include <algorithm>
#include <cmath>

namespace orvanth::dsp
{
namespace
{
constexpr float pi = 3.1415927f;

/** The allpasses span half to twice the cutoff, in five equal ratios. */
constexpr float allpassLowestShare = 0.5f;
constexpr float allpassHighestShare = 2.0f;
constexpr float allpassRatioExponent = 0.2f;

/** A cutoff limited to 20 Hz .. 0.45 x rate; anything not a number counts as the lowest. */
inline float limitCutoff (float fc, double sampleRate) noexcept
{
    // A NaN fails both comparisons and falls to minimumCutoff; at 48 kHz the highest cutoff is
    // 21600 Hz.
    const float highest = FilterUnit::maximumCutoffShare * (float) sampleRate;
    if (fc > highest)
        return highest;
    return fc >= FilterUnit::minimumCutoff ? fc : FilterUnit::minimumCutoff;
}

} // namespace

void FilterUnit::reset (double sampleRate, int modelFadeLength)
{
    ladder.sampleRate = sampleRate;
    diode.sampleRate = sampleRate;
    state.sampleRate = sampleRate;
    phase.sampleRate = sampleRate;
    // A length below 1 becomes 1, so changeModel always starts a fade of at least one sample.
    fadeLength = std::max (1, modelFadeLength);
    fadeSteps = &FadeSteps::forLength (fadeLength);
    clearState();

    // The coefficients stay as they are until the next setCutoff, which must retune
    // even for the cutoff last given, since the rate may have changed.
    requestedCutoff = std::numeric_limits<float>::quiet_NaN();
    // No model is marked stale here: a NaN request never equals any fc, so the next setCutoff
    // retunes and marks them all.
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

void FilterUnit::retune (float fc) noexcept
{
    requestedCutoff = fc;
    // The phase block keeps the limited cutoff itself, and its allpass spread is derived from it.
    phase.cutoff = limitCutoff (fc, phase.sampleRate);

    // Only the models that sound are retuned now; the others catch up when they run.
    staleModels = allModelsStale;
    // refreshModel acts only on a set bit, so these calls tune at most two models and leave the
    // other bits set.
    refreshModel (model);
    if (fadeCounter > 0)
        refreshModel (previousModel);
}

void FilterUnit::setCutoffLike (const FilterUnit& tuned, float fc) noexcept
{
    // Same test as setCutoff: a NaN fc never matches, so it always proceeds.
    if (! (fc != requestedCutoff))
        return;

    // Taken even when a full retune follows, so tangentAt and the spread cache can reuse the other
    // unit's last results.
    takeTuningOf (tuned);

    const bool sameRates = ladder.sampleRate == tuned.ladder.sampleRate && diode.sampleRate == tuned.diode.sampleRate
                        && state.sampleRate == tuned.state.sampleRate && phase.sampleRate == tuned.phase.sampleRate;
    if (! sameRates || ! sameBits (fc, tuned.requestedCutoff))
    {
        retune (fc);
        return;
    }

    // What retune (fc) would work out is a function of the rates, the cutoff and the stereo offset
    // alone: every model fresh in `tuned` holds it already. The others stay stale here too.
    requestedCutoff = fc;
    phase.cutoff = tuned.phase.cutoff;
    copyCascadeTuning (tuned.ladder, ladder);
    copyCascadeTuning (tuned.diode, diode);
    diode.lowCoefficient = tuned.diode.lowCoefficient;
    state.g = tuned.state.g;
    state.a = tuned.state.a;

    constexpr auto phaseBit = (std::uint8_t) (1u << phaseModel);
    // Models stale in tuned stay stale here. The phase model stays stale unless its coefficients
    // can be copied too, which needs the same stereo offset.
    staleModels = tuned.staleModels | phaseBit;
    if ((tuned.staleModels & phaseBit) == 0 && sameBits (phase.stereoOffset, tuned.phase.stereoOffset))
    {
        phase.c = tuned.phase.c;
        staleModels &= (std::uint8_t) ~phaseBit;
    }

    refreshModel (model);
    if (fadeCounter > 0)
        refreshModel (previousModel);
}

void FilterUnit::copyCascadeTuning (const CascadeBlock& from, CascadeBlock& to) noexcept
{
    to.g = from.g;
    to.a = from.a;
    to.a2 = from.a2;
    to.a3 = from.a3;
    to.estimateScale = from.estimateScale;
}

void FilterUnit::updatePhaserCoefficients() noexcept
{
    staleModels &= (std::uint8_t) ~(1u << phaseModel);

    // Same rate, cutoff and offset give the same six coefficients, so they are copied without any
    // tan.
    if (phase.sampleRate == spread.sampleRate && phase.cutoff == spread.cutoff && phase.stereoOffset == spread.stereoOffset)
    {
        phase.c = spread.c;
        return;
    }

    const float rate = (float) phase.sampleRate;
    if (phase.stereoOffset != spreadOffset)
    {
        spreadOffset = phase.stereoOffset;
        // Octaves to a frequency factor: an offset of 1 doubles every allpass frequency.
        spreadShift = std::exp2 (spreadOffset);
    }

    const float shift = spreadShift;
    // Example: cutoff 1000 Hz, offset 0 gives lowest 500 Hz and span 2000 / 500 = 4, so the ratio
    // is 4^0.2 ≈ 1.32. The six stages then run from 500 Hz up to 2000 Hz. max(1, ...) keeps the
    // divisor at least 1.
    const float lowest = allpassLowestShare * phase.cutoff * shift;
    const float span = allpassHighestShare * phase.cutoff * shift / std::max (1.0f, lowest);
    if (span != spreadSpan)
    {
        spreadSpan = span;
        spreadRatio = std::pow (span, allpassRatioExponent);
    }

    const float ratio = spreadRatio;

    float f = lowest;
    for (int i = 0; i < numAllpassStages; ++i, f *= ratio)
    {
        // Each stage frequency is limited like the cutoff; c = (1 - t) / (1 + t) is the
        // first-order allpass coefficient for that tangent.
        const float t = std::tan (pi * limitCutoff (f, phase.sampleRate) / rate);
        phase.c[(size_t) i] = (1.0f - t) / (1.0f + t);
    }

    spread = { phase.sampleRate, phase.cutoff, phase.stereoOffset, phase.c };
}

void FilterUnit::setStereoOffset (float offset) noexcept
{
    // A NaN offset fails this test and is ignored, like one within tolerance.
    if (! (std::abs (offset - phase.stereoOffset) >= stereoOffsetTolerance))
        return;

    phase.stereoOffset = offset;

    // Only a sounding phase model is respread now; otherwise the stale bit defers the work to
    // refreshModel.
    if (model == phaseModel || (fadeCounter > 0 && previousModel == phaseModel))
        updatePhaserCoefficients();
    else
        staleModels |= (std::uint8_t) (1u << phaseModel);
}

void FilterUnit::setResonance (float resonance) noexcept
{
    // Example: resonance 0.5 gives ladder k 1.975, diode k 2.1, and state and phase k 0.475.
    const float q = clampResonance (resonance);
    ladder.k = ladderResonanceScale * q;
    diode.k = diodeResonanceScale * q;
    state.k = stateResonanceScale * q;
    phase.k = phaseResonanceScale * q;
}

void FilterUnit::changeModel (int newModel) noexcept
{
    if (newModel == model)
        return;

    // A change during a fade drops the model that was fading out and restarts the counter from the
    // current one.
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

void FilterUnit::refreshModel (int modelIndex) noexcept
{
    // Out-of-range and fresh models return at once; the bit is cleared before tuning.
    if (modelIndex < 0 || modelIndex >= numModels || (staleModels & (1u << modelIndex)) == 0)
        return;

    staleModels &= (std::uint8_t) ~(1u << modelIndex);

    switch (modelIndex)
    {
        case ladderModel:
            ladder.tune (tangentAt (ladder.sampleRate));
            break;
        case diodeModel:
            diode.tune (tangentAt (diode.sampleRate));
            diode.lowCoefficient = diodeLowCoefficient (diode.sampleRate);
            break;
        case stateModel:
            state.tune (tangentAt (state.sampleRate));
            break;
        case phaseModel:
            updatePhaserCoefficients();
            break;
        default:
            break;
    }
}

bool FilterUnit::canRunAsPair (const FilterUnit& left, const FilterUnit& right) noexcept
{
    // A fade needs two models per sample, which the pair kernels do not run, and a cascade or
    // state kernel holds one k taken from the left unit.
    if (left.model != right.model || left.fadeCounter > 0 || right.fadeCounter > 0)
        return false;

    switch (left.model)
    {
        case ladderModel: return left.ladder.k == right.ladder.k;
        case diodeModel:  return left.diode.k == right.diode.k;
        case stateModel:  return left.state.k == right.state.k;
        // The phase kernel loads each lane's own k, mix, notch and coefficients, so nothing need
        // match.
        case phaseModel:  return true;
        default:          return false;
    }
}

float FilterUnit::tangentFor (float fc) const noexcept
{
    // reset gives every block the same rate, so the ladder's stands for the unit's.
    const double sampleRate = ladder.sampleRate;
    return std::tan (pi * limitCutoff (fc, sampleRate) / (float) sampleRate);
}

float FilterUnit::tangentAt (double sampleRate) noexcept
{
    // The ladder, diode and state models share one tangent, recomputed only when the rate or the
    // requested cutoff changes; a NaN request never compares equal.
    if (sampleRate != tangentRate || ! (requestedCutoff == tangentCutoff))
    {
        tangentRate = sampleRate;
        tangentCutoff = requestedCutoff;
        tangentValue = std::tan (pi * limitCutoff (requestedCutoff, sampleRate) / (float) sampleRate);
    }
    return tangentValue;
}
} // namespace orvanth::dsp
