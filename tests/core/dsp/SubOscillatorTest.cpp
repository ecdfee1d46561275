/*
 * Tests the sub oscillator through its block renderer, renderSteps, which takes one increment and
 * one DCW value per host sample and produces two output steps for each. The helpers set the
 * oscillator's public fields directly and give renderSteps constant per-host-sample values, with a
 * scratch buffer of one entry per step. Tests cover prepare, sine and PD modes, the faded phase
 * reset, negative increments, silent rendering that must move state on exactly as sounding
 * rendering does, and a bit-exact match against the step-by-step reference in subreference::tick.
 */
#include "core/dsp/SubOscillator.h"
#include "SubOscillatorReference.h"
#include "support/AudioMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace orvanth::dsp;

namespace
{
constexpr float twoPi = 6.2831855f;

SubOscillator makeSub (double rate, int mode, int wave, float frequency, float dcw)
{
    SubOscillator sub;
    sub.prepare (rate);
    sub.mode = mode;
    sub.wave = wave;
    // waveGain comes from the same per-wave table that the PD test multiplies by.
    sub.waveGain = waveRmsGains()[wave];
    sub.dcw = dcw;
    // The increment is in cycles per step; 55 Hz at 96000 gives about 0.000573.
    sub.increment = frequency * sub.inverseRate;
    return sub;
}

/** numSteps steps at the sub's own increment and DCW, as the voice renders them; none are
    kept when `sound` is false. */
std::vector<float> render (SubOscillator& sub, int numSteps, bool sound = true)
{
    const size_t steps = (size_t) numSteps;
    std::vector<float> out (steps), phases (steps), fadeOld (steps), fadeGain (steps), dcwSteps (steps);
    // One entry per host sample, rounded up: one step needs one entry and three steps need two.
    const std::vector<float> increments ((steps + 1) / 2, sub.increment), dcws ((steps + 1) / 2, sub.dcw);
    // When sound is false a null output is passed, so state moves on without samples being written
    // and out stays all zeros.
    sub.renderSteps (increments.data(), dcws.data(), numSteps, sound ? out.data() : nullptr, phases.data(),
                     fadeOld.data(), fadeGain.data(), dcwSteps.data());
    return out;
}

float step (SubOscillator& sub)
{
    return render (sub, 1)[0];
}
} // namespace

TEST (SubOscillator, PreparesRateAndFadeLength)
{
    SubOscillator sub;
    EXPECT_EQ (sub.sampleRate, 44100.0);
    EXPECT_EQ (sub.waveGain, 1.0f);
    EXPECT_EQ (sub.fadeLength, 1);

    sub.phase = 0.4f;
    sub.increment = 0.01f;
    sub.fadeCounter = 3;
    sub.prepare (88200.0);
    // 441 steps is 5 ms at 88200 Hz.
    EXPECT_EQ (sub.fadeLength, 441);
    // prepare also clears the running state set just above, not only the rate.
    EXPECT_EQ (sub.phase, 0.0f);
    EXPECT_EQ (sub.increment, 0.0f);
    EXPECT_EQ (sub.fadeCounter, 0);
    EXPECT_FLOAT_EQ (sub.inverseRate, 1.0f / 88200.0f);
}

TEST (SubOscillator, SineModeIgnoresWaveAndDcw)
{
    for (double rate : { 88200.0, 96000.0, 192000.0 })
    {
        auto plain = makeSub (rate, SubOscillator::sineMode, waveSaw, 55.0f, 0.0f);
        auto shaped = makeSub (rate, SubOscillator::sineMode, waveResPulse, 55.0f, 1.0f);
        const auto a = render (plain, (int) rate);
        const auto b = render (shaped, (int) rate);
        // Sine mode must match bit for bit even though the wave and DCW differ.
        ASSERT_EQ (a, b);
        EXPECT_NEAR (measure::frequency (a.data(), (int) a.size(), rate), 55.0, 0.01) << rate;
        // A unit-amplitude sine has an RMS of sqrt(0.5), about 0.707.
        EXPECT_NEAR (measure::rms (a.data(), (int) a.size()), std::sqrt (0.5), 1.0e-3);
    }
}

TEST (SubOscillator, PdModePlaysTheScaledWaveform)
{
    for (int wave = 0; wave < numPdWaves; ++wave)
    {
        auto sub = makeSub (96000.0, SubOscillator::pdMode, wave, 82.41f, 0.8f);
        for (int i = 0; i < 3000; ++i)
        {
            // The phase is read before the step, because a step returns the value at the phase it
            // starts on and then advances.
            const float p = sub.phase;
            ASSERT_EQ (step (sub), pdWaveform (wave, p, 0.8f, 16.0f) * waveRmsGains()[wave]) << "wave " << wave;
        }
    }

    // A distorted wave is audibly different from the sine at the same pitch.
    auto sine = makeSub (96000.0, SubOscillator::sineMode, waveSaw, 110.0f, 1.0f);
    auto pd = makeSub (96000.0, SubOscillator::pdMode, waveSaw, 110.0f, 1.0f);
    const auto s = render (sine, 96000);
    const auto d = render (pd, 96000);
    EXPECT_NEAR (measure::frequency (d.data(), (int) d.size(), 96000.0), 110.0, 0.02);
    EXPECT_LT (measure::dbAtFrequency (s.data(), 96000, 96000.0, 330.0), -80.0);
    // 330 Hz is the third harmonic of 110 Hz: absent from the sine (below -80 dB) but clearly
    // present in the saw at DCW 1 (above -30 dB).
    EXPECT_GT (measure::dbAtFrequency (d.data(), 96000, 96000.0, 330.0), -30.0);
}

TEST (SubOscillator, PhaseResetFadesWithoutAClick)
{
    for (int mode : { (int) SubOscillator::sineMode, (int) SubOscillator::pdMode })
    {
        auto sub = makeSub (96000.0, mode, waveHalfSine, 220.0f, 0.5f);
        const auto steady = render (sub, 1000);
        float normalStep = 0.0f;
        for (size_t i = 1; i < steady.size(); ++i)
            normalStep = std::max (normalStep, std::abs (steady[i] - steady[i - 1]));

        float last = steady.back();
        // At 220 Hz the phase moves about 0.0023 per step, less than the 0.01-wide window, so the
        // loop always lands inside it.
        while (std::abs (sub.phase - 0.25f) > 0.005f)   // a quarter cycle in: far from phase 0 in value
            last = step (sub);

        // A copy that never resets shows what the old waveform would have played.
        auto untouched = sub;
        sub.resetPhase();
        EXPECT_EQ (sub.phase, 0.0f);
        // The reset starts a fade of fadeLength steps from the old phase.
        EXPECT_EQ (sub.fadeCounter, sub.fadeLength);

        const float first = step (sub);
        EXPECT_EQ (first, step (untouched));   // the old waveform carries on for the first sample
        // The jump from the last sample before the reset counts as well.
        float largest = std::abs (first - last);
        float previous = first;
        for (int i = 0; i < sub.fadeLength + 50; ++i)
        {
            const float v = step (sub);
            largest = std::max (largest, std::abs (v - previous));
            previous = v;
        }
        EXPECT_EQ (sub.fadeCounter, 0);
        // Through the whole fade and 50 steps past it, no jump may exceed 1.5 times the largest
        // jump of steady play.
        EXPECT_LE (largest, normalStep * 1.5f) << "mode " << mode;
    }
}

TEST (SubOscillator, NegativeIncrementStaysInTheCycle)
{
    // -70 Hz gives a negative increment, so the phase runs downward and must wrap from 0 back to
    // just below 1.
    auto sub = makeSub (96000.0, SubOscillator::pdMode, waveResSaw, -70.0f, 1.0f);
    for (int i = 0; i < 96000; ++i)
    {
        if (i == 1000)
            sub.resetPhase();
        const float v = step (sub);
        ASSERT_TRUE (std::isfinite (v));
        // Output never exceeds the wave's gain, with a little float tolerance.
        ASSERT_LE (std::abs (v), sub.waveGain + 1.0e-5f);
        ASSERT_GE (sub.phase, 0.0f);
        ASSERT_LT (sub.phase, 1.0f);
        ASSERT_GE (sub.fadePhase, 0.0f);
        ASSERT_LT (sub.fadePhase, 1.0f);
    }
}

TEST (SubOscillator, SilentStepsMoveOnExactlyAsSoundingOnes)
{
    // A silent sub only moves on; once heard again it must stand where a sounding one would,
    // through a phase-reset fade and backwards play alike.
    for (const float frequency : { 55.0f, -130.0f, 4000.0f })
    {
        auto ticked = makeSub (96000.0, SubOscillator::pdMode, waveResSaw, frequency, 0.7f);
        // This copy is rendered silently with a null output while ticked is rendered with sound.
        auto advanced = ticked;
        for (int i = 0; i < 3000; ++i)
        {
            ASSERT_TRUE (advanced.isTwinOf (ticked)) << i;  // the engine's right sub follows on this
            if (i == 1234)
            {
                ticked.resetPhase();
                advanced.resetPhase();
            }
            step (ticked);
            render (advanced, 1, false);
            ASSERT_EQ (ticked.phase, advanced.phase) << i;
            ASSERT_EQ (ticked.fadePhase, advanced.fadePhase) << i;
            // Phase, fade phase and fade counter must agree exactly after every step, through the
            // reset at 1234.
            ASSERT_EQ (ticked.fadeCounter, advanced.fadeCounter) << i;
        }
        // After 3000 steps the next sounding sample from each is identical.
        EXPECT_EQ (step (ticked), step (advanced));

        auto other = ticked;
        other.increment *= 1.001f;
        // A 0.1% change in increment is enough for isTwinOf to tell the two apart.
        EXPECT_FALSE (other.isTwinOf (ticked));
    }
}

TEST (SubOscillator, RenderedBlocksMatchTheStepByStepReferenceToTheBit)
{
    // renderSteps against the reference step by step: both modes, a moving pitch and DCW, a reset's
    // fade across the blocks, playing backwards, and lengths that are not a multiple of eight.
    struct Case { int mode; int wave; float hz; float hzPerSample; bool reset; int steps; };
    const Case cases[] = {
        { SubOscillator::pdMode, waveResTriangle, 55.0f, 0.2f, false, 402 },
        { SubOscillator::pdMode, waveSquare, 220.0f, -0.5f, true, 1302 },
        { SubOscillator::sineMode, waveSaw, 110.0f, 1.0f, true, 1202 },
        { SubOscillator::pdMode, waveHalfSine, -300.0f, 0.0f, false, 37 },
    };

    for (const auto& c : cases)
        for (bool sound : { true, false })
        {
            SCOPED_TRACE (::testing::Message() << "wave " << c.wave << " mode " << c.mode << (sound ? "" : " silent"));
            auto ticking = makeSub (96000.0, c.mode, c.wave, c.hz, 0.5f);
            auto blocky = ticking;
            // Each host sample covers two steps; 402 steps give 201 host samples and 37 give 19.
            const int hostSamples = (c.steps + 1) / 2;
            std::vector<float> increments ((size_t) hostSamples), dcws ((size_t) hostSamples);
            for (int i = 0; i < hostSamples; ++i)
            {
                // Pitch moves by hzPerSample each host sample, and DCW swings between 0 and 1.
                increments[(size_t) i] = (c.hz + c.hzPerSample * (float) i) * ticking.inverseRate;
                dcws[(size_t) i] = 0.5f + 0.5f * std::sin (0.03f * (float) i);
            }

            // Kept even so the second block starts on a host-sample boundary and from / 2 indexes
            // its first entry; 201 host samples give 134, and 19 give 12, leaving a second block
            // of 25 steps.
            const int firstBlock = 2 * (hostSamples / 3);
            std::vector<float> expected ((size_t) c.steps);
            for (int s = 0; s < c.steps; ++s)
            {
                if (c.reset && s == firstBlock)
                    ticking.resetPhase();
                // s >> 1 is the host sample a step belongs to, spreading one entry over two steps
                // as renderSteps does.
                ticking.increment = increments[(size_t) (s >> 1)];
                ticking.dcw = dcws[(size_t) (s >> 1)];
                // Expected values are built whether or not the block form sounds, because state is
                // compared in both cases.
                expected[(size_t) s] = subreference::tick (ticking);
            }

            std::vector<float> got ((size_t) c.steps), phases ((size_t) c.steps), fadeOld ((size_t) c.steps),
                fadeGain ((size_t) c.steps), dcwSteps ((size_t) c.steps);
            for (int from : { 0, firstBlock })
            {
                const int to = from == 0 ? firstBlock : c.steps;
                // The reset falls on the block boundary in both the reference and the block form,
                // so both start the fade at the same step.
                if (c.reset && from == firstBlock)
                    blocky.resetPhase();
                // The scratch buffers start at index 0 on each call; only the output is offset by
                // from.
                blocky.renderSteps (increments.data() + from / 2, dcws.data() + from / 2, to - from,
                                    sound ? got.data() + from : nullptr, phases.data(), fadeOld.data(), fadeGain.data(),
                                    dcwSteps.data());
            }

            if (sound)
            {
                for (int s = 0; s < c.steps; ++s)
                    ASSERT_EQ (got[(size_t) s], expected[(size_t) s]) << "step " << s;
            }
            // State must agree as well, dcw included, which the block form leaves at the last
            // value it used.
            EXPECT_EQ (blocky.phase, ticking.phase);
            EXPECT_EQ (blocky.fadePhase, ticking.fadePhase);
            EXPECT_EQ (blocky.fadeCounter, ticking.fadeCounter);
            EXPECT_EQ (blocky.dcw, ticking.dcw);
        }
}
