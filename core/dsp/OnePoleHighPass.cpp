/*
 * Keeps the high-pass coefficient in step with its rate and cutoff: setCutoff clamps and then
 * recomputes, and prepare stores the rate first so both the clamp and the coefficient use it.
 */
#include "core/dsp/OnePoleHighPass.h"

#include <algorithm>
#include <cmath>

namespace orvanth::dsp
{
namespace
{
constexpr double maximumCutoffShare = 0.45;
constexpr float unknownRateCutoffLimit = 20000.0f;
constexpr double twoPi = 6.283185307179586;
} // namespace

void OnePoleHighPass::setCutoff (float fc) noexcept
{
    const float limit = sampleRate > 0.0 ? (float) (maximumCutoffShare * sampleRate) : unknownRateCutoffLimit;
    cutoff = std::clamp (fc, 0.0f, limit);
    updateCoefficient();
}

void OnePoleHighPass::updateCoefficient() noexcept
{
    // exp(-2π fc / rate), so a 10 Hz cutoff at 44100 Hz gives about 0.9986.
    coefficient = sampleRate > 0.0 ? (float) std::exp (-twoPi * (double) cutoff / sampleRate) : 0.0f;
}

void OnePoleHighPass::prepare (double rate, float fc) noexcept
{
    sampleRate = rate;
    setCutoff (fc);
    reset();
}
} // namespace orvanth::dsp
