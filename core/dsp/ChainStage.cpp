#include "core/dsp/ChainStage.h"
#include "core/dsp/ModulationStage.h"
#include "core/dsp/SameBits.h"
#include "core/dsp/SourceStage.h"
#include "core/dsp/SynthEngineDetail.h"
#include "core/parameters/ChoiceLists.h"

#include <cmath>

namespace orvanth::dsp
{
using namespace synthengine;

void ChainStage::prepare (double hostRate, int maxChunk)
{
    signalChain.prepare (hostRate);
    mixBlockerLeft.prepare (2.0 * hostRate, mixBlockerHz);
    mixBlockerRight.prepare (2.0 * hostRate, mixBlockerHz);
    storage.prepare (maxChunk);
}

void ChainStage::settings (const VoiceChunk& chunk, const ModulationStage& modulation) noexcept
{
    const int n = chunk.length;
    auto S = [&chunk] (int slot) -> const ControlLane& { return chunk.slot (slot); };
    auto M = [&chunk] (int destination) -> const ControlLane& { return chunk.sum (destination); };

    const float velocityScale = filterEnvVelocityScale;
    deriveLane (lane (envelopeAmountLane), n, [velocityScale] (float a, float m) { return a * velocityScale + m; },
                S (slotFilterEnvAmount), M (destFilterEnv));
    auto cutoffOf = [this] (float base, float amount, float env, float m)
    {
        const float octaves = (amount * env + m) / pitch::semitonesPerOctave;
        return juce::jlimit (minimumCutoffHz, maximumCutoffHz, base * cutoffRatioCache (octaves));
    };
    if (lane (envelopeAmountLane).holdsAt (0.0f))
    {
        // 0 x the envelope (never negative) adds nothing: the cutoff need not follow it.
        auto& zero = lane (zeroLane);
        zero.hold (0.0f);
        deriveLane (lane (cutoffLane), n, cutoffOf, S (slotCutoff), lane (envelopeAmountLane), zero, M (destCutoff));
    }
    else
    {
        deriveLane (lane (cutoffLane), n, cutoffOf, S (slotCutoff), lane (envelopeAmountLane),
                    modulation.lane (ModulationStage::filterEnvelopeLane), M (destCutoff));
    }
    deriveLane (lane (resonanceLane), n, unitSum, S (slotResonance), M (destResonance));
    deriveLane (lane (phaseMixLane), n, unitSum, S (slotPhaseMix), M (destPhaseMix));
    deriveLane (lane (phaseNotchLane), n, unitSum, S (slotPhaseNotch), M (destPhaseNotch));
    deriveLane (lane (phaseStereoLane), n, unitClamp, S (slotPhaseStereo));

    filterMoving = lane (cutoffLane).moving || lane (resonanceLane).moving || lane (phaseMixLane).moving
                || lane (phaseNotchLane).moving || lane (phaseStereoLane).moving;
    chainMoving = S (slotDrive).moving || M (destDrive).moving || S (slotDriveGain).moving || S (slotDriveMix).moving
               || S (slotFilterWet).moving || S (slotSubSend).moving || S (slotFeedback).moving
               || M (destFeedback).moving || S (slotFeedbackTone).moving;
}

ChainSettings ChainStage::settingsAt (const VoiceChunk& chunk, int i) const noexcept
{
    auto S = [&chunk, i] (int slot) { return chunk.slot (slot).at (i); };
    auto M = [&chunk, i] (int destination) { return chunk.sum (destination).at (i); };

    ChainSettings settings;
    settings.autoMakeup = chunk.autoMakeup;
    settings.feedbackPosition = chunk.feedbackPosition;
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

void ChainStage::applyFilterSettings (int i) noexcept
{
    // Resonance and stereo offset are handed to the filters again only when they move. Every
    // filter that renders later in the chunk renders on its first sample already (a fade of the
    // drive position can only end within a chunk), so each has the values last handed.
    const FilterSettingsHanded now { lane (cutoffLane).at (i), lane (resonanceLane).at (i), lane (phaseMixLane).at (i),
                                     lane (phaseNotchLane).at (i), lane (phaseStereoLane).at (i) };

    // The same five values again change no live unit: skip the walk over them.
    if (filtersSet && now.sameAs (filtersHanded))
        return;

    const bool resonanceMoved = ! filtersSet || ! sameBits (now.resonance, filtersHanded.resonance);
    const bool stereoMoved = ! filtersSet || ! sameBits (now.phaseStereo, filtersHanded.phaseStereo);
    filtersSet = true;
    filtersHanded = now;
    const FilterUnit* tuned = nullptr;
    const FilterUnit* tunedChannel[2] = { nullptr, nullptr };
    signalChain.forEachLiveFilter ([&] (FilterUnit& filter, int channel)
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

bool ChainStage::FilterSettingsHanded::sameAs (const FilterSettingsHanded& other) const noexcept
{
    return sameBits (cutoff, other.cutoff) && sameBits (resonance, other.resonance) && sameBits (phaseMix, other.phaseMix)
        && sameBits (phaseNotch, other.phaseNotch) && sameBits (phaseStereo, other.phaseStereo);
}

void ChainStage::render (const VoiceChunk& chunk, const SourceStage& sources, float* upLeft, float* upRight) noexcept
{
    filtersSet = false;
    if (! filterMoving)
        applyFilterSettings (0);
    if (! chainMoving)
        signalChain.setHostSampleSettings (settingsAt (chunk, 0));

    const int n = chunk.length;
    const float* mixLeft = sources.mixOutput (0);
    const float* mixRight = sources.mixOutput (1);
    const float* subLeft = sources.subOutput (0);
    const float* subRight = sources.subOutput (1);

    // Nothing fades and no setting moves: both channels run the whole chunk as one SIMD pair
    // with their states in locals.
    if (! filterMoving && ! chainMoving && signalChain.canRunAsPair())
    {
        signalChain.processSteadyPair (mixBlockerLeft, mixBlockerRight, mixLeft, mixRight, subLeft, subRight, upLeft, upRight,
                                 2 * n, runawayLimit);
        return;
    }

    // Nothing fades and only the filter's cutoff and resonance move: the same, the filter model
    // retuned at each host sample from one tangent for both channels. The units then take the
    // chunk's last settings, as the step-by-step path leaves them.
    auto& first = signalChain.firstPair();
    if (! chainMoving && signalChain.canRunAsPair() && first.filterLeft.model != FilterUnit::phaseModel
        && ! lane (phaseStereoLane).moving && ! lane (phaseMixLane).moving && ! lane (phaseNotchLane).moving)
    {
        const auto& cutoffs = lane (cutoffLane);
        const auto& resonances = lane (resonanceLane);
        float* tangents = lane (tangentLane).beginMoving();
        for (int i = 0; i < n; ++i)
            tangents[i] = i > 0 && sameBits (cutoffs.at (i), cutoffs.at (i - 1)) ? tangents[i - 1]
                                                                                  : first.filterLeft.tangentFor (cutoffs.at (i));
        auto retune = [tangents, &resonances] (auto& kernel, int i) { kernel.retune (tangents[i], resonances.at (i)); };
        signalChain.processSteadyPair (mixBlockerLeft, mixBlockerRight, mixLeft, mixRight, subLeft, subRight, upLeft, upRight,
                                 2 * n, runawayLimit, retune);
        applyFilterSettings (n - 1);
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        if (filterMoving)
            applyFilterSettings (i);
        if (chainMoving)
            signalChain.setHostSampleSettings (settingsAt (chunk, i));

        for (int s = 2 * i; s < 2 * i + 2; ++s)
        {
            float outLeft = 0.0f, outRight = 0.0f;
            int recovered = signalChain.process (mixBlockerLeft.process (mixLeft[s]), mixBlockerRight.process (mixRight[s]),
                                           subLeft[s], subRight[s], outLeft, outRight);

            // A channel that has run far beyond any sane level is treated like one that went
            // non-finite: its chain starts over, so the voice recovers at once.
            if (! (std::abs (outLeft) <= runawayLimit))
            {
                signalChain.recoverChannel (0);
                outLeft = 0.0f;
                recovered |= SignalChain<FilterUnit>::recoveredLeft;
            }
            if (! (std::abs (outRight) <= runawayLimit))
            {
                signalChain.recoverChannel (1);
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
} // namespace orvanth::dsp
