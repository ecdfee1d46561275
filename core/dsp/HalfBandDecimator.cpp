#include "core/dsp/HalfBandDecimator.h"

#include <cmath>

namespace
{
// The down-sampling filter of JUCE's two-times oversampler at maximum quality: its transition
// width and stop-band level (see juce::dsp::Oversampling's filterHalfBandPolyphaseIIR set-up).
constexpr float transitionWidth = 0.12f * 0.5f;
constexpr float stopbandDecibels = -75.0f;
/** States this close to zero are set to zero after each block, as the framework's filter does. */
constexpr float snapLimit = 1.0e-8f;
} // namespace

HalfBandDecimator::HalfBandDecimator()
{
    auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionWidth, stopbandDecibels);

    // The direct path's allpasses, then the delayed path's (its first entry is the plain delay).
    const int direct = structure.directPath.size();
    delayedStages = structure.delayedPath.size() - 1;
    jassert (direct <= maxStages && delayedStages <= direct && direct - delayedStages <= 1);
    numSteps = direct;

    for (int k = 0; k < numSteps; ++k)
    {
        alignas (16) float lanes[Vec::size()] {};
        lanes[0] = lanes[1] = structure.directPath.getObjectPointer (k)->coefficients[0];
        if (k < delayedStages)
            lanes[2] = lanes[3] = structure.delayedPath.getObjectPointer (k + 1)->coefficients[0];
        alphas[k] = Vec::fromRawArray (lanes);
    }
    reset();
}

void HalfBandDecimator::prepare (int maxHostSamples)
{
    const size_t length = (size_t) (2 * std::max (maxHostSamples, 1));
    left.assign (length, 0.0f);
    right.assign (length, 0.0f);
    reset();
}

void HalfBandDecimator::reset() noexcept
{
    for (auto& s : states)
        s = Vec (0.0f);
    delay[0] = delay[1] = 0.0f;
}

void HalfBandDecimator::process (float* outLeft, float* outRight, int numHostSamples) noexcept
{
    const float* inLeft = left.data();
    const float* inRight = right.data();
    const int lastDelayedStep = delayedStages - 1;
    alignas (16) float lanes[Vec::size()] {};

    for (int i = 0; i < numHostSamples; ++i)
    {
        lanes[0] = inLeft[2 * i];
        lanes[1] = inRight[2 * i];
        lanes[2] = inLeft[2 * i + 1];
        lanes[3] = inRight[2 * i + 1];
        Vec input = Vec::fromRawArray (lanes);
        Vec delayedOut = input;

        for (int k = 0; k < numSteps; ++k)
        {
            const Vec output = alphas[k] * input + states[k];
            states[k] = input - alphas[k] * output;
            input = output;
            if (k == lastDelayedStep)
                delayedOut = input;
        }

        input.copyToRawArray (lanes);
        outLeft[i] = (delay[0] + lanes[0]) * 0.5f;
        outRight[i] = (delay[1] + lanes[1]) * 0.5f;
        delayedOut.copyToRawArray (lanes);
        delay[0] = lanes[2];
        delay[1] = lanes[3];
    }

    for (int k = 0; k < numSteps; ++k)
    {
        states[k].copyToRawArray (lanes);
        for (auto& v : lanes)
            if (! (v < -snapLimit || v > snapLimit))
                v = 0.0f;
        states[k] = Vec::fromRawArray (lanes);
    }
}

float HalfBandDecimator::lowFrequencyDelay()
{
    constexpr int probeLength = 256;
    HalfBandDecimator probe;
    probe.prepare (probeLength);
    probe.oversampled (0)[0] = 1.0f;
    std::vector<float> out ((size_t) probeLength), unused ((size_t) probeLength);
    probe.process (out.data(), unused.data(), probeLength);

    double weighted = 0.0, total = 0.0;
    for (int n = 0; n < probeLength; ++n)
    {
        weighted += n * (double) out[(size_t) n];
        total += out[(size_t) n];
    }
    return total != 0.0 ? (float) (weighted / total) : 0.0f;
}
