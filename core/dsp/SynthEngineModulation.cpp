// The voice's control stages: envelopes, the modulation matrix with its LFO and sources, and pitch.
#include "core/dsp/SynthEngine.h"
#include "core/dsp/SynthEngineDetail.h"
#include "core/dsp/EnvelopeBlock.h"
#include "core/dsp/EqualPowerFade.h"
#include "core/parameters/ChoiceLists.h"
#include "core/parameters/ParameterFacts.h"
#include "core/dsp/PdWaveform.h"
#include "core/dsp/SameBits.h"
#include "core/dsp/StepGains.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace synthengine;

int SynthEngine::tickAmpEnvelope (int numSamples) noexcept
{
    return renderEnvelope<true> (ampEnvelope, lane (laneAmp).beginMoving(), numSamples);
}

void SynthEngine::readSmoothedLanes (int numSamples) noexcept
{
    // Slots read as they stand rather than advanced: the filter envelope times (moved once per
    // chunk), the mono-low pair (the output stage's), the sub send while the sub joins after
    // the filter, and oscillator 2's DCW and pulse width while it follows oscillator 1.
    auto bit = [] (int slot) { return std::uint64_t { 1 } << slot; };
    std::uint64_t standing = bit (slotFilterAttack) | bit (slotFilterDecay) | bit (slotFilterSustain) | bit (slotFilterRelease)
                           | bit (slotMonoLowAmount) | bit (slotMonoLowCutoff);
    if (chain.getSubRouting() == SignalChain<FilterUnit>::subPostFilter)
        standing |= bit (slotSubSend);
    if (modes.reeseLock)
        standing |= bit (slotOsc2Dcw) | bit (slotOsc2PulseWidth);

    for (int slot = 0; slot < numSmoothedSlots; ++slot)
    {
        auto& l = smoothedLane (slot);
        if ((standing & bit (slot)) != 0 || ! smoothed.isRamping (slot))
        {
            l.hold (smoothed.current (slot));
            continue;
        }
        float* v = l.beginMoving();
        for (int i = 0; i < numSamples; ++i)
            v[i] = smoothed.next (slot);
    }
}

void SynthEngine::tickModulation (int numSamples) noexcept
{
    stageLength = numSamples;
    planModulation();
    tickSourceEnvelopes (numSamples);
    const auto& plan = modulationPlan;

    lfoInputsMove = smoothedLane (slotLfoRate).moving || smoothedLane (slotLfoPhase).moving
                 || modulationLane (destLfo1Rate).moving;
    float* smoothRandomValues = lane (laneSmoothRandom).values;

    if (! plan.anyAmpSlot)
    {
        float* factors = lane (laneAmpFactor).values;
        std::fill (factors, factors + (modes.matrixMoving ? numSamples : 1), 1.0f);
    }

    if (! modes.matrixMoving)
    {
        // Sources that hold still for the chunk: one pass gives every sample's sums.
        runSlots (0, 1, 0, plan.numActive);
        lane (laneAmpFactor).hold (lane (laneAmpFactor).values[0]);
        runLfo (0, numSamples);
        smoothRandom.render (smoothRandomValues, numSamples);
    }
    else if (plan.sampleBySample)
    {
        // A source hangs on its own sums: every part takes one sample at a time, the pitch too
        // while the beat phase is heard (it moves the phase the next sample's source reads).
        if (modes.beatPhaseHeard)
        {
            lane (laneBeatPhaseHeard).values[0] = beatPhase;
            planPitch();
        }
        for (int i = 0; i < numSamples; ++i)
        {
            runLfo (i, i + 1);
            smoothRandom.render (smoothRandomValues + i, 1);
            runSlots (i, i + 1, 0, plan.numActive);
            if (modes.beatPhaseHeard)
                pitchSpan (i, i + 1);
        }
    }
    else
    {
        // Each part runs over the whole chunk, in the order that has its inputs ready: the LFO
        // hears its rate and depth sums a sample late, the beat phase follows the pitch.
        smoothRandom.render (smoothRandomValues, numSamples);
        runSlots (0, numSamples, 0, plan.endOfLfoGroup);
        runLfo (0, numSamples);
        runSlots (0, numSamples, plan.endOfLfoGroup, plan.endOfPitchGroup);
        if (modes.beatPhaseHeard)
        {
            lane (laneBeatPhaseHeard).values[0] = beatPhase;
            planPitch();
            pitchSpan (0, numSamples);
        }
        runSlots (0, numSamples, plan.endOfPitchGroup, plan.numActive);
    }

    lfoRateModulation = modulationLane (destLfo1Rate).at (numSamples - 1);
    lfoDepthModulation = modulationLane (destLfo1Depth).at (numSamples - 1);

    // What the editor polls and the next phase reset reads: the chunk's last sample.
    for (size_t k = 0; k < liveSlotOutputs.size(); ++k)
        liveSlotOutputs[k].store (slotOutputs[k], std::memory_order_relaxed);
    osc2PhaseModulation = modulationLane (destOsc2Phase).at (numSamples - 1);
}

void SynthEngine::tickSourceEnvelopes (int numSamples) noexcept
{
    // Envelopes that serve only as sources still run, so they stand where they would.
    for (auto [envelope, which] : { std::pair { &filterEnvelope, laneFilterEnv },
                                    std::pair { &osc1DcwEnvelope, laneDcwEnv1 },
                                    std::pair { &osc2DcwEnvelope, laneDcwEnv2 } })
        renderEnvelope<false> (*envelope, lane (which).beginMoving(), numSamples);
}

void SynthEngine::planModulation() noexcept
{
    auto& plan = modulationPlan;
    plan = ModulationPlan {};
    slotOutputs.fill (0.0f);

    auto groupOf = [] (int destination)
    {
        switch (destination)
        {
            case destLfo1Rate: case destLfo1Depth: return 0;
            case destPitch: case destReeseSpread: case destReeseBeat: case destOsc2Detune: case destOsc2DetuneHz:
            case destDrift: return 1;
            default: return 2;
        }
    };

    constexpr int inactive = -1;
    std::array<int, numModSlots> groups {};
    for (int k = 0; k < numModSlots; ++k)
    {
        const auto& slot = matrix.slots[(size_t) k];
        groups[(size_t) k] = isActiveModSlot (slot) ? groupOf (slot.destination) : inactive;
    }

    std::array<bool, numModulationDestinations> destinationLive {};
    std::uint32_t liveMask = 0;
    for (int group = 0; group < 3; ++group)
    {
        for (int k = 0; k < numModSlots; ++k)
        {
            if (groups[(size_t) k] != group)
                continue;

            const auto& slot = matrix.slots[(size_t) k];
            liveMask |= 1u << slot.destination;

            plan.order[(size_t) plan.numActive++] = k;
            plan.scaledAmount[(size_t) k] = modulationDestinationScale (slot.destination) * slot.amount;
            plan.firstIntoDestination[(size_t) k] = ! destinationLive[(size_t) slot.destination];
            destinationLive[(size_t) slot.destination] = true;
            plan.anyAmpSlot = plan.anyAmpSlot || slot.destination == destAmp;

            // Whether a source moves within the chunk, and whether it hangs on a sum it feeds.
            switch (slot.source)
            {
                case sourceVelocity: case sourceKey: case sourceNoteRandom: break;
                case sourceModWheel: modes.matrixMoving |= smoothedLane (slotModWheel).moving; break;
                case sourceAftertouch: modes.matrixMoving |= smoothedLane (slotAftertouch).moving; break;
                case sourceLfo1: modes.lfoHeard = true; modes.matrixMoving = true; break;
                case sourceBeatPhase: modes.beatPhaseHeard = true; modes.matrixMoving = true; break;
                default: modes.matrixMoving = true; break;
            }
            plan.sampleBySample = plan.sampleBySample
                || (group == 0 && (slot.source == sourceLfo1 || slot.source == sourceBeatPhase))
                || (group == 1 && slot.source == sourceBeatPhase);
        }
        if (group == 0)
            plan.endOfLfoGroup = plan.numActive;
        else if (group == 1)
            plan.endOfPitchGroup = plan.numActive;
    }

    // Only this stage writes the destination lanes: those no slot fed last chunk nor feeds now
    // still hold 0 as they were left.
    const std::uint32_t touched = liveMask | liveDestinationsBefore;
    for (int d = 0; d < numModulationDestinations; ++d)
    {
        if (((touched >> d) & 1u) == 0)
            continue;
        auto& l = modulationLanes[(size_t) d];
        if (destinationLive[(size_t) d] && modes.matrixMoving)
            l.beginMoving();
        else
            l.hold (0.0f);
    }
    liveDestinationsBefore = liveMask;
    if (modes.matrixMoving)
        lane (laneAmpFactor).beginMoving();
}

void SynthEngine::runLfo (int from, int to) noexcept
{
    const auto& rateLane = smoothedLane (slotLfoRate);
    const auto& phaseLane = smoothedLane (slotLfoPhase);
    const auto& rateModulationLane = modulationLane (destLfo1Rate);
    float* values = lane (laneLfoValue).values;

    // The LFO is set again only when its rate or phase moves: its other inputs hold still until
    // the next chunk, and the same inputs set it the same way. It hears the rate sum a sample
    // late, so the previous chunk's last sum stands on the first sample.
    int i = from;
    for (; i < to && (i < 2 || lfoInputsMove); ++i)
    {
        const float rateModulation = i == 0 ? lfoRateModulation : rateModulationLane.at (i - 1);
        const float lfoRate = rateLane.at (i);
        const std::array<float, 3> lfoNow { juce::jlimit (Lfo::minFreeRate, Lfo::maxFreeRate, lfoRate + rateModulation),
                                            lfoRate, phaseLane.at (i) };
        if (std::memcmp (lfoNow.data(), lfoInputs.data(), sizeof (lfoInputs)) != 0)
        {
            lfoInputs = lfoNow;
            updateLfo (lfoNow[0], lfoNow[1], lfoNow[2]);
        }

        if (modes.lfoHeard)
            values[i] = lfo.nextValue();
        else
            lfo.advance();
    }

    if (i < to)
    {
        if (modes.lfoHeard)
            lfo.render (values + i, to - i);
        else
            lfo.skip (to - i);
    }
}

float SynthEngine::lfoDepthModulationBefore (int i) noexcept
{
    return i == 0 ? lfoDepthModulation : modulationLane (destLfo1Depth).at (i - 1);
}

const float* SynthEngine::slotSource (int source, int from, int to, bool& still) noexcept
{
    static constexpr float silent = 0.0f;
    still = false;
    auto fromLane = [&still] (const ControlLane& l) { still = ! l.moving; return l.values; };
    float* scratch = lane (laneSlotSource).values;

    switch (source)
    {
        case sourceVelocity:     still = true; return &velocity;
        case sourceKey:          still = true; return &key;
        case sourceNoteRandom:   still = true; return &noteRandom.value;
        case sourceModWheel:     return fromLane (smoothedLane (slotModWheel));
        case sourceAftertouch:   return fromLane (smoothedLane (slotAftertouch));
        case sourceDcwEnvOsc1:   return lane (laneDcwEnv1).values;
        case sourceDcwEnvOsc2:   return lane (laneDcwEnv2).values;
        case sourceFilterEnv:    return lane (laneFilterEnv).values;
        case sourceAmpEnv:       return lane (laneAmp).values;
        case sourceSmoothRandom: return lane (laneSmoothRandom).values;
        case sourceLfo1:
        {
            const float* lfoValues = lane (laneLfoValue).values;
            const float* depths = smoothedLane (slotLfoDepth).spread (stageLength);
            int i = from;
            if (i == 0 && i < to)
            {
                scratch[0] = lfoSourceValue (lfoValues[0], depths[0], lfoDepthModulationBefore (0));
                ++i;
            }
            const float* depthSums = modulationLane (destLfo1Depth).spread (stageLength);
            for (; i < to; ++i)
                scratch[i] = lfoSourceValue (lfoValues[i], depths[i], depthSums[i - 1]);
            return scratch;
        }
        case sourceBeatPhase:
        {
            const float* phases = lane (laneBeatPhaseHeard).values;
            for (int i = from; i < to; ++i)
                scratch[i] = beatPhaseSourceValue (phases[i]);
            return scratch;
        }
        default:                 still = true; return &silent;
    }
}

void SynthEngine::runSlots (int from, int to, int firstActive, int endActive) noexcept
{
    const auto& plan = modulationPlan;
    float* squares = lane (laneSlotSource).values;

    // Slot by slot: each slot's source over the stretch, through its curve, into its sum.
    for (int a = firstActive; a < endActive; ++a)
    {
        const int k = plan.order[(size_t) a];
        const auto& slot = matrix.slots[(size_t) k];
        const float amount = slot.amount;
        const bool first = plan.firstIntoDestination[(size_t) k];
        bool still = false;
        const float* source = slotSource (slot.source, from, to, still);
        const int begin = still ? 0 : from;
        const int end = still ? 1 : to;

        const float* g = source;
        if (slot.curve == modCurveExp)
        {
            for (int i = begin; i < end; ++i)
                squares[i] = applyModulationCurve (source[i], modCurveExp);
            g = squares;
        }
        slotOutputs[(size_t) k] = g[end - 1] * amount;

        if (slot.destination == destAmp)
        {
            float* factors = lane (laneAmpFactor).values;
            if (first)
                std::fill (modulationLane (destAmp).values + from, modulationLane (destAmp).values + to, 0.0f);
            if (still)
            {
                const float factor = ampSlotFactor (g[0], amount);
                for (int i = from; i < to; ++i)
                    factors[i] = (first ? 1.0f : factors[i]) * factor;
            }
            else
            {
                for (int i = from; i < to; ++i)
                    factors[i] = (first ? 1.0f : factors[i]) * ampSlotFactor (g[i], amount);
            }
            continue;
        }

        float* sums = modulationLane (slot.destination).values;
        const float scaled = plan.scaledAmount[(size_t) k];
        if (still)
        {
            const float term = scaled * g[0];
            for (int i = from; i < to; ++i)
                sums[i] = (first ? 0.0f : sums[i]) + term;
        }
        else if (first)
        {
            for (int i = from; i < to; ++i)
                sums[i] = 0.0f + scaled * g[i];
        }
        else
        {
            for (int i = from; i < to; ++i)
                sums[i] = sums[i] + scaled * g[i];
        }
    }
}

void SynthEngine::planPitch() noexcept
{
    auto moves = [this] (std::initializer_list<int> slots, std::initializer_list<int> destinations)
    {
        bool any = false;
        for (int slot : slots)
            any = any || smoothedLane (slot).moving;
        for (int d : destinations)
            any = any || modulationLane (d).moving;
        return any;
    };

    const auto& driftLane = smoothedLane (slotDrift);
    const bool driftActive = driftLane.moving || modulationLane (destDrift).moving
                          || juce::jlimit (0.0f, 1.0f, driftLane.first() + modulationLane (destDrift).first()) > 0.0f;
    modes.pitchMoving = glideNote != (double) targetNote || driftActive
                     || moves ({ slotPitchBend, slotStereoWidth, slotSpread, slotBeat, slotDetuneCents, slotDetuneHz,
                                 slotOsc1Pitch, slotOsc2Pitch },
                               { destPitch, destReeseSpread, destReeseBeat, destOsc2Detune, destOsc2DetuneHz, destDrift });

    // Still lanes get their one value from the first sample.
    for (auto which : { laneOsc1Hz, laneOsc2HzLeft, laneOsc2HzRight, laneSubIncrement })
    {
        if (modes.pitchMoving)
            lane (which).beginMoving();
        else
            lane (which).hold (0.0f);
    }
}

void SynthEngine::computePitch (int numSamples) noexcept
{
    // While the beat phase is heard the modulation stage has run the pitch already.
    if (modes.beatPhaseHeard)
        return;

    stageLength = numSamples;
    planPitch();
    pitchSpan (0, numSamples);
}

void SynthEngine::pitchSpan (int from, int to) noexcept
{
    // A still pitch is worked out on the chunk's first sample only; the beat phase moves on
    // every sample.
    const int end = modes.pitchMoving ? to : std::min (to, 1);
    if (from < end)
    {
        const int n = stageLength;
        auto S = [this] (int slot) -> ControlLane& { return smoothedLane (slot); };
        auto M = [this] (int destination) -> ControlLane& { return modulationLane (destination); };
        auto sum = [] (float a, float b) { return a + b; };

        deriveLaneSpan (lane (lanePitchOctaves), from, end, n,
                        [] (float m, float bend) { return (m + bend) / pitch::semitonesPerOctave; }, M (destPitch), S (slotPitchBend));
        deriveLaneSpan (lane (laneSpreadAmount), from, end, n,
                        [] (float width, float spread, float m) { return juce::jlimit (0.0f, 1.0f, width + spread + m); },
                        S (slotStereoWidth), S (slotSpread), M (destReeseSpread));
        deriveLaneSpan (lane (laneBeatHz), from, end, n,
                        [] (float beat, float m) { return juce::jlimit (0.0f, pitch::maximumBeatHz, beat + m); },
                        S (slotBeat), M (destReeseBeat));
        deriveLaneSpan (lane (laneDetuneCentsTotal), from, end, n, sum, S (slotDetuneCents), M (destOsc2Detune));
        deriveLaneSpan (lane (laneDetuneHzTotal), from, end, n, sum, S (slotDetuneHz), M (destOsc2DetuneHz));
        deriveLaneSpan (lane (laneDriftAmount), from, end, n,
                        [] (float amount, float m) { return juce::jlimit (0.0f, 1.0f, amount + m); }, S (slotDrift), M (destDrift));

        pitchBaseFrequencies (from, end);

        const int count = end - from;
        const float* f = lane (laneBaseHz).values + from;
        float* left = lane (laneOsc2BaseLeft).values + from;
        float* right = lane (laneOsc2BaseRight).values + from;
        osc2Detuner.render (modes.hertzDetune, f, lane (laneDetuneCentsTotal).spread (n) + from,
                            lane (laneDetuneHzTotal).spread (n) + from, lane (laneBeatHz).spread (n) + from,
                            lane (laneSpreadAmount).spread (n) + from, left, right, count);

        float* driftRatios = lane (laneDriftRatio).values + from;
        drift.render (lane (laneDriftAmount).spread (n) + from, driftRatios, count);

        float* offset1 = lane (laneOsc1Offset).values + from;
        float* offset2 = lane (laneOsc2Offset).values + from;
        octaveRatios (osc1OffsetCache, S (slotOsc1Pitch), from, offset1, count);
        octaveRatios (osc2OffsetCache, S (slotOsc2Pitch), from, offset2, count);

        float* osc1Hz = lane (laneOsc1Hz).values + from;
        float* osc2HzLeft = lane (laneOsc2HzLeft).values + from;
        float* osc2HzRight = lane (laneOsc2HzRight).values + from;
        float* subIncrement = lane (laneSubIncrement).values + from;
        const float sub = subRatio, inverseOverRate = modes.inverseOverRate;
        for (int i = 0; i < count; ++i)
            osc1Hz[i] = f[i] * offset1[i] / driftRatios[i];
        for (int i = 0; i < count; ++i)
            osc2HzLeft[i] = offset2[i] * left[i] * driftRatios[i];
        for (int i = 0; i < count; ++i)
            osc2HzRight[i] = offset2[i] * right[i] * driftRatios[i];
        for (int i = 0; i < count; ++i)
            subIncrement[i] = f[i] * sub * inverseOverRate;
    }

    advanceBeatPhase (from, to);
}

void SynthEngine::octaveRatios (pitch::CachedOctaveRatio& cache, const ControlLane& semitones, int from, float* ratios,
                                int count) noexcept
{
    // A still lane has one value, stored in its first sample only: its ratio is the same for
    // every sample of any stretch.
    if (! semitones.moving)
    {
        std::fill (ratios, ratios + count, cache (semitones.first() / pitch::semitonesPerOctave));
        return;
    }
    const float* values = semitones.values + from;
    for (int i = 0; i < count; ++i)
        ratios[i] = cache (values[i] / pitch::semitonesPerOctave);
}

void SynthEngine::pitchBaseFrequencies (int from, int end) noexcept
{
    // Glide, note to hertz and the pitch sum, into the oscillators' base frequency.
    const auto& octaveLane = lane (lanePitchOctaves);
    float* f = lane (laneBaseHz).values;
    const double target = (double) targetNote, coefficient = (double) glideCoefficient;
    auto hzOf = [this] (float sounding)
    {
        if (sounding != glideNoteForHz)
        {
            glideNoteForHz = sounding;
            noteHz = pitch::noteToHz (sounding);
        }
        return noteHz;
    };

    if (glideNote != target)
    {
        for (int i = from; i < end; ++i)
        {
            glideNote += (target - glideNote) * coefficient;
            const float sounding = (float) glideNote;
            const float pitchRatio = pitchRatioCache (octaveLane.at (i));
            f[i] = hzOf (sounding) * pitchRatio;
        }
        return;
    }

    // A settled glide steps by exactly 0: the note's frequency holds for the stretch.
    const float hz = hzOf ((float) glideNote);
    if (! octaveLane.moving)
    {
        std::fill (f + from, f + end, hz * pitchRatioCache (octaveLane.values[0]));
        return;
    }
    const float* octaves = octaveLane.values;
    for (int i = from; i < end; ++i)
        f[i] = hz * pitchRatioCache (octaves[i]);
}

void SynthEngine::advanceBeatPhase (int from, int to) noexcept
{
    // The step follows the pitch while it moves, else the first sample's holds.
    const float* left = lane (laneOsc2BaseLeft).values;
    const float* right = lane (laneOsc2BaseRight).values;
    float* steps = lane (laneBeatStep).values;
    const bool stepMoves = modes.pitchMoving;
    const int stepEnd = stepMoves ? to : std::min (to, 1);
    for (int i = from; i < stepEnd; ++i)
        steps[i] = std::abs (left[i] - right[i]) * modes.inverseHostRate;
    if (from < stepEnd)
        beatStep = steps[stepEnd - 1];

    const bool recording = modes.beatPhaseHeard;
    if (! recording && ! stepMoves && beatStep == 0.0f)
        to = std::min (to, 1);   // nothing moves after the first sample

    // The phase in a local, so the stores of what the next sample hears need not reload it.
    float* heard = lane (laneBeatPhaseHeard).values;
    const int lastHeard = stageLength - 1;
    float phase = beatPhase;
    for (int i = from; i < to; ++i)
    {
        phase += stepMoves ? steps[i] : beatStep;
        if (! (phase >= 0.0f && phase < 1.0f))
            phase = std::isfinite (phase) ? phase - std::floor (phase) : 0.0f;
        if (recording && i < lastHeard)
            heard[i + 1] = phase;
    }
    beatPhase = phase;
}
