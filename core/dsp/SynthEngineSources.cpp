// The voice's sound sources: oscillator settings, the oscillators, sub and noise, and their mix.
#include "core/dsp/SynthEngine.h"
#include "core/dsp/SynthEngineDetail.h"
#include "core/parameters/ChoiceLists.h"
#include "core/dsp/StepGains.h"

#include <algorithm>

using namespace synthengine;

// Turns smoothed slots and matrix sums into the per-sample lanes the sound sources read, renders
// oscillators 1 and 2, the sub and the noise at two steps per host sample, and mixes them into the
// step mix buffers. computeOscillatorSettings has to run first: it sets the silent flags and the
// gain, shape and cutoff lanes that the render and mix methods read. Oscillator cores, subs and
// noise sources keep their state across chunks and still advance when silent, so skipping their
// output never shifts a phase or a random sequence. The step buffers are shared scratch: the
// oscillators' scratch and the sub use the same phase, DCW and fade buffers, so oscillators must
// render before the sub.
void SynthEngine::computeOscillatorSettings (int n) noexcept
{
    auto S = [this] (int slot) -> ControlLane& { return smoothedLane (slot); };
    auto M = [this] (int destination) -> ControlLane& { return matrix.sum (destination); };
    auto unit = [] (float a, float b) { return juce::jlimit (0.0f, 1.0f, a + b); };
    auto width = [] (float a, float b) { return juce::jlimit (minimumPulseWidth, maximumPulseWidth, a + b); };

    deriveLane (lane (laneDcw1), n, unit, S (slotOsc1Dcw), M (destOsc1Dcw));
    // Under reeseLock oscillator 2 takes oscillator 1's DCW setting but still adds its own matrix
    // sum.
    deriveLane (lane (laneDcw2), n, unit, S (modes.reeseLock ? slotOsc1Dcw : slotOsc2Dcw), M (destOsc2Dcw));
    deriveLane (lane (laneMorph), n, unit, S (slotMorph), M (destPdMorph));
    deriveLane (lane (lanePulseWidth1), n, width, S (slotOsc1PulseWidth), M (destOsc1PulseWidth));
    // Under reeseLock oscillator 2 starts from oscillator 1's finished width lane, which already
    // holds oscillator 1's matrix sum. Oscillator 2's sum is then added and the result clamped
    // again: 0.5 plus 0.1 gives 0.6, and a further 0.2 gives 0.8 before the clamp.
    deriveLane (lane (lanePulseWidth2), n, width, modes.reeseLock ? lane (lanePulseWidth1) : S (slotOsc2PulseWidth), M (destOsc2PulseWidth));
    deriveLane (lane (laneSubDcw), n, unit, S (slotSubDcw), M (destSubDcw));

    // The slot gives a linear gain and the matrix sum is in dB, so the two multiply rather than
    // add.
    auto level = [] (float gain, float db) { return gain * modulationLevelGain (db); };
    deriveLane (lane (laneOsc1Gain), n, level, S (slotOsc1Level), M (destOsc1Level));
    deriveLane (lane (laneOsc2Gain), n, level, S (slotOsc2Level), M (destOsc2Level));
    deriveLane (lane (laneSubGain), n, level, S (slotSubLevel), M (destSubLevel));
    deriveLane (lane (laneNoiseLevel), n, level, S (slotNoiseLevel), M (destNoiseLevel));
    deriveLane (lane (laneOutputGain), n, level, S (slotOutputGain), M (destOutput));
    // Routing splits the noise level between the pre-chain and post-chain paths, so the routing
    // and level lanes must be derived before the line below.
    deriveLane (lane (laneNoiseRouting), n, [] (float r) { return juce::jlimit (0.0f, 1.0f, r); }, S (slotNoiseRouting));
    // Pre-chain noise gets (1 - r) x level and post-chain noise gets r x level. With r = 0.25 and
    // level 0.8 that is 0.6 before the chain and 0.2 after it.
    deriveLane (lane (lanePreNoiseGain), n, [] (float r, float l) { return (1.0f - r) * l; },
                lane (laneNoiseRouting), lane (laneNoiseLevel));

    // Filter settings.
    const float velocityScale = filterEnvVelocityScale;
    // Velocity scales only the slot's amount; the matrix sum is added unscaled.
    deriveLane (lane (laneEnvelopeAmount), n, [velocityScale] (float a, float m) { return a * velocityScale + m; },
                S (slotFilterEnvAmount), M (destFilterEnv));
    // Amount and matrix sum are in semitones. With an amount of 12, the envelope at 0.5 and no
    // sum, 6 semitones are turned into octaves before the cached ratio multiplies the base cutoff.
    auto cutoffOf = [this] (float base, float amount, float env, float m)
    {
        const float octaves = (amount * env + m) / pitch::semitonesPerOctave;
        return juce::jlimit (minimumCutoffHz, maximumCutoffHz, base * cutoffRatioCache (octaves));
    };
    // Swapping in a still zero lane keeps the cutoff lane still unless the cutoff slot or its sum
    // moves, which keeps filterMoving false.
    if (lane (laneEnvelopeAmount).holdsAt (0.0f))
    {
        // 0 x the envelope (never negative) adds nothing: the cutoff need not follow it.
        auto& zero = lane (laneZero);
        zero.hold (0.0f);
        deriveLane (lane (laneCutoff), n, cutoffOf, S (slotCutoff), lane (laneEnvelopeAmount), zero, M (destCutoff));
    }
    else
    {
        deriveLane (lane (laneCutoff), n, cutoffOf, S (slotCutoff), lane (laneEnvelopeAmount), lane (laneFilterEnv), M (destCutoff));
    }
    deriveLane (lane (laneResonance), n, unit, S (slotResonance), M (destResonance));
    deriveLane (lane (lanePhaseMix), n, unit, S (slotPhaseMix), M (destPhaseMix));
    deriveLane (lane (lanePhaseNotch), n, unit, S (slotPhaseNotch), M (destPhaseNotch));
    deriveLane (lane (lanePhaseStereo), n, [] (float v) { return juce::jlimit (0.0f, 1.0f, v); }, S (slotPhaseStereo));

    // Each flag is true when any lane feeding that stage moves during this chunk.
    modes.filterMoving = lane (laneCutoff).moving || lane (laneResonance).moving || lane (lanePhaseMix).moving
                      || lane (lanePhaseNotch).moving || lane (lanePhaseStereo).moving;
    modes.chainMoving = S (slotDrive).moving || M (destDrive).moving || S (slotDriveGain).moving || S (slotDriveMix).moving
                     || S (slotFilterWet).moving || S (slotSubSend).moving || S (slotFeedback).moving
                     || M (destFeedback).moving || S (slotFeedbackTone).moving;

    // The gain of the output stage: level, amp envelope and amp slots.
    auto& gain = lane (laneGain);
    // The amp lane comes from tickAmpEnvelope, so that must have run earlier in the chunk.
    deriveLane (gain, n, [] (float g, float a, float f) { return g * a * f; },
                lane (laneOutputGain), lane (laneAmp), matrix.ampFactor());

    // A source counts as silent only when its gain lane holds still at exactly 0. A moving gain
    // that passes through 0 still renders.
    modes.osc1Silent = lane (laneOsc1Gain).holdsAt (0.0f);
    modes.osc2Silent = lane (laneOsc2Gain).holdsAt (0.0f);
    modes.subSilent = lane (laneSubGain).holdsAt (0.0f);
    modes.noiseSilent = lane (laneNoiseLevel).holdsAt (0.0f);
}

// The subs reuse the phase, DCW and fade buffers after the oscillators, so this scratch is only
// valid until renderSubAndNoise runs. The sync step uses its own storage.
OscillatorScratch SynthEngine::oscillatorScratch() noexcept
{
    OscillatorScratch scratch;
    scratch.phase = stepBuffer (stepPhase);
    scratch.dcw = stepBuffer (stepDcw);
    scratch.edge = stepBuffer (stepEdge);
    scratch.pulseWidth = stepBuffer (stepPulseWidth);
    scratch.morph = stepBuffer (stepMorph);
    scratch.target = stepBuffer (stepTarget);
    scratch.fadeOld = stepBuffer (stepFadeOld);
    scratch.fadeGain = stepBuffer (stepFadeGain);
    scratch.syncTerm = stepBuffer (stepSyncTerm);
    scratch.syncStep = syncStepStorage.data();
    return scratch;
}

void SynthEngine::renderOscillators (int n) noexcept
{
    // Two steps per host sample: step s reads the lane value of host sample s >> 1.
    const int steps = 2 * n;
    const auto scratch = oscillatorScratch();

    OscillatorLanes osc1;
    osc1.frequency = lane (laneOsc1Hz).spread (n);
    osc1.dcwDepth = lane (laneDcw1).spread (n);
    osc1.pulseWidth = lane (lanePulseWidth1).spread (n);
    osc1.morph = lane (laneMorph).spread (n);
    // Tells the core whether its shape inputs vary during this chunk.
    osc1.shapeMoves = lane (lanePulseWidth1).moving || lane (laneMorph).moving;

    // Oscillator 2 starts as a copy of oscillator 1 so it shares the morph lane; its other lanes
    // are replaced below.
    OscillatorLanes lanes2Left = osc1, lanes2Right = osc1;
    lanes2Left.frequency = lane (laneOsc2HzLeft).spread (n);
    lanes2Right.frequency = lane (laneOsc2HzRight).spread (n);
    lanes2Left.dcwDepth = lanes2Right.dcwDepth = lane (laneDcw2).spread (n);
    lanes2Left.pulseWidth = lanes2Right.pulseWidth = lane (lanePulseWidth2).spread (n);
    lanes2Left.shapeMoves = lanes2Right.shapeMoves = lane (lanePulseWidth2).moving || lane (laneMorph).moving;

    // Decides whether oscillator 2's right core may follow its left one instead of rendering.
    const bool osc2Alike = lanes2Left.sameFrequencies (lanes2Right, n);

    auto* out1Left = stepBuffer (stepOsc1Left);
    auto* out1Right = stepBuffer (stepOsc1Right);
    auto* out2Left = stepBuffer (stepOsc2Left);
    auto* out2Right = stepBuffer (stepOsc2Right);
    const bool sync1 = cores[osc1Left].syncEnabled, sync2 = cores[osc2Left].syncEnabled;

    // With mutual sync neither oscillator can be rendered a chunk ahead, so all four cores tick
    // step by step. Here output is written even for silent sources, which mixSources then ignores.
    if (sync1 && sync2)
    {
        // Each syncs to the other: they must go step by step together.
        for (int s = 0; s < steps; ++s)
        {
            const int i = s >> 1;
            const OscillatorLanes* inputs[numCores] = { &osc1, &osc1, &lanes2Left, &lanes2Right };
            float* outs[numCores] = { out1Left, out1Right, out2Left, out2Right };
            for (int c = 0; c < numCores; ++c)
            {
                auto& core = cores[(size_t) c];
                core.frequency = inputs[c]->frequency[i];
                core.dcwDepth = inputs[c]->dcwDepth[i];
                core.pulseWidth = inputs[c]->pulseWidth[i];
                core.morph = inputs[c]->morph[i];
                outs[c][s] = core.tick();
            }
        }
        return;
    }

    // One oscillator's two channels; the right one follows a twin left one.
    auto renderPair = [&] (CoreIndex leftIndex, CoreIndex rightIndex, const OscillatorLanes& left, const OscillatorLanes& right,
                           bool alike, bool silent, const float* partnerLeft, const float* partnerRight,
                           float* wrapsLeft, float* wrapsRight, float* outLeft, float* outRight) -> const float*
    {
        // Both cores take the chunk's first settings before the twin test, so the test compares
        // the current settings.
        auto& l = cores[(size_t) leftIndex];
        auto& r = cores[(size_t) rightIndex];
        for (auto* core : { &l, &r })
        {
            const auto& in = core == &l ? left : right;
            core->frequency = in.frequency[0];
            core->dcwDepth = in.dcwDepth[0];
            core->pulseWidth = in.pulseWidth[0];
            core->morph = in.morph[0];
        }

        // The right core follows only when the frequency lanes match and its state already matches
        // the left core's. It then copies the left core's state and output instead of rendering.
        const bool twins = alike && r.isTwinOf (l);
        // A null output lets a silent core advance without writing samples.
        l.renderSteps (left, steps, partnerLeft, wrapsLeft, silent ? nullptr : outLeft, scratch);
        if (twins)
        {
            r.frequency = l.frequency;
            r.dcwDepth = l.dcwDepth;
            r.pulseWidth = l.pulseWidth;
            r.morph = l.morph;
            r.followTwinState (l);
            if (! silent)
                std::copy (outLeft, outLeft + steps, outRight);
            // Twins wrap alike, so the left trace stands for the right. Callers must use the
            // returned pointer rather than the right wrap buffer, which this branch leaves
            // unwritten.
            return wrapsLeft;
        }

        r.renderSteps (right, steps, partnerRight, wrapsRight, silent ? nullptr : outRight, scratch);
        return wrapsRight;
    };

    auto* wraps1Left = stepBuffer (stepWrapsOsc1Left);
    auto* wraps1Right = stepBuffer (stepWrapsOsc1Right);
    auto* wraps2Left = stepBuffer (stepWrapsOsc2Left);
    auto* wraps2Right = stepBuffer (stepWrapsOsc2Right);

    if (sync1)
    {
        // Oscillator 1 restarts on oscillator 2's wraps of the step before: 2 goes first.
        const float before[2] = { cores[osc2Left].wrapped ? cores[osc2Left].wrapFraction : -1.0f,
                                  cores[osc2Right].wrapped ? cores[osc2Right].wrapFraction : -1.0f };
        const float* right2 = renderPair (osc2Left, osc2Right, lanes2Left, lanes2Right, osc2Alike, modes.osc2Silent,
                                          nullptr, nullptr, wraps2Left, wraps2Right, out2Left, out2Right);
        auto* shiftedLeft = stepBuffer (stepWrapsShifted);
        shiftedLeft[0] = before[0];
        // With n = 64 there are 128 steps: entry 0 holds the previous chunk's value and entries 1
        // to 127 hold wraps2Left[0..126].
        std::copy (wraps2Left, wraps2Left + steps - 1, shiftedLeft + 1);
        // The right channel's trace goes into the right wrap buffer of oscillator 1, shifted the same way.
        wraps1Right[0] = before[1];
        std::copy (right2, right2 + steps - 1, wraps1Right + 1);
        // Passing false keeps oscillator 1's right core rendering on its own, since its partner
        // trace differs from the left one.
        renderPair (osc1Left, osc1Right, osc1, osc1, false, modes.osc1Silent, shiftedLeft, wraps1Right,
                    nullptr, nullptr, out1Left, out1Right);
    }
    else
    {
        // Oscillator 2 (synced or not) restarts on oscillator 1's wraps of the same step.
        const float* right1 = renderPair (osc1Left, osc1Right, osc1, osc1, true, modes.osc1Silent, nullptr, nullptr,
                                          sync2 ? wraps1Left : nullptr, sync2 ? wraps1Right : nullptr, out1Left, out1Right);
        renderPair (osc2Left, osc2Right, lanes2Left, lanes2Right, osc2Alike, modes.osc2Silent,
                    sync2 ? wraps1Left : nullptr, sync2 ? right1 : nullptr, nullptr, nullptr, out2Left, out2Right);
    }
}

void SynthEngine::renderSubAndNoise (int n) noexcept
{
    const int steps = 2 * n;
    const float* increments = lane (laneSubIncrement).spread (n);
    const float* dcws = lane (laneSubDcw).spread (n);
    float* phases = stepBuffer (stepPhase);
    float* fadeOld = stepBuffer (stepFadeOld);
    float* fadeGain = stepBuffer (stepFadeGain);
    float* dcwSteps = stepBuffer (stepDcw);

    // Sub: a silent one only moves on; two that run alike give the same samples.
    for (auto& sub : subs)
    {
        // As with the oscillators, both subs take the first sample's settings before the twin
        // test.
        sub.increment = increments[0];
        sub.dcw = dcws[0];
    }
    const bool twins = subs[1].isTwinOf (subs[0]);
    float* subLeft = stepBuffer (stepSubLeft);
    float* subRight = stepBuffer (stepSubRight);
    const bool silent = modes.subSilent;
    // These phase, fade and DCW buffers are the ones in oscillatorScratch; the oscillators'
    // contents are overwritten here.
    subs[0].renderSteps (increments, dcws, steps, silent ? nullptr : subLeft, phases, fadeOld, fadeGain, dcwSteps);
    if (twins)
    {
        subs[1].increment = subs[0].increment;
        subs[1].dcw = subs[0].dcw;
        // subRight is not written here; when the sub sounds it is filled from subLeft below.
        subs[1].followTwinState (subs[0]);
    }
    else
    {
        subs[1].renderSteps (increments, dcws, steps, silent ? nullptr : subRight, phases, fadeOld, fadeGain, dcwSteps);
    }

    if (! silent)
    {
        // A sample whose sub gain is 0 is 0, whatever the wave.
        withStepGains (lane (laneSubGain), stepBuffer (stepGainsA), n, [&] (auto gains)
        {
            for (int s = 0; s < steps; ++s)
                subLeft[s] = gains[s] != 0.0f ? subLeft[s] * gains[s] : 0.0f;
            if (twins)
                std::copy (subLeft, subLeft + steps, subRight);
            else
                for (int s = 0; s < steps; ++s)
                    subRight[s] = gains[s] != 0.0f ? subRight[s] * gains[s] : 0.0f;
        });
    }

    // Noise: each channel's sequence runs post-chain sample, then the two steps' pre-chain
    // samples, host sample after host sample; a silent noise still moves on.
    if (modes.noiseSilent)
    {
        // Each host sample uses one post-chain and two pre-chain values per channel, so n = 64
        // skips 192 values.
        for (auto& noise : noises)
            noise.skip (3 * n);
        // Still lanes at zero tell later stages there is no post-chain noise, without filling
        // buffers.
        lane (lanePostNoiseLeft).hold (0.0f);
        lane (lanePostNoiseRight).hold (0.0f);
        return;
    }

    float* post[2] = { lane (lanePostNoiseLeft).beginMoving(), lane (lanePostNoiseRight).beginMoving() };
    float* noise[2] = { stepBuffer (stepNoiseLeft), stepBuffer (stepNoiseRight) };
    NoiseSource::fillPairFrames (noises[0], noises[1], post[0], post[1], noise[0], noise[1], n);

    const float* routing = lane (laneNoiseRouting).spread (n);
    const float* level = lane (laneNoiseLevel).spread (n);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < n; ++i)
            post[ch][i] = post[ch][i] * routing[i] * level[i];
    withStepGains (lane (lanePreNoiseGain), stepBuffer (stepGainsA), n, [&] (auto gains)
    {
        for (float* channel : noise)
            for (int s = 0; s < steps; ++s)
                channel[s] *= gains[s];
    });
}

void SynthEngine::mixSources (int n) noexcept
{
    // Silent sources read the zero buffer, because their own step buffers were not written this
    // chunk.
    const float* zero = stepBuffer (stepZero);
    const float* o1[2] = { stepBuffer (stepOsc1Left), stepBuffer (stepOsc1Right) };
    const float* o2[2] = { stepBuffer (stepOsc2Left), stepBuffer (stepOsc2Right) };
    const float* noise[2] = { stepBuffer (stepNoiseLeft), stepBuffer (stepNoiseRight) };
    if (modes.osc1Silent)
        o1[0] = o1[1] = zero;
    if (modes.osc2Silent)
        o2[0] = o2[1] = zero;
    if (modes.noiseSilent)
        noise[0] = noise[1] = zero;

    float* mix[2] = { stepBuffer (stepMixLeft), stepBuffer (stepMixRight) };
    auto mixWith = [&] (auto g1, auto g2)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            const float* a = o1[ch];
            const float* b = o2[ch];
            const float* z = noise[ch];
            float* m = mix[ch];
            // Ring mode multiplies the two gained oscillators; noise is always added after, never
            // ring-modulated.
            if (modes.ringMode)
                for (int s = 0; s < 2 * n; ++s)
                    m[s] = z[s] + (b[s] * g2[s]) * (a[s] * g1[s]);
            else
                for (int s = 0; s < 2 * n; ++s)
                    m[s] = z[s] + (b[s] * g2[s] + a[s] * g1[s]);
        }
    };

    // Levels that hold still (the usual case) stay in registers; moving ones are read per step.
    const auto& gain1 = lane (laneOsc1Gain);
    const auto& gain2 = lane (laneOsc2Gain);
    // Still gains pass as one value and moving gains are spread to steps. stepGainsA and B are
    // reused here, so this is the last read of the sub and noise gains written into A.
    if (! gain1.moving && ! gain2.moving)
        mixWith (StillGain { gain1.first() }, StillGain { gain2.first() });
    else
        mixWith (spreadToSteps (gain1, stepBuffer (stepGainsA), n), spreadToSteps (gain2, stepBuffer (stepGainsB), n));
}
