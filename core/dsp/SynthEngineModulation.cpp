// The voice's control stages: envelopes, the modulation matrix with its LFO and sources, and pitch.
#include "core/dsp/SynthEngine.h"
#include "core/dsp/SynthEngineDetail.h"
#include "core/dsp/EnvelopeBlock.h"
#include "core/parameters/ChoiceLists.h"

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
    tickSourceEnvelopes (numSamples);
    smoothRandom.render (lane (laneSmoothRandom).values, numSamples);

    matrix.plan (modulationSources, numSamples);
    const auto& plan = matrix.getPlan();
    lfoInputsMove = smoothedLane (slotLfoRate).moving || smoothedLane (slotLfoPhase).moving
                 || matrix.sum (destLfo1Rate).moving;
    if (plan.beatPhaseHeard)
    {
        // The pitch runs within the matrix: the beat phase a slot hears follows it.
        lane (laneBeatPhaseHeard).values[0] = beatPhase;
        planPitch();
    }

    struct Stages
    {
        SynthEngine& engine;
        void lfo (int from, int to) noexcept { engine.runLfo (from, to); }
        void pitch (int from, int to) noexcept { engine.pitchSpan (from, to); }
    } stages { *this };
    matrix.run (modulationSources, stages);

    // What the editor polls: the chunk's last sample.
    matrix.publishSlotOutputs (liveSlotOutputs);
}

void SynthEngine::tickSourceEnvelopes (int numSamples) noexcept
{
    // Envelopes that serve only as sources still run, so they stand where they would.
    for (auto [envelope, which] : { std::pair { &filterEnvelope, laneFilterEnv },
                                    std::pair { &osc1DcwEnvelope, laneDcwEnv1 },
                                    std::pair { &osc2DcwEnvelope, laneDcwEnv2 } })
        renderEnvelope<false> (*envelope, lane (which).beginMoving(), numSamples);
}

void SynthEngine::runLfo (int from, int to) noexcept
{
    const auto& rateLane = smoothedLane (slotLfoRate);
    const auto& phaseLane = smoothedLane (slotLfoPhase);
    const bool heard = matrix.getPlan().lfoHeard;
    float* values = lane (laneLfoValue).values;

    // The LFO is set again only when its rate or phase moves: its other inputs hold still until
    // the next chunk, and the same inputs set it the same way. It hears the rate sum a sample
    // late, so the previous chunk's last sum stands on the first sample.
    int i = from;
    for (; i < to && (i < 2 || lfoInputsMove); ++i)
    {
        const float rateModulation = matrix.sumBefore (destLfo1Rate, i);
        const float lfoRate = rateLane.at (i);
        const std::array<float, 3> lfoNow { juce::jlimit (Lfo::minFreeRate, Lfo::maxFreeRate, lfoRate + rateModulation),
                                            lfoRate, phaseLane.at (i) };
        if (std::memcmp (lfoNow.data(), lfoInputs.data(), sizeof (lfoInputs)) != 0)
        {
            lfoInputs = lfoNow;
            updateLfo (lfoNow[0], lfoNow[1], lfoNow[2]);
        }

        if (heard)
            values[i] = lfo.nextValue();
        else
            lfo.advance();
    }

    if (i < to)
    {
        if (heard)
            lfo.render (values + i, to - i);
        else
            lfo.skip (to - i);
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
            any = any || matrix.sum (d).moving;
        return any;
    };

    const auto& driftLane = smoothedLane (slotDrift);
    const auto& driftSum = matrix.sum (destDrift);
    const bool driftActive = driftLane.moving || driftSum.moving
                          || juce::jlimit (0.0f, 1.0f, driftLane.first() + driftSum.first()) > 0.0f;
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
    if (matrix.getPlan().beatPhaseHeard)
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
        auto M = [this] (int destination) -> ControlLane& { return matrix.sum (destination); };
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

    const bool recording = matrix.getPlan().beatPhaseHeard;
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
