/*
 * Checks OscillatorCore's behaviour through its public fields and calls: preparation and defaults,
 * pitch at raised rates, the DCW cap, morphing, hard sync with a partner core, pulse offset and
 * band-limiting, phase-reset fades, twin following and block rendering. Cores come from makeCore
 * with the DCW envelope at full level and are driven one sample at a time with tick().
 * renderSynced links a master and a slave through their partner pointers and ticks the master
 * first, so its wrap for the sample is ready when the slave reads it. Levels and pitches are read
 * from rendered vectors with the measure helpers. The last test runs renderSteps over two
 * consecutive blocks and demands bit-exact agreement with ticking in output, wraps and state.
 */
#include "core/dsp/OscillatorCore.h"
#include "support/AudioMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

using namespace orvanth::dsp;

namespace
{
// At this rate 1000 Hz gives exactly 96 samples per cycle, which the pulse offset test relies on
// to average over whole cycles.
constexpr double innerRate = 96000.0;

/** A prepared core with its DCW envelope held at full level. */
OscillatorCore makeCore (double rate, int wave, float frequency, float dcwDepth = 0.0f)
{
    OscillatorCore core;
    core.prepare (rate);
    core.wave = wave;
    // The gain table is indexed by wave, so wave must lie in [0, numPdWaves).
    core.waveGain = waveRmsGains()[wave];
    core.frequency = frequency;
    core.dcwDepth = dcwDepth;
    // In juce::ADSR order (attack, decay, sustain, release), zero attack and decay with sustain 1
    // put the envelope at full level as soon as noteOn is called.
    core.dcwEnvelope.setParameters ({ 0.0f, 0.0f, 1.0f, 0.0f });
    core.dcwEnvelope.noteOn();
    return core;
}

// The core is taken by reference, so the caller keeps its state after the render and can go on
// ticking it.
std::vector<float> render (OscillatorCore& core, int numSamples)
{
    std::vector<float> out ((size_t) numSamples);
    for (auto& s : out)
        s = core.tick();
    return out;
}

/** Renders a synced pair in the engine's order: master first, then the core that follows it. */
std::vector<float> renderSynced (OscillatorCore& master, OscillatorCore& slave, int numSamples)
{
    // Both partner pointers are set, but only the slave has syncEnabled, so only the slave
    // restarts on the other's wraps.
    slave.partner = &master;
    master.partner = &slave;
    slave.syncEnabled = true;
    std::vector<float> out ((size_t) numSamples);
    for (auto& s : out)
    {
        // Ticking the master first sets its wrapped flag and wrapFraction for this sample before
        // the slave reads them.
        master.tick();
        s = slave.tick();
    }
    return out;
}

// Returns the largest absolute difference between neighbouring samples with the later index in
// [from, to); the start is raised to 1 so x[i - 1] stays in range, and an empty range gives 0.
float largestStep (const std::vector<float>& x, size_t from, size_t to)
{
    float m = 0.0f;
    for (size_t i = std::max<size_t> (from, 1); i < to; ++i)
        m = std::max (m, std::abs (x[i] - x[i - 1]));
    return m;
}
} // namespace

TEST (OscillatorCore, PreparesRateAndFadeLength)
{
    OscillatorCore core;
    // These are the values before any prepare call.
    EXPECT_EQ (core.sampleRate, 44100.0);
    EXPECT_EQ (core.fadeLength, 1);
    EXPECT_EQ (core.pulseWidth, 0.5f);
    EXPECT_EQ (core.partner, nullptr);

    core.phase = 0.3f;
    core.fadeCounter = 7;
    core.prepare (96000.0);
    // 480 samples at 96000 Hz is 5 ms; the same test shows the length falling to 1 when the rate
    // is 0.
    EXPECT_EQ (core.fadeLength, 480);
    EXPECT_EQ (core.phase, 0.0f);
    EXPECT_EQ (core.fadeCounter, 0);
    EXPECT_FLOAT_EQ (core.inverseRate, 1.0f / 96000.0f);

    core.prepare (0.0);
    EXPECT_EQ (core.inverseRate, 0.0f);
    EXPECT_EQ (core.fadeLength, 1);
    EXPECT_EQ (core.tick(), 1.0f);   // no rate: the phase stands still at the cosine's top
}

TEST (OscillatorCore, PlaysItsFrequencyAtDoubledRates)
{
    struct Case { int wave; float frequency; float dcw; float pulseWidth; };
    const Case cases[] = {
        { waveSaw, 440.0f, 0.0f, 0.5f },
        { waveSaw, 261.63f, 1.0f, 0.5f },
        { waveHalfSine, 55.0f, 0.7f, 0.5f },
        { wavePwm, 1000.0f, 0.0f, 0.3f },
        { waveSaw, -440.0f, 0.0f, 0.5f },   // played backwards, same pitch
    };

    // Each render lasts one second (rate samples); the tolerance is relative, so 440 Hz must
    // measure within 0.088 Hz.
    for (double rate : { 88200.0, 96000.0, 192000.0 })
        for (const auto& c : cases)
        {
            auto core = makeCore (rate, c.wave, c.frequency, c.dcw);
            core.pulseWidth = c.pulseWidth;
            const auto out = render (core, (int) rate);
            EXPECT_NEAR (measure::frequency (out.data(), (int) out.size(), rate), std::abs (c.frequency),
                         std::abs (c.frequency) * 2.0e-4)
                << "rate " << rate << " wave " << c.wave << " frequency " << c.frequency;
        }
}

TEST (OscillatorCore, DcwIsCappedAtHighPitch)
{
    // At 1600 Hz with full depth the effective DCW is held at zero, and the test pins 800 Hz to
    // 0.5.
    auto core = makeCore (innerRate, waveSaw, 1600.0f, 1.0f);
    for (int i = 0; i < 200; ++i)
    {
        const float p = core.phase;
        const float v = core.tick();
        ASSERT_NEAR (core.effectiveDcw, 0.0f, 1.0e-6f);
        // With no distortion the sample is the plain cosine of the phase read before the tick,
        // which shows tick uses the current phase and then advances it.
        ASSERT_NEAR (v, std::cos (6.2831855f * p), 1.0e-5f);
    }

    core.frequency = 800.0f;
    core.tick();
    EXPECT_NEAR (core.effectiveDcw, 0.5f, 1.0e-4f);

    core.frequency = -1600.0f;   // the cap acts on negative frequencies too
    core.tick();
    EXPECT_NEAR (core.effectiveDcw, 0.0f, 1.0e-6f);
}

TEST (OscillatorCore, FullMorphPlaysTheNextWaveAtItsGain)
{
    for (int wave = 0; wave < numPdWaves; ++wave)
    {
        auto core = makeCore (innerRate, wave, 150.0f, 0.7f);
        core.morph = 1.0f;
        // The wave after the last one is wave 0, so the modulo wraps the index.
        const int next = (wave + 1) % numPdWaves;
        for (int i = 0; i < 2000; ++i)
        {
            const float p = core.phase;
            const float v = core.tick();
            if (wave == wavePwm)
            {
                // Wave 8 never morphs; away from its edges it is the plain square at its own gain.
                const bool nearEdge = std::abs (p - 0.5f) < 0.01f || p < 0.01f || p > 0.99f;
                if (! nearEdge)
                {
                    ASSERT_NEAR (v, pdWaveform (wavePwm, p, 0.0f, 16.0f) * waveRmsGains()[wavePwm], 1.0e-5f);
                }
                continue;
            }
            // effectiveDcw is read after the tick, so it is the value that tick itself used.
            ASSERT_NEAR (v, pdWaveform (next, p, core.effectiveDcw, 16.0f) * waveRmsGains()[next], 1.0e-5f)
                << "wave " << wave << " sample " << i;
        }
    }
}

TEST (OscillatorCore, SyncRestartLandsBetweenSamples)
{
    OscillatorCore master = makeCore (innerRate, waveSaw, 100.0f);
    OscillatorCore slave = makeCore (innerRate, waveSaw, 1000.0f);
    slave.partner = &master;
    slave.syncEnabled = true;
    slave.phase = 0.6f;

    master.wrapped = true;
    master.wrapFraction = 0.25f;   // the wrap came a quarter into the last period
    // The slave restarts at phase 0 and is owed the 0.75 of a step left after the wrap, then
    // advances a full step: with increment 1000/96000 ≈ 0.0104167 the phase is 0.0078125 +
    // 0.0104167 ≈ 0.0182292.
    slave.tick();

    const float increment = 1000.0f / (float) innerRate;
    EXPECT_NEAR (slave.phase, 0.75f * increment + increment, 1.0e-6f);
}

TEST (OscillatorCore, SyncFollowsTheMasterPitch)
{
    OscillatorCore master = makeCore (innerRate, waveSaw, 220.0f);
    OscillatorCore slave = makeCore (innerRate, waveSaw, 521.0f);
    const int n = (int) innerRate / 2;

    auto free = makeCore (innerRate, waveSaw, 521.0f);
    const auto unsynced = render (free, n);
    // Synced to 220 Hz the slave's output repeats every master period, so its energy moves to 220
    // Hz multiples such as 440 and 660 Hz, while 521 Hz must fall below -50 dB.
    const auto synced = renderSynced (master, slave, n);

    EXPECT_GT (measure::dbAtFrequency (unsynced.data(), n, innerRate, 521.0), -10.0);
    EXPECT_LT (measure::dbAtFrequency (synced.data(), n, innerRate, 521.0), -50.0);
    EXPECT_GT (measure::dbAtFrequency (synced.data(), n, innerRate, 440.0), -20.0);
    EXPECT_GT (measure::dbAtFrequency (synced.data(), n, innerRate, 660.0), -20.0);
}

TEST (OscillatorCore, SyncedWaveStaysWithinItsNormalPeak)
{
    // Every wave, smooth and fully distorted, both tick orders, several ratios: the
    // step correction after each restart must never push past the wave's own peak.
    const int n = (int) innerRate / 2;
    for (int wave = 0; wave < numPdWaves; ++wave)
        for (float dcw : { 0.0f, 1.0f })
            for (float ratio : { 1.37f, 2.71f, 5.13f })
                for (bool masterFirst : { true, false })
                {
                    auto free = makeCore (innerRate, wave, 110.0f * ratio, dcw);
                    free.pulseWidth = 0.3f;
                    // The free-running core at the same wave, ratio and depth sets the peak the
                    // synced output must not exceed, with 1% and 0.001 of slack.
                    const float normalPeak = measure::peak (render (free, n).data(), n);

                    auto master = makeCore (innerRate, waveSaw, 110.0f);
                    auto slave = makeCore (innerRate, wave, 110.0f * ratio, dcw);
                    slave.pulseWidth = 0.3f;
                    // In the other order the slave ticks before the master and so reads the wrap
                    // the master made on the previous sample.
                    const auto out = masterFirst ? renderSynced (master, slave, n) : [&] {
                        slave.partner = &master;
                        slave.syncEnabled = true;
                        std::vector<float> o ((size_t) n);
                        for (auto& s : o)
                        {
                            s = slave.tick();
                            master.tick();
                        }
                        return o;
                    }();

                    EXPECT_LE (measure::peak (out.data(), n), normalPeak * 1.01f + 1.0e-3f)
                        << "wave " << wave << " dcw " << dcw << " ratio " << ratio << " master first " << masterFirst;
                }
}

TEST (OscillatorCore, PulseHasNoOffsetAtAnyWidth)
{
    for (float width : { 0.05f, 0.25f, 0.5f, 0.75f, 0.95f })
    {
        auto core = makeCore (innerRate, wavePwm, 1000.0f);   // exactly 96 samples per cycle
        core.pulseWidth = width;
        const auto out = render (core, 96 * 500);

        double sum = 0.0;
        for (float v : out)
            sum += v;
        // 500 whole cycles of 96 samples, so a mean within 0.002 of zero means the pulse carries
        // no offset at that width.
        EXPECT_NEAR (sum / (double) out.size(), 0.0, 0.002) << "width " << width;
        // The allowed peak grows with the width's distance from 0.5: width 0.05 allows 1.9 times
        // the wave gain, width 0.5 just the gain.
        EXPECT_LE (measure::peak (out.data(), (int) out.size()), core.waveGain * (1.0f + std::abs (1.0f - 2.0f * width)) + 1.0e-5f);
    }
}

TEST (OscillatorCore, PulseEdgesAreBandLimited)
{
    // 3100 Hz: its 25th harmonic (77.5 kHz) folds to 18.5 kHz, between true harmonics.
    const int n = (int) innerRate;
    // 96000 - 77500 = 18500 Hz, the frequency where the folded 25th harmonic lands.
    const double alias = innerRate - 25.0 * 3100.0;
    auto core = makeCore (innerRate, wavePwm, 3100.0f);
    const auto out = render (core, n);

    std::vector<float> naive ((size_t) n);
    // The naive reference evaluates pdWaveform at a phase stepped by hand, with no band-limiting
    // at the edges.
    float p = 0.0f;
    for (auto& s : naive)
    {
        s = pdWaveform (wavePwm, p, 0.0f, 16.0f) * core.waveGain;
        p = wrapPhase (p + 3100.0f / (float) innerRate);
    }

    const double fundamental = measure::dbAtFrequency (out.data(), n, innerRate, 3100.0);
    // Band-limiting may cost the fundamental at most 0.5 dB but must cut the alias by at least 12
    // dB compared with the naive pulse.
    EXPECT_NEAR (fundamental, measure::dbAtFrequency (naive.data(), n, innerRate, 3100.0), 0.5);
    EXPECT_LT (measure::dbAtFrequency (out.data(), n, innerRate, alias),
               measure::dbAtFrequency (naive.data(), n, innerRate, alias) - 12.0);
}

TEST (OscillatorCore, NegativeFrequencyStaysBoundedForEveryWave)
{
    const int n = (int) innerRate;
    for (int wave = 0; wave < numPdWaves; ++wave)
        for (float frequency : { -30.0f, -300.0f, -5000.0f })
        {
            auto core = makeCore (innerRate, wave, frequency, 1.0f);
            core.morph = 0.3f;
            for (int i = 0; i < n; ++i)
            {
                // A reset halfway through starts a fade, so fadePhase is checked while running
                // backwards as well.
                if (i == n / 2)
                    core.resetPhase (0.25f);
                const float v = core.tick();
                ASSERT_TRUE (std::isfinite (v));
                ASSERT_LE (std::abs (v), 1.8f) << "wave " << wave << " frequency " << frequency << " sample " << i;
                ASSERT_GE (core.phase, 0.0f);
                ASSERT_LT (core.phase, 1.0f);
                ASSERT_GE (core.fadePhase, 0.0f);
                ASSERT_LT (core.fadePhase, 1.0f);
            }
        }
}

TEST (OscillatorCore, BackwardWrapSyncsThePartner)
{
    auto master = makeCore (innerRate, waveSaw, -220.0f);
    auto slave = makeCore (innerRate, waveSaw, 521.0f);
    const int n = (int) innerRate / 2;
    // A master at -220 Hz wraps from 0 back to the top of its range; those wraps must still
    // restart the slave, leaving 440 Hz and removing 521 Hz.
    const auto synced = renderSynced (master, slave, n);
    EXPECT_LT (measure::dbAtFrequency (synced.data(), n, innerRate, 521.0), -50.0);
    EXPECT_GT (measure::dbAtFrequency (synced.data(), n, innerRate, 440.0), -20.0);
}

TEST (OscillatorCore, PhaseResetFadesWithoutAClick)
{
    struct Case { int wave; float dcw; float morph; };
    const Case cases[] = { { waveSaw, 0.0f, 0.0f }, { wavePulse, 0.5f, 0.5f }, { waveResSaw, 0.6f, 0.0f }, { waveResTriangle, 1.0f, 0.4f } };

    for (const auto& c : cases)
    {
        auto core = makeCore (innerRate, c.wave, 440.0f, c.dcw);
        core.morph = c.morph;
        const auto steady = render (core, 2000);
        const float normalStep = largestStep (steady, 0, steady.size());

        float last = steady.back();
        // Ticks until the phase is within 0.01 of 0.5, keeping the sample just before the reset in
        // last so the jump across the reset is measured.
        while (std::abs (core.phase - 0.5f) > 0.01f)   // restart from mid-cycle: the largest jump
            last = core.tick();

        // A copy taken before the reset shows what the core would have played without it.
        auto untouched = core;
        core.resetPhase (0.0f);
        EXPECT_EQ (core.fadeCounter, core.fadeLength);
        std::vector<float> out { last, core.tick() };
        EXPECT_EQ (out.back(), untouched.tick());   // the first sample still plays the old waveform
        for (int i = 0; i < core.fadeLength + 100; ++i)
            out.push_back (core.tick());

        EXPECT_EQ (core.fadeCounter, 0);
        // Starting at 1 includes the step from the last sample before the reset to the first after
        // it; every step through the fade must stay within 1.5 times the steady wave's largest
        // step.
        EXPECT_LE (largestStep (out, 1, out.size()), normalStep * 1.5f) << "wave " << c.wave;
    }
}

TEST (OscillatorCore, TwinFollowsExactlyAsItsOwnTickWould)
{
    // The engine lets the right channel of an oscillator follow the left while both run alike:
    // it takes the left one's samples and then its state. A follower must stand where a ticking
    // core would, and sound as it would, through a phase reset.
    auto left = makeCore (innerRate, waveResSaw, 173.0f, 0.8f);
    left.morph = 0.4f;
    // The follower never ticks; it only copies state from left after left's tick, and ticking is
    // the reference that runs on its own.
    auto follower = left, ticking = left;
    ASSERT_TRUE (follower.isTwinOf (left));

    for (int i = 0; i < 4000; ++i)
    {
        if (i == 2500)
            for (auto* c : { &left, &follower, &ticking })
                c->resetPhase (0.3f);

        ASSERT_TRUE (follower.isTwinOf (left)) << i;
        const float sample = left.tick();
        ASSERT_EQ (sample, ticking.tick()) << i;
        // After each copy the follower's phase, wrap flag and fade count must equal what a real
        // tick would have left.
        follower.followTwinState (left);
        ASSERT_EQ (follower.phase, ticking.phase) << i;
        ASSERT_EQ (follower.wrapped, ticking.wrapped) << i;
        ASSERT_EQ (follower.fadeCounter, ticking.fadeCounter) << i;
    }
    EXPECT_EQ (follower.tick(), ticking.tick());

    // Any difference of state or setting, or sync (the partners differ), ends the twinning.
    auto detuned = left;
    detuned.frequency += 0.01f;
    auto synced = left;
    synced.syncEnabled = true;
    auto shifted = left;
    shifted.phase = wrapPhase (shifted.phase + 0.001f);
    // Each change is checked in both directions, so isTwinOf must fail whichever core it is called
    // on.
    for (const auto* other : { &detuned, &synced, &shifted })
    {
        EXPECT_FALSE (other->isTwinOf (left));
        EXPECT_FALSE (left.isTwinOf (*other));
    }
}

TEST (OscillatorCore, RenderedBlocksMatchTickingToTheBit)
{
    // renderSteps must give, sample for sample and in its state, what tick() gives step by
    // step: a moving envelope and pitch, sync, the pulse-width edges, morph, a restart's fade,
    // playing backwards, and block lengths that are not a multiple of the vector width.
    // "release": no decay (the attack goes straight to the sustain) and the note released
    // between the blocks, so the envelope leaves its sustain from where it stood.
    struct Case { const char* name; int wave; float morph; bool sync; bool reset; float hz; float hzPerSample; int steps; bool release = false; };
    const Case cases[] = {
        { "plain", waveResSaw, 0.6f, false, false, 140.0f, 0.5f, 402 },
        { "synced", waveResPulse, 0.6f, true, false, 700.0f, -0.3f, 402 },
        { "pulse width", wavePwm, 0.0f, false, false, 333.0f, 1.0f, 202 },
        { "synced pulse width", wavePwm, 0.3f, true, false, 900.0f, 0.0f, 302 },
        { "reset fade", waveSquare, 0.2f, false, true, 250.0f, 0.0f, 1202 },
        { "backwards", waveHalfSine, 0.0f, false, false, -410.0f, -2.0f, 37 },
        { "high pitch", waveSaw, 0.5f, false, false, 2500.0f, 3.0f, 19 },
        { "release", waveSinePulse, 0.3f, false, false, 180.0f, 0.0f, 1202, true },
    };

    for (const auto& c : cases)
        for (bool sound : { true, false })
        for (bool keepWraps : { true, false })
        {
            SCOPED_TRACE (std::string (c.name) + (sound ? "" : " (silent)") + (keepWraps ? " (keeping wraps)" : ""));
            // Each host value serves two steps (i = s >> 1): 402 steps need 201 host values, and
            // 37 steps need 19.
            const int hostSamples = (c.steps + 1) / 2;
            std::vector<float> hz ((size_t) hostSamples), depth ((size_t) hostSamples), width ((size_t) hostSamples),
                morph ((size_t) hostSamples, c.morph);
            for (int i = 0; i < hostSamples; ++i)
            {
                hz[(size_t) i] = c.hz + c.hzPerSample * (float) i;
                depth[(size_t) i] = 0.5f + 0.5f * (float) std::sin (0.05 * i);
                width[(size_t) i] = c.wave == wavePwm ? 0.3f + 0.002f * (float) i : 0.4f;
            }

            auto base = makeCore (innerRate, c.wave, hz[0], depth[0]);
            base.morph = c.morph;
            base.dcwEnvelope.setParameters (c.release ? juce::ADSR::Parameters { 0.001f, 0.0f, 0.4f, 0.003f }
                                                      : juce::ADSR::Parameters { 0.001f, 0.002f, 0.4f, 0.0f });
            base.dcwEnvelope.noteOn();
            auto ticking = base, blocky = base;

            OscillatorCore master = makeCore (innerRate, waveSaw, 2311.0f), masterCopy = master;   // a wrap every 41.5 steps
            ticking.partner = &master;
            ticking.syncEnabled = blocky.syncEnabled = c.sync;

            // What the ticking core plays, and the master's wraps as it sees them at each step.
            const int firstBlock = 2 * (hostSamples / 3);
            std::vector<float> expected ((size_t) c.steps), partnerWraps ((size_t) c.steps), expectedWraps ((size_t) c.steps);
            for (int s = 0; s < c.steps; ++s)
            {
                if (c.reset && s == firstBlock)
                    ticking.resetPhase (0.3f);
                if (c.release && s == firstBlock)
                    ticking.dcwEnvelope.noteOff();
                masterCopy.tick();
                // master is refreshed from masterCopy each step, so ticking reads the wrap just
                // made while partnerWraps records the same wrap for the block render, as its
                // fraction or -1 for no wrap.
                master = masterCopy;
                partnerWraps[(size_t) s] = master.wrapped ? master.wrapFraction : -1.0f;
                const int i = s >> 1;
                ticking.frequency = hz[(size_t) i];
                ticking.dcwDepth = depth[(size_t) i];
                ticking.pulseWidth = width[(size_t) i];
                ticking.morph = morph[(size_t) i];
                expected[(size_t) s] = ticking.tick();
                expectedWraps[(size_t) s] = ticking.wrapped ? ticking.wrapFraction : -1.0f;
            }

            // The same in two blocks, the second starting where the first left off.
            std::vector<std::vector<float>> buffers (10, std::vector<float> ((size_t) c.steps));
            std::vector<int> syncSteps ((size_t) c.steps);
            OscillatorScratch scratch;
            float** slots[] = { &scratch.phase, &scratch.dcw, &scratch.edge, &scratch.pulseWidth, &scratch.morph,
                                &scratch.target, &scratch.fadeOld, &scratch.fadeGain, &scratch.syncTerm };
            // Each scratch pointer gets its own buffer of c.steps floats, enough for either block.
            for (size_t b = 0; b < std::size (slots); ++b)
                *slots[b] = buffers[b].data();
            scratch.syncStep = syncSteps.data();

            std::vector<float> got ((size_t) c.steps), gotWraps ((size_t) c.steps);
            for (int from : { 0, firstBlock })
            {
                const int to = from == 0 ? firstBlock : c.steps;
                // from is even, so from / 2 is the host index the block starts on and the lane
                // pointers line up with the ticking loop's i.
                const int i = from / 2;
                // The reset and note-off come at the block boundary, matching the step where the
                // ticking loop applies them.
                if (c.reset && from == firstBlock)
                    blocky.resetPhase (0.3f);
                if (c.release && from == firstBlock)
                    blocky.dcwEnvelope.noteOff();
                OscillatorLanes lanes;
                lanes.frequency = hz.data() + i;
                lanes.dcwDepth = depth.data() + i;
                lanes.pulseWidth = width.data() + i;
                lanes.morph = morph.data() + i;
                lanes.shapeMoves = c.wave == wavePwm;   // the others hold their width and morph still
                // Null wrap and sound outputs cover the silent and no-wrap paths; each must still
                // leave the same state, checked after the loop.
                blocky.renderSteps (lanes, to - from, c.sync ? partnerWraps.data() + from : nullptr,
                                    keepWraps ? gotWraps.data() + from : nullptr,
                                    sound ? got.data() + from : nullptr, scratch);
            }

            for (int s = 0; s < c.steps; ++s)
            {
                if (sound)
                {
                    ASSERT_EQ (got[(size_t) s], expected[(size_t) s]) << "step " << s;
                }
                if (keepWraps)
                {
                    ASSERT_EQ (gotWraps[(size_t) s], expectedWraps[(size_t) s]) << "step " << s;
                }
            }
            // blocky carried its state across both calls, so after the second block every state
            // field must match the ticking core exactly.
            EXPECT_EQ (blocky.phase, ticking.phase);
            EXPECT_EQ (blocky.wrapped, ticking.wrapped);
            EXPECT_EQ (blocky.wrapFraction, ticking.wrapFraction);
            EXPECT_EQ (blocky.effectiveDcw, ticking.effectiveDcw);
            EXPECT_EQ (blocky.increment, ticking.increment);
            EXPECT_EQ (blocky.fadeCounter, ticking.fadeCounter);
            EXPECT_EQ (blocky.fadePhase, ticking.fadePhase);
        }
}
