#include "core/dsp/HalfBandDecimator.h"
#include "core/dsp/SsePath.h"

#include <cmath>

namespace orvanth::dsp
{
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
        alignas (sizeof (Vec)) float lanes[Vec::size()] {};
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

// The helpers below speak SSE to the register when it is a four-lane SSE register.
#if JUCE_USE_SIMD && ORVANTH_SSE && ! defined(__AVX2__)
 #define ORVANTH_HALF_BAND_SSE 1
#else
 #define ORVANTH_HALF_BAND_SSE 0
#endif

namespace
{
using Vec = juce::dsp::SIMDRegister<float>;

/** {left[0], right[0], left[1], right[1]}: a host sample's two oversampled steps of both channels. */
inline Vec loadStepPair (const float* left, const float* right) noexcept
{
#if ORVANTH_HALF_BAND_SSE
    // Two 64-bit loads and one interleave instead of a round trip through memory.
    const __m128 l = _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (left)));
    const __m128 r = _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (right)));
    return Vec::fromNative (_mm_unpacklo_ps (l, r));
#else
    alignas (sizeof (Vec)) float lanes[Vec::size()] { left[0], right[0], left[1], right[1] };
    return Vec::fromRawArray (lanes);
#endif
}

/** Lanes 2 and 3 moved down to lanes 0 and 1. */
inline Vec upperHalf (Vec v) noexcept
{
#if ORVANTH_HALF_BAND_SSE
    // One integer shuffle, which needs no copy first.
    return Vec::fromNative (_mm_castsi128_ps (_mm_shuffle_epi32 (_mm_castps_si128 (v.value), _MM_SHUFFLE (3, 2, 3, 2))));
#else
    alignas (sizeof (Vec)) float lanes[Vec::size()];
    v.copyToRawArray (lanes);
    lanes[0] = lanes[2];
    lanes[1] = lanes[3];
    return Vec::fromRawArray (lanes);
#endif
}

/** Stores lane 0 to *left and lane 1 to *right. */
inline void storeLowPair (Vec v, float* left, float* right) noexcept
{
#if ORVANTH_HALF_BAND_SSE
    *left = _mm_cvtss_f32 (v.value);
    *right = _mm_cvtss_f32 (_mm_shuffle_ps (v.value, v.value, _MM_SHUFFLE (1, 1, 1, 1)));
#else
    *left = v.get (0);
    *right = v.get (1);
#endif
}
} // namespace

void HalfBandDecimator::process (float* outLeft, float* outRight, int numHostSamples) noexcept
{
    const int lastDelayedStep = delayedStages - 1;
    if (numSteps == designedSteps)
        processSteps<designedSteps> (left.data(), right.data(), outLeft, outRight, numHostSamples, numSteps, lastDelayedStep);
    else
        processSteps<0> (left.data(), right.data(), outLeft, outRight, numHostSamples, numSteps, lastDelayedStep);
    snapStates();
}

template <int Steps>
void HalfBandDecimator::processSteps (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                      int numHostSamples, int steps, int lastDelayedStep) noexcept
{
    // Steps == 0: the count is only known at run time.
    const int count = Steps > 0 ? Steps : steps;
    constexpr size_t capacity = (size_t) (Steps > 0 ? Steps : maxStages);
    Vec a[capacity], s[capacity];
    for (int k = 0; k < count; ++k)
    {
        a[k] = alphas[k];
        s[k] = states[k];
    }
    const Vec half (0.5f);
    alignas (sizeof (Vec)) float delayLanes[Vec::size()] { delay[0], delay[1] };
    Vec delayed = Vec::fromRawArray (delayLanes);

    for (int i = 0; i < numHostSamples; ++i)
    {
        Vec input = loadStepPair (inLeft + 2 * i, inRight + 2 * i);
        Vec delayedOut = input;

        for (int k = 0; k < count; ++k)
        {
            const Vec output = a[k] * input + s[k];
            s[k] = input - a[k] * output;
            input = output;
            if (k == lastDelayedStep)
                delayedOut = input;
        }

        // Lanes 0 and 1: the direct path's output and the delayed path's output of the sample before.
        storeLowPair ((delayed + input) * half, outLeft + i, outRight + i);
        delayed = upperHalf (delayedOut);
    }

    for (int k = 0; k < count; ++k)
        states[k] = s[k];
    delay[0] = delayed.get (0);
    delay[1] = delayed.get (1);
}

void HalfBandDecimator::snapStates() noexcept
{
    alignas (sizeof (Vec)) float lanes[Vec::size()] {};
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
} // namespace orvanth::dsp
