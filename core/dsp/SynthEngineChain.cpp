// The voice's signal chain over the oversampled steps, and the output stage at the host rate.
#include "core/dsp/SynthEngine.h"
#include "core/dsp/SynthEngineDetail.h"
#include "core/dsp/EqualPowerFade.h"
#include "core/parameters/ChoiceLists.h"
#include "core/dsp/SameBits.h"

#include <algorithm>
#include <cmath>

using namespace synthengine;

ChainSettings SynthEngine::chainSettingsAt (int i) const noexcept
{
    auto S = [this, i] (int slot) { return smoothedLanes[(size_t) slot].at (i); };
    auto M = [this, i] (int destination) { return matrix.sum (destination).at (i); };

    ChainSettings settings;
    settings.autoMakeup = modes.autoMakeup;
    settings.feedbackPosition = modes.feedbackPosition;
    settings.driveVelocityScale = driveVelocityScale;
    settings.driveDb = S (slotDrive);
    settings.driveModulationDb = M (destDrive);
    settings.makeupGain = S (slotDriveGain);
    settings.driveMix = S (slotDriveMix);
    settings.filterWet = S (slotFilterWet);
    settings.subSend = S (slotSubSend);
    settings.feedbackAmount = S (slotFeedback);
    settings.feedbackModulation = M (destFeedback);
    settings.feedbackToneHz = S (slotFeedbackTone);
    return settings;
}

void SynthEngine::applyFilterSettings (int i) noexcept
{
    // Resonance and stereo offset are handed to the filters again only when they move. Every
    // filter that renders later in the chunk renders on its first sample already (a fade of the
    // drive position can only end within a chunk), so each has the values last handed.
    const FilterSettingsHanded now { lane (laneCutoff).at (i), lane (laneResonance).at (i), lane (lanePhaseMix).at (i),
                                     lane (lanePhaseNotch).at (i), lane (lanePhaseStereo).at (i) };

    // The same five values again change no live unit: skip the walk over them.
    if (filtersSet && now.sameAs (filtersHanded))
        return;

    const bool resonanceMoved = ! filtersSet || ! sameBits (now.resonance, filtersHanded.resonance);
    const bool stereoMoved = ! filtersSet || ! sameBits (now.phaseStereo, filtersHanded.phaseStereo);
    filtersSet = true;
    filtersHanded = now;
    const FilterUnit* tuned = nullptr;
    const FilterUnit* tunedChannel[2] = { nullptr, nullptr };
    chain.forEachLiveFilter ([&] (FilterUnit& filter, int channel)
    {
        // Every live unit takes the same cutoff: the first one works out the coefficients and the
        // others take them, the allpass ones from the unit of their own channel where there is one.
        if (const auto* twin = tunedChannel[channel] != nullptr ? tunedChannel[channel] : tuned)
            filter.setCutoffLike (*twin, now.cutoff);
        else
            filter.setCutoff (now.cutoff);
        tuned = tunedChannel[channel] = &filter;
        if (resonanceMoved)
            filter.setResonance (now.resonance);
        filter.phase.mix = now.phaseMix;
        filter.phase.notch = now.phaseNotch;
        if (stereoMoved)
            filter.setStereoOffset (channel == 0 ? -now.phaseStereo : now.phaseStereo);
    });
}

bool SynthEngine::FilterSettingsHanded::sameAs (const FilterSettingsHanded& other) const noexcept
{
    return sameBits (cutoff, other.cutoff) && sameBits (resonance, other.resonance) && sameBits (phaseMix, other.phaseMix)
        && sameBits (phaseNotch, other.phaseNotch) && sameBits (phaseStereo, other.phaseStereo);
}

void SynthEngine::renderChain (float* upLeft, float* upRight, int n) noexcept
{
    filtersSet = false;
    if (! modes.filterMoving)
        applyFilterSettings (0);
    if (! modes.chainMoving)
        chain.setHostSampleSettings (chainSettingsAt (0));

    const float* mixLeft = stepBuffer (stepMixLeft);
    const float* mixRight = stepBuffer (stepMixRight);
    const float* subLeft = modes.subSilent ? stepBuffer (stepZero) : stepBuffer (stepSubLeft);
    const float* subRight = modes.subSilent ? stepBuffer (stepZero) : stepBuffer (stepSubRight);

    // Nothing fades and no setting moves: both channels run the whole chunk as one SIMD pair
    // with their states in locals.
    if (! modes.filterMoving && ! modes.chainMoving && chain.canRunAsPair())
    {
        chain.processSteadyPair (mixBlockerLeft, mixBlockerRight, mixLeft, mixRight, subLeft, subRight, upLeft, upRight,
                                 2 * n, runawayLimit);
        return;
    }

    // Nothing fades and only the filter's cutoff and resonance move: the same, the filter model
    // retuned at each host sample from one tangent for both channels. The units then take the
    // chunk's last settings, as the step-by-step path leaves them.
    auto& first = chain.firstPair();
    if (! modes.chainMoving && chain.canRunAsPair() && first.filterLeft.model != FilterUnit::phaseModel
        && ! lane (lanePhaseStereo).moving && ! lane (lanePhaseMix).moving && ! lane (lanePhaseNotch).moving)
    {
        const auto& cutoffs = lane (laneCutoff);
        const auto& resonances = lane (laneResonance);
        float* tangents = lane (laneFilterTangent).beginMoving();
        for (int i = 0; i < n; ++i)
            tangents[i] = i > 0 && sameBits (cutoffs.at (i), cutoffs.at (i - 1)) ? tangents[i - 1]
                                                                                  : first.filterLeft.tangentFor (cutoffs.at (i));
        auto retune = [tangents, &resonances] (auto& kernel, int i) { kernel.retune (tangents[i], resonances.at (i)); };
        chain.processSteadyPair (mixBlockerLeft, mixBlockerRight, mixLeft, mixRight, subLeft, subRight, upLeft, upRight,
                                 2 * n, runawayLimit, retune);
        applyFilterSettings (n - 1);
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        if (modes.filterMoving)
            applyFilterSettings (i);
        if (modes.chainMoving)
            chain.setHostSampleSettings (chainSettingsAt (i));

        for (int s = 2 * i; s < 2 * i + 2; ++s)
        {
            float outLeft = 0.0f, outRight = 0.0f;
            int recovered = chain.process (mixBlockerLeft.process (mixLeft[s]), mixBlockerRight.process (mixRight[s]),
                                           subLeft[s], subRight[s], outLeft, outRight);

            // A channel that has run far beyond any sane level is treated like one that went
            // non-finite: its chain starts over, so the voice recovers at once.
            if (! (std::abs (outLeft) <= runawayLimit))
            {
                chain.recoverChannel (0);
                outLeft = 0.0f;
                recovered |= SignalChain<FilterUnit>::recoveredLeft;
            }
            if (! (std::abs (outRight) <= runawayLimit))
            {
                chain.recoverChannel (1);
                outRight = 0.0f;
                recovered |= SignalChain<FilterUnit>::recoveredRight;
            }

            if ((recovered & SignalChain<FilterUnit>::recoveredLeft) != 0 || ! std::isfinite (mixBlockerLeft.y1))
                mixBlockerLeft.reset();
            if ((recovered & SignalChain<FilterUnit>::recoveredRight) != 0 || ! std::isfinite (mixBlockerRight.y1))
                mixBlockerRight.reset();

            upLeft[s] = outLeft;
            upRight[s] = outRight;
        }
    }
}

namespace
{
/** out[i] += juce::jlimit (-outputCeiling, outputCeiling, in[i]), a NaN passed on as jlimit
    passes it, four samples at a time. */
void addLimitedToCeiling (float* out, const float* in, int numSamples) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    // max (lowest, v) is v < lowest ? lowest : v and min (highest, t) is highest < t ? highest : t,
    // a NaN in v or t included: jlimit's two comparisons in two instructions.
    const __m128 lowest = _mm_set1_ps (-outputCeiling), highest = _mm_set1_ps (outputCeiling);
    for (; i + 4 <= numSamples; i += 4)
    {
        const __m128 limited = _mm_min_ps (highest, _mm_max_ps (lowest, _mm_loadu_ps (in + i)));
        _mm_storeu_ps (out + i, _mm_add_ps (_mm_loadu_ps (out + i), limited));
    }
#endif
    for (; i < numSamples; ++i)
        out[i] += juce::jlimit (-outputCeiling, outputCeiling, in[i]);
}
} // namespace

void SynthEngine::renderOutputStage (juce::AudioBuffer<float>& out, int start, int numSamples) noexcept
{
    const int outChannels = out.getNumChannels();
    const float* left = workBuffer.getReadPointer (0);
    const float* right = workBuffer.getReadPointer (1);
    const float* gains = lane (laneGain).spread (numSamples);
    const float* postNoiseLeft = lane (lanePostNoiseLeft).spread (numSamples);
    const float* postNoiseRight = lane (lanePostNoiseRight).spread (numSamples);
    float* outLeft = outChannels >= 1 ? out.getWritePointer (0, start) : nullptr;
    float* outRight = outChannels >= 2 ? out.getWritePointer (1, start) : nullptr;

    // A new note's first milliseconds fade in: their gains, faded, in scratch.
    if (fadeInCounter > 0)
    {
        float* faded = stepBuffer (stepGainsA);
        std::copy (gains, gains + numSamples, faded);
        for (int i = 0; i < numSamples && fadeInCounter > 0; ++i, --fadeInCounter)
            faded[i] *= smoothstepFade (1.0f - (float) fadeInCounter / (float) fadeInLength);
        gains = faded;
    }

    // The filters run in locals: the stores to the scratch cannot touch their states. While
    // neither mono-low value ramps they are read as they stand, once for the chunk.
    float* wetLeft = stepBuffer (stepOutputLeft);
    float* wetRight = stepBuffer (stepOutputRight);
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
