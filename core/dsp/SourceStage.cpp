/*
 * Runs a voice's sound sources for one chunk in passes the caller makes in order. settings derives
 * the per-sample control lanes. renderOscillators and renderSubAndNoise fill oversampled buffers,
 * two steps per host sample. mix adds the oscillators and the pre-chain noise into the mix
 * buffers. The silent flags set in settings steer every later pass: a silent source still advances
 * but writes no output, and mix reads the zero buffer in its place. The phase, DCW, fade and gain
 * scratch buffers are shared by the oscillators and the sub, so they carry nothing from one render
 * call to the next.
 */
#include "core/dsp/SourceStage.h"
#include "core/dsp/PitchStage.h"
#include "core/dsp/StepGains.h"
#include "core/dsp/SynthEngineDetail.h"
#include "core/parameters/ChoiceLists.h"

#include <algorithm>

namespace orvanth::dsp
{
using namespace synthengine;

SourceStage::SourceStage()
{
    // Each oscillator-1 core points at the oscillator-2 core of the same channel, and back. The
    // pointers aim into this object's own array, so a copy of the stage would still point at the
    // original's cores.
    cores[osc1Left].partner = &cores[osc2Left];
    cores[osc2Left].partner = &cores[osc1Left];
    cores[osc1Right].partner = &cores[osc2Right];
    cores[osc2Right].partner = &cores[osc1Right];
}

void SourceStage::prepare (double hostRate, int maxChunk)
{
    // The cores and subs take two steps per host sample, so at 48000 Hz they are prepared for
    // 96000 Hz. The noises are prepared at the host rate itself, each channel with its own seed.
    const double overRate = 2.0 * hostRate;
    for (auto& core : cores)
    {
        core.prepare (overRate);
        core.effectiveDcw = 0.0f;   // the first phase reset fades from this; nothing may carry over
    }
    for (auto& sub : subs)
        sub.prepare (overRate);
    noises[0].prepare (hostRate, NoiseSource::leftSeed);
    noises[1].prepare (hostRate, NoiseSource::rightSeed);

    storage.prepare (maxChunk);
    // One sync entry per oversampled step, handed to the cores through the scratch.
    syncSteps.assign (2 * (size_t) maxChunk, 0);
}

void SourceStage::settings (const VoiceChunk& chunk) noexcept
{
    const int n = chunk.length;
    auto S = [&chunk] (int slot) -> const ControlLane& { return chunk.slot (slot); };
    auto M = [&chunk] (int destination) -> const ControlLane& { return chunk.sum (destination); };
    auto width = [] (float a, float b) { return juce::jlimit (minimumPulseWidth, maximumPulseWidth, a + b); };

    deriveLane (lane (dcw1Lane), n, unitSum, S (slotOsc1Dcw), M (destOsc1Dcw));
    // Under reeseLock oscillator 2 takes oscillator 1's DCW slot but keeps its own modulation sum.
    deriveLane (lane (dcw2Lane), n, unitSum, S (chunk.reeseLock ? slotOsc1Dcw : slotOsc2Dcw), M (destOsc2Dcw));
    deriveLane (lane (morphLane), n, unitSum, S (slotMorph), M (destPdMorph));
    deriveLane (lane (pulseWidth1Lane), n, width, S (slotOsc1PulseWidth), M (destOsc1PulseWidth));
    // Under reeseLock the second width starts from the first one's already modulated and clamped
    // lane, so that lane must be derived first. Oscillator 2's sum is then added and the result
    // clamped again.
    deriveLane (lane (pulseWidth2Lane), n, width, chunk.reeseLock ? lane (pulseWidth1Lane) : S (slotOsc2PulseWidth),
                M (destOsc2PulseWidth));
    deriveLane (lane (subDcwLane), n, unitSum, S (slotSubDcw), M (destSubDcw));

    deriveLane (lane (osc1GainLane), n, modulatedLevel, S (slotOsc1Level), M (destOsc1Level));
    deriveLane (lane (osc2GainLane), n, modulatedLevel, S (slotOsc2Level), M (destOsc2Level));
    deriveLane (lane (subGainLane), n, modulatedLevel, S (slotSubLevel), M (destSubLevel));
    deriveLane (lane (noiseLevelLane), n, modulatedLevel, S (slotNoiseLevel), M (destNoiseLevel));
    deriveLane (lane (noiseRoutingLane), n, unitClamp, S (slotNoiseRouting));
    // The share of the noise that enters before the chain. With routing 0.25 and level 0.8 it is
    // 0.75 x 0.8 = 0.6, while renderSubAndNoise gives the post-chain noise routing x level = 0.2.
    // Both source lanes must already hold this chunk's values.
    deriveLane (lane (preNoiseGainLane), n, [] (float r, float l) { return (1.0f - r) * l; },
                lane (noiseRoutingLane), lane (noiseLevelLane));

    // renderOscillators, renderSubAndNoise and mix all read these flags, so settings must run
    // before them for the same chunk.
    osc1Silent = lane (osc1GainLane).holdsAt (0.0f);
    osc2Silent = lane (osc2GainLane).holdsAt (0.0f);
    subSilent = lane (subGainLane).holdsAt (0.0f);
    noiseSilent = lane (noiseLevelLane).holdsAt (0.0f);
}

OscillatorScratch SourceStage::oscillatorScratch() noexcept
{
    // Every field points into this stage's storage, which prepare may reallocate, so a scratch is
    // only good within the render call that took it.
    OscillatorScratch scratch;
    scratch.phase = buffer (phaseBuffer);
    scratch.dcw = buffer (dcwBuffer);
    scratch.edge = buffer (edgeBuffer);
    scratch.pulseWidth = buffer (pulseWidthBuffer);
    scratch.morph = buffer (morphBuffer);
    scratch.target = buffer (targetBuffer);
    scratch.fadeOld = buffer (fadeOldBuffer);
    scratch.fadeGain = buffer (fadeGainBuffer);
    scratch.syncTerm = buffer (syncTermBuffer);
    scratch.syncStep = syncSteps.data();
    return scratch;
}

void SourceStage::resetPhases (float osc2Phase) noexcept
{
    cores[osc1Left].resetPhase (0.0f);
    cores[osc1Right].resetPhase (0.0f);
    cores[osc2Left].resetPhase (osc2Phase);
    cores[osc2Right].resetPhase (osc2Phase);
    for (auto& sub : subs)
        sub.resetPhase();
}

void SourceStage::renderOscillators (const VoiceChunk& chunk, const PitchStage& pitch) noexcept
{
    const int n = chunk.length;
    // Step s reads the lanes at host sample s >> 1, so steps 4 and 5 both read sample 2.
    const int steps = 2 * n;
    const auto scratch = oscillatorScratch();

    OscillatorLanes osc1;
    osc1.frequency = pitch.lane (PitchStage::osc1HzLane).spread (n);
    osc1.dcwDepth = lane (dcw1Lane).spread (n);
    osc1.pulseWidth = lane (pulseWidth1Lane).spread (n);
    osc1.morph = lane (morphLane).spread (n);
    osc1.shapeMoves = lane (pulseWidth1Lane).moving || lane (morphLane).moving;

    // Oscillator 2's channels differ only in frequency, so when the two frequency lanes match they
    // may share one render below.
    OscillatorLanes lanes2Left = osc1, lanes2Right = osc1;
    lanes2Left.frequency = pitch.lane (PitchStage::osc2HzLeftLane).spread (n);
    lanes2Right.frequency = pitch.lane (PitchStage::osc2HzRightLane).spread (n);
    lanes2Left.dcwDepth = lanes2Right.dcwDepth = lane (dcw2Lane).spread (n);
    lanes2Left.pulseWidth = lanes2Right.pulseWidth = lane (pulseWidth2Lane).spread (n);
    lanes2Left.shapeMoves = lanes2Right.shapeMoves = lane (pulseWidth2Lane).moving || lane (morphLane).moving;

    const bool osc2Alike = lanes2Left.sameFrequencies (lanes2Right, n);

    auto* out1Left = buffer (osc1LeftBuffer);
    auto* out1Right = buffer (osc1RightBuffer);
    auto* out2Left = buffer (osc2LeftBuffer);
    auto* out2Right = buffer (osc2RightBuffer);
    const bool sync1 = cores[osc1Left].syncEnabled, sync2 = cores[osc2Left].syncEnabled;

    if (sync1 && sync2)
    {
        // Each syncs to the other: they must go step by step together.
        for (int s = 0; s < steps; ++s)
        {
            const int i = s >> 1;
            // Per step the cores tick in the fixed order osc1 left, osc1 right, osc2 left, osc2
            // right, so each core sees the others' state for this step as far as the cores before
            // it in the list.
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
        auto& l = cores[(size_t) leftIndex];
        auto& r = cores[(size_t) rightIndex];
        // Both cores get the chunk's first settings before the twin test below.
        for (auto* core : { &l, &r })
        {
            const auto& in = core == &l ? left : right;
            core->frequency = in.frequency[0];
            core->dcwDepth = in.dcwDepth[0];
            core->pulseWidth = in.pulseWidth[0];
            core->morph = in.morph[0];
        }

        // The right channel is skipped only when the lanes match and the cores are twins. It then
        // takes the left core's final settings and state and a copy of its output, and the left's
        // wrap trace stands for both channels.
        const bool twins = alike && r.isTwinOf (l);
        // A silent pair passes no output buffer, so its cores still advance but write no samples.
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
            return wrapsLeft;
        }

        r.renderSteps (right, steps, partnerRight, wrapsRight, silent ? nullptr : outRight, scratch);
        return wrapsRight;
    };

    auto* wraps1Left = buffer (wrapsOsc1LeftBuffer);
    auto* wraps1Right = buffer (wrapsOsc1RightBuffer);
    auto* wraps2Left = buffer (wrapsOsc2LeftBuffer);
    auto* wraps2Right = buffer (wrapsOsc2RightBuffer);

    if (sync1)
    {
        // Oscillator 1 restarts on oscillator 2's wraps of the step before: 2 goes first.
        const float before[2] = { cores[osc2Left].wrapped ? cores[osc2Left].wrapFraction : -1.0f,
                                  cores[osc2Right].wrapped ? cores[osc2Right].wrapFraction : -1.0f };
        const float* right2 = renderPair (osc2Left, osc2Right, lanes2Left, lanes2Right, osc2Alike, osc2Silent,
                                          nullptr, nullptr, wraps2Left, wraps2Right, out2Left, out2Right);
        // The left trace is shifted into a buffer of its own, since copying it one step later
        // within the same buffer would overwrite values before they are read.
        auto* shiftedLeft = buffer (wrapsShiftedBuffer);
        shiftedLeft[0] = before[0];
        // Step s of the shifted trace holds oscillator 2's wrap of step s - 1, e.g. with 128 steps
        // entries 1 to 127 take wraps 0 to 126. The wrap of the last step reaches the next chunk
        // through the core's wrapped and wrapFraction.
        std::copy (wraps2Left, wraps2Left + steps - 1, shiftedLeft + 1);
        // The right channel's trace goes into the right wrap buffer of oscillator 1, shifted the same way.
        wraps1Right[0] = before[1];
        // right2 is oscillator 2's left trace when its channels rendered as twins. wraps1Right is
        // free to reuse because oscillator 1 records no wraps on this path.
        std::copy (right2, right2 + steps - 1, wraps1Right + 1);
        // Oscillator 1 goes in with alike false: its two channels may follow different partner
        // traces, so they cannot be rendered once and copied.
        renderPair (osc1Left, osc1Right, osc1, osc1, false, osc1Silent, shiftedLeft, wraps1Right,
                    nullptr, nullptr, out1Left, out1Right);
    }
    else
    {
        // Oscillator 2 (synced or not) restarts on oscillator 1's wraps of the same step.
        const float* right1 = renderPair (osc1Left, osc1Right, osc1, osc1, true, osc1Silent, nullptr, nullptr,
                                          sync2 ? wraps1Left : nullptr, sync2 ? wraps1Right : nullptr, out1Left, out1Right);
        // right1 is oscillator 1's left trace when its channels rendered as twins, so oscillator
        // 2's right core reads the trace behind oscillator 1's right output.
        renderPair (osc2Left, osc2Right, lanes2Left, lanes2Right, osc2Alike, osc2Silent,
                    sync2 ? wraps1Left : nullptr, sync2 ? right1 : nullptr, nullptr, nullptr, out2Left, out2Right);
    }
}

void SourceStage::renderSubAndNoise (const VoiceChunk& chunk, const PitchStage& pitch) noexcept
{
    const int n = chunk.length;
    const int steps = 2 * n;
    // Both subs read the same increment and DCW lanes; they differ only in their own state.
    const float* increments = pitch.lane (PitchStage::subIncrementLane).spread (n);
    const float* dcws = lane (subDcwLane).spread (n);
    float* phases = buffer (phaseBuffer);
    float* fadeOld = buffer (fadeOldBuffer);
    float* fadeGain = buffer (fadeGainBuffer);
    float* dcwSteps = buffer (dcwBuffer);

    // Sub: a silent one only moves on; two that run alike give the same samples.
    for (auto& sub : subs)
    {
        // The first sample's settings go in before the twin test, as in renderPair.
        sub.increment = increments[0];
        sub.dcw = dcws[0];
    }
    const bool twins = subs[1].isTwinOf (subs[0]);
    float* subLeft = buffer (subLeftBuffer);
    float* subRight = buffer (subRightBuffer);
    const bool silent = subSilent;
    subs[0].renderSteps (increments, dcws, steps, silent ? nullptr : subLeft, phases, fadeOld, fadeGain, dcwSteps);
    if (twins)
    {
        subs[1].increment = subs[0].increment;
        subs[1].dcw = subs[0].dcw;
        subs[1].followTwinState (subs[0]);
    }
    else
    {
        subs[1].renderSteps (increments, dcws, steps, silent ? nullptr : subRight, phases, fadeOld, fadeGain, dcwSteps);
    }

    if (! silent)
    {
        // A sample whose sub gain is 0 is 0, whatever the wave.
        withStepGains (lane (subGainLane), buffer (gainsABuffer), n, [&] (auto gains)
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
    if (noiseSilent)
    {
        // Each host sample takes three noise values, one post-chain and two pre-chain, so a
        // 64-sample chunk skips 192. The sequences then stand where a rendered chunk would leave
        // them.
        for (auto& noise : noises)
            noise.skip (3 * n);
        lane (postNoiseLeftLane).hold (0.0f);
        lane (postNoiseRightLane).hold (0.0f);
        return;
    }

    // The post lanes are filled in place with n values each, the pre-chain buffers with 2n steps
    // each.
    float* post[2] = { lane (postNoiseLeftLane).beginMoving(), lane (postNoiseRightLane).beginMoving() };
    float* noise[2] = { buffer (noiseLeftBuffer), buffer (noiseRightBuffer) };
    NoiseSource::fillPairFrames (noises[0], noises[1], post[0], post[1], noise[0], noise[1], n);

    const float* routing = lane (noiseRoutingLane).spread (n);
    const float* level = lane (noiseLevelLane).spread (n);
    // Post-chain noise gets routing x level per host sample, the complement of the pre-chain gain
    // derived in settings.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < n; ++i)
            post[ch][i] = post[ch][i] * routing[i] * level[i];
    withStepGains (lane (preNoiseGainLane), buffer (gainsABuffer), n, [&] (auto gains)
    {
        for (float* channel : noise)
            for (int s = 0; s < steps; ++s)
                channel[s] *= gains[s];
    });
}

void SourceStage::mix (const VoiceChunk& chunk) noexcept
{
    const int n = chunk.length;
    // Nothing in this stage writes zeroBuffer, so it keeps the zeros prepare filled it with. It
    // stands in for any silent source, whose own buffer holds nothing from this chunk.
    const float* zero = buffer (zeroBuffer);
    const float* o1[2] = { buffer (osc1LeftBuffer), buffer (osc1RightBuffer) };
    const float* o2[2] = { buffer (osc2LeftBuffer), buffer (osc2RightBuffer) };
    const float* noise[2] = { buffer (noiseLeftBuffer), buffer (noiseRightBuffer) };
    if (osc1Silent)
        o1[0] = o1[1] = zero;
    if (osc2Silent)
        o2[0] = o2[1] = zero;
    if (noiseSilent)
        noise[0] = noise[1] = zero;

    // The sub is not part of this mix; the chain reads it through subOutput.
    float* mix[2] = { buffer (mixLeftBuffer), buffer (mixRightBuffer) };
    auto mixWith = [&] (auto g1, auto g2)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            const float* a = o1[ch];
            const float* b = o2[ch];
            const float* z = noise[ch];
            float* m = mix[ch];
            // Ring mode multiplies the gained oscillators, so one silent oscillator leaves only
            // noise. With gains 0.5 and 1 and samples 0.4 and -0.6, a step gives 0.2 x -0.6 =
            // -0.12 plus noise, against 0.2 - 0.6 = -0.4 when the two are added.
            if (chunk.ringMode)
                for (int s = 0; s < 2 * n; ++s)
                    m[s] = z[s] + (b[s] * g2[s]) * (a[s] * g1[s]);
            else
                for (int s = 0; s < 2 * n; ++s)
                    m[s] = z[s] + (b[s] * g2[s] + a[s] * g1[s]);
        }
    };

    // Levels that hold still (the usual case) stay in registers; moving ones are read per step.
    const auto& gain1 = lane (osc1GainLane);
    const auto& gain2 = lane (osc2GainLane);
    // If either level moves, both are spread into separate scratch buffers because the loop reads
    // them together; a still one is just filled with its constant.
    if (! gain1.moving && ! gain2.moving)
        mixWith (StillGain { gain1.first() }, StillGain { gain2.first() });
    else
        mixWith (spreadToSteps (gain1, buffer (gainsABuffer), n), spreadToSteps (gain2, buffer (gainsBBuffer), n));
}
} // namespace orvanth::dsp
