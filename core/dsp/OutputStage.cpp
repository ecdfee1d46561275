#include "core/dsp/OutputStage.h"
#include "core/dsp/EqualPowerFade.h"
#include "core/dsp/FloatQuad.h"
#include "core/dsp/ModulationStage.h"
#include "core/dsp/SourceStage.h"
#include "core/dsp/SynthEngineDetail.h"
#include "core/parameters/ChoiceLists.h"
#include "core/parameters/ParameterFacts.h"

#include <algorithm>
#include <cmath>

namespace orvanth::dsp
{
using namespace synthengine;

namespace
{
/** juce::jlimit (-outputCeiling, outputCeiling, v) lane by lane: std::max (v, lowest) is
    v < lowest ? lowest : v and std::min (t, highest) is highest < t ? highest : t, so a NaN is
    passed on as jlimit passes it (unlike clampOf, whose operands stand the other way round). */
template <typename V>
inline V limitedToCeiling (V v) noexcept
{
    return minOf (maxOf (v, V (-outputCeiling)), V (outputCeiling));
}

/** out[i] += limitedToCeiling (in[i]), four samples at a time. */
void addLimitedToCeiling (float* out, const float* in, int numSamples) noexcept
{
    int i = 0;
#if ORVANTH_HAS_FLOAT_QUAD
    for (; i + 4 <= numSamples; i += 4)
        (FloatQuad::load (out + i) + limitedToCeiling (FloatQuad::load (in + i))).store (out + i);
#endif
    for (; i < numSamples; ++i)
        out[i] += limitedToCeiling (in[i]);
}
} // namespace

void OutputStage::prepare (double hostRate, int maxChunk)
{
    outputBlockerLeft.prepare (hostRate, outputBlockerHz);
    outputBlockerRight.prepare (hostRate, outputBlockerHz);
    sideFilter.prepare (hostRate, ParameterFacts::monoLowFreq.defaultValue);
    sideCutoffInput = ParameterFacts::monoLowFreq.defaultValue;

    decimator.prepare (maxChunk);
    // The voice is written straight into the oversampled buffers, so only the decimation
    // filter delays it.
    static const float decimationDelay = HalfBandDecimator::lowFrequencyDelay();
    latencySamples = (int) decimationDelay;

    storage.prepare (maxChunk);
    fadeInLength = std::max (1, (int) std::lround (hostRate * fadeInSeconds));
    fadeInCounter = 0;

    if (workBuffer.getNumChannels() != 2 || workBuffer.getNumSamples() != maxChunk)
        workBuffer.setSize (2, maxChunk);
}

void OutputStage::settings (const VoiceChunk& chunk, const ModulationStage& modulation) noexcept
{
    const int n = chunk.length;
    auto& outputGain = storage.lane (outputGainLane);
    deriveLane (outputGain, n, modulatedLevel, chunk.slot (slotOutputGain), chunk.sum (destOutput));
    deriveLane (storage.lane (gainLane), n, [] (float g, float a, float f) { return g * a * f; },
                outputGain, modulation.lane (ModulationStage::ampLane), chunk.matrix->ampFactor());
}

void OutputStage::render (const VoiceChunk& chunk, const SourceStage& sources, juce::AudioBuffer<float>& out,
                          int start) noexcept
{
    decimator.process (workBuffer.getWritePointer (0), workBuffer.getWritePointer (1), chunk.length);
    renderStage (chunk, sources, out, start);

    if (decimatorNeedsReset)
    {
        decimator.reset();
        decimatorNeedsReset = false;
    }
}

void OutputStage::renderStage (const VoiceChunk& chunk, const SourceStage& sources, juce::AudioBuffer<float>& out, int start) noexcept
{
    const int numSamples = chunk.length;
    auto& smoothed = *chunk.smoothed;
    const int outChannels = out.getNumChannels();
    const float* left = workBuffer.getReadPointer (0);
    const float* right = workBuffer.getReadPointer (1);
    const float* gains = storage.lane (gainLane).spread (numSamples);
    const float* postNoiseLeft = sources.lane (SourceStage::postNoiseLeftLane).spread (numSamples);
    const float* postNoiseRight = sources.lane (SourceStage::postNoiseRightLane).spread (numSamples);
    float* outLeft = outChannels >= 1 ? out.getWritePointer (0, start) : nullptr;
    float* outRight = outChannels >= 2 ? out.getWritePointer (1, start) : nullptr;

    // A new note's first milliseconds fade in: their gains, faded, in scratch.
    if (fadeInCounter > 0)
    {
        float* faded = storage.buffer (fadedGainsBuffer);
        std::copy (gains, gains + numSamples, faded);
        for (int i = 0; i < numSamples && fadeInCounter > 0; ++i, --fadeInCounter)
            faded[i] *= smoothstepFade (1.0f - (float) fadeInCounter / (float) fadeInLength);
        gains = faded;
    }

    // The filters run in locals: the stores to the scratch cannot touch their states. While
    // neither mono-low value ramps they are read as they stand, once for the chunk.
    float* wetLeft = storage.buffer (wetLeftBuffer);
    float* wetRight = storage.buffer (wetRightBuffer);
    auto renderSamples = [&] (auto steadyTag, auto checkedTag, OnePoleHighPass& blockerLeft,
                              OnePoleHighPass& blockerRight, OnePoleHighPass& side)
    {
        constexpr bool steady = decltype (steadyTag)::value;
        constexpr bool checked = decltype (checkedTag)::value;

        for (int i = 0; i < numSamples; ++i)
        {
            const float w = gains[i];
            float l = blockerLeft.process ((left[i] + postNoiseLeft[i]) * w);
            float r = blockerRight.process ((right[i] + postNoiseRight[i]) * w);

            if (checked && (! std::isfinite (l) || ! std::isfinite (r)))
            {
                if (! std::isfinite (l))
                {
                    blockerLeft.reset();
                    l = 0.0f;
                }
                if (! std::isfinite (r))
                {
                    blockerRight.reset();
                    r = 0.0f;
                }
                side.reset();
                decimatorNeedsReset = true;
            }

            const float mid = (l + r) * 0.5f;
            const float sideIn = (l - r) * 0.5f;

            const float monoLowAmount = smoothed.advance<steady> (slotMonoLowAmount);
            if constexpr (! steady)
            {
                const float monoLowHz = smoothed.advance<steady> (slotMonoLowCutoff);
                if (monoLowHz != sideCutoffInput)
                {
                    sideCutoffInput = monoLowHz;
                    side.setCutoff (monoLowHz);
                }
            }

            const float narrowedSide = (side.process (sideIn) - sideIn) * monoLowAmount + sideIn;
            wetLeft[i] = mid + narrowedSide;
            wetRight[i] = mid - narrowedSide;
        }
    };

    if (smoothed.isRamping (slotMonoLowAmount) || smoothed.isRamping (slotMonoLowCutoff))
    {
        renderSamples (std::false_type {}, std::true_type {}, outputBlockerLeft, outputBlockerRight, sideFilter);
    }
    else
    {
        const float monoLowHz = smoothed.current (slotMonoLowCutoff);
        if (monoLowHz != sideCutoffInput)
        {
            sideCutoffInput = monoLowHz;
            sideFilter.setCutoff (monoLowHz);
        }
        // A blocker whose output once goes non-finite stays so: finite states at the end prove
        // that no sample needed the recovery, so the chunk is checked only when they are not.
        auto blockerLeft = outputBlockerLeft, blockerRight = outputBlockerRight, side = sideFilter;
        renderSamples (std::true_type {}, std::false_type {}, blockerLeft, blockerRight, side);
        if (! std::isfinite (blockerLeft.y1) || ! std::isfinite (blockerRight.y1))
        {
            blockerLeft = outputBlockerLeft;
            blockerRight = outputBlockerRight;
            side = sideFilter;
            renderSamples (std::true_type {}, std::true_type {}, blockerLeft, blockerRight, side);
        }
        outputBlockerLeft = blockerLeft;
        outputBlockerRight = blockerRight;
        sideFilter = side;
    }

    // Limited and added into the host's buffer in loops of their own.
    if (outRight != nullptr)
    {
        addLimitedToCeiling (outLeft, wetLeft, numSamples);
        addLimitedToCeiling (outRight, wetRight, numSamples);
    }
    else if (outLeft != nullptr)
    {
        for (int i = 0; i < numSamples; ++i)
            wetLeft[i] = (wetRight[i] + wetLeft[i]) * monoOutputGain;
        addLimitedToCeiling (outLeft, wetLeft, numSamples);
    }
}
} // namespace orvanth::dsp
