/*
 * Tests the oversampled stereo signal chain, using a one-pole low-pass as the filter stage so
 * expected outputs can be worked out by hand. The render helper drives the chain as a host would:
 * one setHostSampleSettings call per host sample, then two process steps at twice the host rate.
 * The mix and sub inputs are functions of the oversampled step index. Tests cover pass-through
 * defaults, drive gain and makeup, dry/wet mix, the feedback loop gain and its bound, recovery
 * from non-finite values, cross-fades when the drive position or sub routing changes, and realtime
 * use without allocation or locks.
 */
#include "core/dsp/SignalChain.h"
#include "core/dsp/NoiseSource.h"
#include "support/AudioMeasure.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace orvanth::dsp;

namespace
{
constexpr double hostRate = 48000.0;
// The chain runs two process steps per host sample, so every index given to the signal functions
// counts steps at 96 kHz.
constexpr double chainRate = 2.0 * hostRate;
constexpr double twoPi = 6.283185307179586;

/** A stateful filter stage standing in for the voice filter: a one-pole low-pass. */
struct TestLowPass
{
    // The update state += (x - state) * 1 leaves state equal to x on every step, which the
    // exact-value tests below rely on.
    float coefficient = 1.0f; // 1 passes the input through
    float state = 0.0f;
    // Counts reset calls so a test can check that one prepare reaches each filter exactly once.
    int prepares = 0;

    void reset (double, int) { ++prepares; state = 0.0f; }
    // Unlike reset, this clears the state without counting a prepare.
    void clearState() { state = 0.0f; }
    float process (float x) { state += (x - state) * coefficient; return state; }
};

using Chain = SignalChain<TestLowPass>;

// One-pole coefficient 1 - exp(-2*pi*f/fs) at the oversampled rate; for 3000 Hz that is 1 -
// exp(-0.196), about 0.178.
float lowPassCoefficient (double hz) { return (float) (1.0 - std::exp (-twoPi * hz / chainRate)); }

void setLowPass (Chain& chain, double hz)
{
    // Applies the same coefficient to every filter forEachFilter visits, whatever the channel.
    chain.forEachFilter ([hz] (TestLowPass& f, int) { f.coefficient = lowPassCoefficient (hz); });
}

// Decibels to linear amplitude: 12 dB gives about 3.98 and 24 dB about 15.85.
double gainOf (double db) { return std::pow (10.0, db / 20.0); }

/** Renders the chain for some host samples; mix and sub are functions of the oversampled index. */
struct Render
{
    // One entry per oversampled step, so each vector is twice hostSamples long.
    std::vector<float> left, right;
    // Counts the steps on which process returned nonzero, the value the chain uses to report that
    // a channel was recovered.
    int recoveries = 0;
};

template <typename ChainType, typename MixFn, typename SubFn>
Render render (ChainType& chain, const ChainSettings& s, int hostSamples, MixFn mix, SubFn sub, int startIndex = 0)
{
    Render r;
    for (int i = 0; i < hostSamples; ++i)
    {
        // Settings are pushed once per host sample, before both of its steps.
        chain.setHostSampleSettings (s);
        for (int k = 0; k < 2; ++k)
        {
            // startIndex lets a later render carry the input on from where an earlier one stopped;
            // after 960 host samples the next step index is 1920.
            const int n = startIndex + 2 * i + k;
            float l = 0.0f, rr = 0.0f;
            // Left and right get the same mix and sub values, so any difference between the
            // channels comes from the chain itself.
            if (chain.process (mix (n), mix (n), sub (n), sub (n), l, rr) != 0)
                ++r.recoveries;
            r.left.push_back (l);
            r.right.push_back (rr);
        }
    }
    return r;
}

auto sine (double hz, float amplitude)
{
    // Phase is measured against the oversampled rate, so n is a step index; a 1000 Hz tone repeats
    // every 96 steps.
    return [hz, amplitude] (int n) { return amplitude * (float) std::sin (twoPi * hz * n / chainRate); };
}

auto silence() { return [] (int) { return 0.0f; }; }

Chain& preparedChain (Chain& chain)
{
    chain.prepare (hostRate);
    return chain;
}

// Largest jump between neighbouring samples in [from, to), used as a measure of clicks.
double largestStep (const std::vector<float>& v, size_t from, size_t to)
{
    double m = 0.0;
    // Starting at index 1 or later keeps v[i - 1] in range, and the end is clamped to the vector
    // size.
    for (size_t i = std::max<size_t> (from, 1); i < std::min (to, v.size()); ++i)
        m = std::max (m, (double) std::abs (v[i] - v[i - 1]));
    return m;
}
} // namespace

TEST (SignalChain, DefaultsPassMixAndSubThrough)
{
    Chain chain;
    preparedChain (chain);
    const auto r = render (chain, {}, 64, sine (440.0, 0.5f), sine (110.0, 0.25f));
    // Each oversampled step n must carry mix(n) + sub(n) unchanged, to within float rounding.
    for (size_t n = 0; n < r.left.size(); ++n)
        EXPECT_NEAR (r.left[n], sine (440.0, 0.5f) ((int) n) + sine (110.0, 0.25f) ((int) n), 1.0e-6);
    EXPECT_EQ (r.left, r.right);
    EXPECT_EQ (chain.firstPair().filterLeft.prepares, 1);
}

TEST (SignalChain, VelocityScalesDriveAmount)
{
    struct Case { float velocity, amount, scale; };
    for (const Case c : { Case { 1.0f, 1.0f, 1.0f }, Case { 0.5f, 1.0f, 0.5f }, Case { 0.5f, 0.0f, 1.0f },
                          Case { 0.0f, 0.5f, 0.5f }, Case { 0.25f, 2.0f, 0.25f } })
    {
        // The cases give a scale of 1 when amount is 0 and a scale equal to velocity at amount 1;
        // velocity 0.25 still gives 0.25 at amount 2.
        EXPECT_FLOAT_EQ (driveVelocityScale (c.velocity, c.amount), c.scale);

        Chain chain;
        preparedChain (chain);
        ChainSettings s;
        s.driveDb = 12.0f;
        s.driveVelocityScale = driveVelocityScale (c.velocity, c.amount);
        s.driveModulationDb = 3.0f;
        chain.setHostSampleSettings (s);
        // Drive dB is multiplied by the scale, modulation is added, and the sum is held to 0..24
        // dB; at scale 0.5 that is 12 * 0.5 + 3 = 9 dB, a gain of about 2.82.
        const double expected = gainOf (std::clamp (12.0 * c.scale + 3.0, 0.0, 24.0));
        EXPECT_NEAR (chain.firstPair().driveLeft.getGain(), expected, 1.0e-4 * expected);
        // Both channels must share one gain.
        EXPECT_EQ (chain.firstPair().driveRight.getGain(), chain.firstPair().driveLeft.getGain());
    }
}

TEST (SignalChain, AutoMakeupAddsBackAShareOfTheDrive)
{
    struct Case { int mode; double share; };
    for (const Case c : { Case { DriveUnit::soft, 0.5 }, Case { DriveUnit::diode, 0.55 }, Case { DriveUnit::fold, 0.4 } })
    {
        SCOPED_TRACE (c.mode);
        // level[0] is measured without automatic makeup and level[1] with it.
        double level[2] {};
        for (int automatic = 0; automatic < 2; ++automatic)
        {
            Chain chain;
            preparedChain (chain);
            chain.setDriveMode (c.mode, false);
            ChainSettings s;
            s.driveDb = 12.0f;
            s.autoMakeup = automatic != 0;
            s.subSend = 0.0f;
            const auto r = render (chain, s, 4800, sine (200.0, 0.01f), silence());
            level[automatic] = measure::rms (r.left.data(), (int) r.left.size());
        }
        // Only autoMakeup differs between the two renders, so their level ratio is the makeup
        // alone: at 12 dB of drive that is 6 dB for soft, 6.6 dB for diode and 4.8 dB for fold.
        EXPECT_NEAR (measure::toDb (level[1] / level[0]), 12.0 * c.share, 0.01);
    }

    // With no drive the makeup is just the makeup gain, auto or not.
    Chain chain;
    preparedChain (chain);
    ChainSettings s;
    s.autoMakeup = true;
    s.makeupGain = 2.0f;
    const auto r = render (chain, s, 16, sine (300.0, 0.3f), silence());
    for (size_t n = 0; n < r.left.size(); ++n)
        EXPECT_NEAR (r.left[n], 2.0f * sine (300.0, 0.3f) ((int) n), 1.0e-6);
}

TEST (SignalChain, MixBlendsDryWithMadeUpWet)
{
    for (float mix : { 0.0f, 0.5f, 1.0f })
    {
        Chain chain;
        preparedChain (chain);
        chain.setDriveMode (DriveUnit::soft, false);
        ChainSettings s;
        s.driveDb = 18.0f;
        s.makeupGain = 4.0f;
        s.driveMix = mix;

        // A separate DriveUnit at the same gain predicts the wet path; it is fed the same samples
        // in the same order, so any state it keeps follows the chain's.
        DriveUnit reference;
        reference.setGain ((float) gainOf (18.0));

        const auto input = sine (500.0, 0.8f);
        const auto r = render (chain, s, 64, input, silence());
        for (size_t n = 0; n < r.left.size(); ++n)
        {
            const float x = input ((int) n);
            // driveMix blends dry and wet linearly, and makeup 4 applies to the wet side only; at
            // mix 0.5 each side contributes half.
            EXPECT_NEAR (r.left[n], (1.0f - mix) * x + mix * 4.0f * reference.process (x), 1.0e-5) << mix;
        }
    }
}

TEST (SignalChain, FeedbackLoopGainIsAFixedShareInBothPositions)
{
    for (float position : { 0.0f, 1.0f })
    {
        Chain chain;
        preparedChain (chain);
        ChainSettings s;
        s.feedbackAmount = 1.0f;
        s.feedbackToneHz = 12000.0f;
        s.feedbackPosition = position;
        const auto r = render (chain, s, 2000, [] (int) { return 0.1f; }, silence());
        // A constant 0.1 settles where y = 0.1 + 0.35 y, that is 0.1 / 0.65 or about 0.1538, so
        // full feedback returns 35% of the output for a steady input in either position; 2000 host
        // samples (4000 steps) give it time to settle.
        EXPECT_NEAR (r.left.back(), 0.1 / (1.0 - 0.35), 1.0e-4) << position;
    }
}

TEST (SignalChain, RunawaySettingsStayBoundedAndPrepareClearsTheLoop)
{
    // No drive (or diode), +24 dB makeup and full feedback before the drive: the loop gain
    // is far above one, so only the bound on the fed-back signal keeps it finite.
    for (int mode : { DriveUnit::soft, DriveUnit::diode })
    {
        Chain chain;
        preparedChain (chain);
        chain.setDriveMode (mode, false);
        ChainSettings s;
        s.driveDb = mode == DriveUnit::diode ? 12.0f : 0.0f;
        // +24 dB is a gain of about 15.85.
        s.makeupGain = (float) gainOf (24.0);
        s.feedbackAmount = 1.0f;
        s.feedbackToneHz = 12000.0f;
        const auto r = render (chain, s, 48000, sine (110.0, 0.5f), sine (55.0, 0.5f));
        EXPECT_EQ (r.recoveries, 0);
        // 200 is a loose ceiling: the check is only that the output stays bounded.
        EXPECT_LT (measure::peak (r.left.data(), (int) r.left.size()), 200.0f);
        EXPECT_LE (std::abs (chain.getFeedback (0)), Chain::feedbackLimit);
        // The stored feedback sample is inside the limit but non-zero, so the loop was still
        // active when checked.
        EXPECT_NE (chain.getFeedback (0), 0.0f);

        // A new prepare must zero the feedback memory of both channels, or rendering after it
        // would start from the old loop signal.
        chain.prepare (hostRate);
        EXPECT_EQ (chain.getFeedback (0), 0.0f);
        EXPECT_EQ (chain.getFeedback (1), 0.0f);
    }
}

TEST (SignalChain, StabilitySweepStaysFiniteAndBounded)
{
    // 3 modes x 4 drives x 2 makeups x 2 feedback positions x 2 orders x 2 makeup settings gives
    // 192 runs of 9600 steps, all at full feedback with full-scale input.
    for (int mode : { DriveUnit::soft, DriveUnit::diode, DriveUnit::fold })
        for (float driveDb : { 0.0f, 6.0f, 12.0f, 24.0f })
            for (float makeupDb : { -12.0f, 24.0f })
                for (float feedbackPosition : { 0.0f, 1.0f })
                    for (int order : { 0, 1 })
                        for (bool automatic : { false, true })
                        {
                            SCOPED_TRACE (testing::Message() << "mode " << mode << " drive " << driveDb << " makeup "
                                                             << makeupDb << " fb " << feedbackPosition << " order " << order
                                                             << " auto " << automatic);
                            Chain chain;
                            preparedChain (chain);
                            // A 3000 Hz low-pass (coefficient about 0.178) puts real filter state
                            // inside the loop.
                            setLowPass (chain, 3000.0);
                            chain.setDriveMode (mode, false);
                            chain.setDrivePosition (order, false);
                            ChainSettings s;
                            s.driveDb = driveDb;
                            s.makeupGain = (float) gainOf (makeupDb);
                            s.autoMakeup = automatic;
                            s.feedbackAmount = 1.0f;
                            s.feedbackToneHz = 12000.0f;
                            s.feedbackPosition = feedbackPosition;
                            // Full-scale 97 Hz mix with a full-scale sub an octave below.
                            const auto r = render (chain, s, 4800, sine (97.0, 1.0f), sine (48.5, 1.0f));
                            const float p = measure::peak (r.left.data(), (int) r.left.size());
                            EXPECT_EQ (r.recoveries, 0);
                            EXPECT_TRUE (std::isfinite (p));
                            EXPECT_LT (p, 1000.0f);
                        }
}

TEST (SignalChain, StabilitySweepWithEveryFilterModelAtFullResonance)
{
    for (int model = 0; model < FilterUnit::numModels; ++model)
        for (int mode : { DriveUnit::soft, DriveUnit::diode, DriveUnit::fold })
            for (float driveDb : { 0.0f, 24.0f })
                for (float makeupDb : { -12.0f, 24.0f })
                    for (float feedbackPosition : { 0.0f, 1.0f })
                        for (int order : { 0, 1 })
                        {
                            SCOPED_TRACE (testing::Message() << "model " << model << " mode " << mode << " drive " << driveDb
                                                             << " makeup " << makeupDb << " fb " << feedbackPosition
                                                             << " order " << order);
                            VoiceSignalChain chain;
                            chain.prepare (hostRate);
                            chain.setDriveMode (mode, false);
                            chain.setDrivePosition (order, false);
                            chain.forEachFilter ([model] (FilterUnit& f, int channel) {
                                f.setModelWithoutFade (model);
                                // Opposite stereo offsets make the two channels differ, which is
                                // why both are checked below.
                                f.setStereoOffset (channel == 0 ? -1.0f : 1.0f);
                                f.setCutoff (800.0f);
                                f.setResonance (1.0f);
                            });
                            ChainSettings s;
                            s.driveDb = driveDb;
                            s.makeupGain = (float) gainOf (makeupDb);
                            s.autoMakeup = true;
                            s.feedbackAmount = 1.0f;
                            s.feedbackToneHz = 12000.0f;
                            s.feedbackPosition = feedbackPosition;
                            const auto r = render (chain, s, 4800, sine (97.0, 1.0f), sine (48.5, 1.0f));
                            EXPECT_EQ (r.recoveries, 0);
                            for (const auto* channel : { &r.left, &r.right })
                            {
                                const float p = measure::peak (channel->data(), (int) channel->size());
                                EXPECT_TRUE (std::isfinite (p));
                                EXPECT_LT (p, 1000.0f);
                            }
                        }
}

TEST (SignalChain, NonFiniteChannelRecoversAtOnce)
{
    // Both chains get the same settings and input; the reference never sees the bad value and
    // shows what the right channel should output.
    Chain chain, reference;
    for (auto* c : { &chain, &reference })
    {
        preparedChain (*c);
        setLowPass (*c, 2000.0);
    }
    ChainSettings s;
    s.driveDb = 6.0f;
    s.feedbackAmount = 0.5f;

    const auto input = sine (300.0, 0.5f);
    // 100 host samples use steps 0 to 199, so the next step is index 200.
    render (chain, s, 100, input, silence());
    render (reference, s, 100, input, silence());

    // A NaN arrives on the left: that step is silenced, the left is reset, the right untouched.
    chain.setHostSampleSettings (s);
    reference.setHostSampleSettings (s);
    float l = 0.0f, r = 0.0f, refL = 0.0f, refR = 0.0f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Only the left input is non-finite, and process names the recovered channel in its return
    // value.
    EXPECT_EQ (chain.process (nan, input (200), 0.0f, 0.0f, l, r), Chain::recoveredLeft);
    reference.process (input (200), input (200), 0.0f, 0.0f, refL, refR);
    // The bad step outputs silence on the left and clears that channel's feedback and filter
    // state, while the right matches the reference exactly.
    EXPECT_EQ (l, 0.0f);
    EXPECT_EQ (r, refR);
    EXPECT_EQ (chain.getFeedback (0), 0.0f);
    EXPECT_EQ (chain.firstPair().filterLeft.state, 0.0f);

    // A state that went bad inside the filter: the right channel recovers the same way.
    chain.process (input (201), input (201), 0.0f, 0.0f, l, r);
    // Corrupts the right filter from outside, so the next step meets a non-finite state rather
    // than a non-finite input.
    chain.firstPair().filterRight.state = std::numeric_limits<float>::infinity();
    chain.setHostSampleSettings (s);
    EXPECT_EQ (chain.process (input (202), input (202), 0.0f, 0.0f, l, r), Chain::recoveredRight);

    // Carries on from index 204; an RMS above 0.05 on both channels shows sound resumes after the
    // recoveries instead of staying silent.
    const auto after = render (chain, s, 64, input, silence(), 204);
    EXPECT_EQ (after.recoveries, 0);
    EXPECT_GT (measure::rms (after.left.data(), 128), 0.05);
    EXPECT_GT (measure::rms (after.right.data(), 128), 0.05);
}

TEST (SignalChain, DrivePositionChangeCrossFadesWithoutDipOrClick)
{
    Chain chain;
    preparedChain (chain);
    setLowPass (chain, 2500.0);
    ChainSettings s;
    s.driveDb = 18.0f;
    s.subSend = 0.0f;
    const auto input = sine (1000.0, 0.8f);
    // The fade length is used below as a count of oversampled steps.
    const int fade = chain.getFadeLength();

    // 960 host samples fill steps 0 to 1919, and the second half of them gives the settled level
    // before the switch.
    const auto before = render (chain, s, 960, input, silence());
    // During the fade the second pair renders the new order, and when the fade ends it is expected
    // to become the first pair.
    chain.setDrivePosition (Chain::drivePostFilter, true);
    auto* renderingNewOrder = &chain.secondPair();
    const auto during = render (chain, s, 960, input, silence(), 1920);

    EXPECT_FALSE (chain.isPositionFading());
    EXPECT_EQ (&chain.firstPair(), renderingNewOrder);

    std::vector<float> all (before.left);
    all.insert (all.end(), during.left.begin(), during.left.end());
    const size_t start = before.left.size();

    const double levelBefore = measure::rms (before.left.data() + 960, 960);
    // Measured from the fade length plus 192 steps (two cycles of the tone), so neither level
    // includes the transition.
    const double levelAfter = measure::rms (during.left.data() + fade + 192, 960);
    EXPECT_GT (std::abs (measure::toDb (levelAfter / levelBefore)), 0.5); // the orders sound different

    const int window = 96; // one cycle of the test tone
    // Half-overlapping one-cycle windows from the switch up to the fade length must each stay
    // within 5% of the quieter order, so the fade never dips below both.
    for (int w = 0; w + window <= fade + window; w += window / 2)
        EXPECT_GT (measure::rms (during.left.data() + w, window), 0.95 * std::min (levelBefore, levelAfter)) << w;

    const double steadyStep = largestStep (all, 960, start);
    // The largest jump through the fade and 64 steps past it must stay under 1.5 times the largest
    // jump in steady play on either side, so the switch adds no click.
    EXPECT_LT (largestStep (all, start, start + (size_t) fade + 64), 1.5 * std::max (steadyStep, largestStep (all, start + (size_t) fade + 64, all.size())));
}

TEST (SignalChain, PositionFadeFeedsBothPairsAndRestartsOnAChangeBack)
{
    Chain chain;
    preparedChain (chain);
    setLowPass (chain, 2500.0);
    ChainSettings s;
    s.driveDb = 12.0f;
    const auto input = sine (1000.0, 0.8f);
    render (chain, s, 480, input, silence());

    // Counts the filters the chain is running: one left/right pair when steady and both pairs
    // during a position fade.
    auto liveFilters = [&chain] { int n = 0; chain.forEachLiveFilter ([&n] (TestLowPass&, int) { ++n; }); return n; };
    EXPECT_EQ (liveFilters(), 2);

    chain.setDrivePosition (Chain::drivePostFilter, true);
    EXPECT_EQ (liveFilters(), 4);

    // Settings that change every sample reach both pairs while the fade runs.
    for (float db : { 3.0f, 9.5f, 20.0f })
    {
        s.driveDb = db;
        // One host sample at a time, so each dB value is in force when the gains are read.
        render (chain, s, 1, input, silence());
        for (auto* pair : { &chain.firstPair(), &chain.secondPair() })
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_NEAR (pair->drive (ch).getGain(), gainOf (db), 1.0e-4 * gainOf (db));
    }

    // Switching back during the fade restarts it from the order then in effect; the pair that
    // renders that order goes on rendering it (it becomes the outgoing pair), so no pair's
    // state meets the other order.
    render (chain, s, chain.getFadeLength() / 4, input, silence(), 966);
    // Still mid-fade, the second pair is the one rendering post-filter.
    auto* renderingPostFilter = &chain.secondPair();
    chain.setDrivePosition (Chain::drivePreFilter, true);
    EXPECT_EQ (&chain.firstPair(), renderingPostFilter);
    EXPECT_TRUE (chain.isPositionFading());

    // fadeLength host samples are 2 x fadeLength steps, which leaves room for the restarted fade
    // to end.
    const auto back = render (chain, s, chain.getFadeLength(), input, silence(), 2000);
    EXPECT_EQ (back.recoveries, 0);
    EXPECT_FALSE (chain.isPositionFading());
    EXPECT_EQ (chain.getDrivePosition(), Chain::drivePreFilter);
    EXPECT_NE (&chain.firstPair(), renderingPostFilter);
    EXPECT_EQ (liveFilters(), 2);

    // Afterwards the chain sounds exactly like one that was always in that order.
    Chain reference;
    // Left in its default order, which the test takes to be pre-filter, and rendered with the same
    // s, whose driveDb is still 20 from the loop above.
    preparedChain (reference);
    setLowPass (reference, 2500.0);
    // The back render began at index 2000 and ran 2 x fadeLength steps, so start continues the
    // input where it stopped.
    const int start = 2000 + 2 * chain.getFadeLength();
    const auto expected = render (reference, s, 1000, input, silence(), start);
    const auto settled = render (chain, s, 1000, input, silence(), start);
    // The first 1000 of the 2000 steps are skipped so that the state the chain built from a
    // different history can settle onto the reference's.
    for (size_t n = 1000; n < settled.left.size(); ++n)
        ASSERT_NEAR (settled.left[n], expected.left[n], 1.0e-4) << n;
}

TEST (SignalChain, SubRoutingChangeCrossFadesWithoutDip)
{
    // The chain doubles what it is sent, so the sub is twice as loud through the chain as after it.
    struct Case { int from, to; double startGain, endGain; };
    for (const Case c : { Case { Chain::subPreDrive, Chain::subPostFilter, 2.0, 1.0 },
                          Case { Chain::subPostFilter, Chain::subPreDrive, 1.0, 2.0 } })
    {
        Chain chain;
        preparedChain (chain);
        chain.setSubRouting (c.from, false);
        ChainSettings s;
        s.makeupGain = 2.0f;
        const float sub = 0.5f;
        const auto constant = [sub] (int) { return sub; };

        const auto before = render (chain, s, 4, silence(), constant);
        EXPECT_NEAR (before.left.back() / sub, c.startGain, 1.0e-6);

        chain.setSubRouting (c.to, true);
        const auto during = render (chain, s, chain.getFadeLength(), silence(), constant);
        double previous = c.startGain;
        for (size_t n = 0; n < during.left.size(); ++n)
        {
            const double g = during.left[n] / sub;
            EXPECT_GE (g, std::min (c.startGain, c.endGain) - 1.0e-6) << n;
            // Each step's gain must not fall below the lower of the two routings and must change
            // by less than 0.01, so the fade neither dips nor jumps.
            EXPECT_LT (std::abs (g - previous), 0.01) << n;
            previous = g;
        }
        EXPECT_FALSE (chain.isRoutingFading());
        EXPECT_NEAR (during.left.back() / sub, c.endGain, 1.0e-6);
    }

    // A send between 0 and 1 splits the sub between the chain and the output.
    Chain chain;
    preparedChain (chain);
    ChainSettings s;
    s.makeupGain = 2.0f;
    s.subSend = 0.25f;
    const auto r = render (chain, s, 4, silence(), [] (int) { return 1.0f; });
    // A quarter of the sub goes through the chain and is doubled, while three quarters bypass it:
    // 0.25 x 2 + 0.75 = 1.25 for a unit sub.
    EXPECT_NEAR (r.left.back(), 0.25 * 2.0 + 0.75, 1.0e-6);
}

TEST (SignalChain, RunsWithoutAllocationOrLocks)
{
    VoiceSignalChain chain;
    chain.prepare (hostRate);
    NoiseSource noise;
    noise.prepare (hostRate, NoiseSource::leftSeed);
    ChainSettings s;
    s.feedbackAmount = 1.0f;

    RealtimeGuard guard;
    float l = 0.0f, r = 0.0f, sum = 0.0f;
    for (int i = 0; i < 4800; ++i)
    {
        // Every 64 host samples the drive mode, drive position and noise colour change, and every
        // 128 the sub routing, all with fades, so fades start inside the loop.
        if (i % 64 == 0)
        {
            chain.setDriveMode ((i / 64) % DriveUnit::numModes, true);
            chain.setDrivePosition ((i / 64) & 1, true);
            chain.setSubRouting ((i / 128) & 1, true);
            noise.setColour ((i / 64) % 3);
        }
        // Drive ramps from 0 to 23.9 dB over each 240 host samples.
        s.driveDb = (float) (i % 240) * 0.1f;
        chain.setHostSampleSettings (s);
        // The cutoff moves every host sample on whichever filters are live, both pairs included
        // while a fade runs.
        chain.forEachLiveFilter ([i] (FilterUnit& f, int) { f.setCutoff (200.0f + (float) (i % 1000)); });
        for (int step = 0; step < 2; ++step)
        {
            const float x = noise.next();
            // Host sample 100 feeds a NaN to the left on both steps, so the recovery path also
            // runs while the guard counts.
            chain.process (i == 100 ? std::numeric_limits<float>::quiet_NaN() : x, x, x, x, l, r);
            sum += l + r;
        }
    }
    // A finite sum shows that the NaN never reached the outputs.
    EXPECT_TRUE (std::isfinite (sum));
    EXPECT_EQ (guard.allocations(), 0u);
    EXPECT_EQ (guard.locks(), 0u);
}
