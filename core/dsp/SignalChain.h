#pragma once

#include "core/dsp/DriveUnit.h"
#include "core/dsp/EqualPowerFade.h"
#include "core/dsp/FilterUnit.h"
#include "core/dsp/StereoPair.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

namespace orvanth::dsp
{
/** Factor applied to the "drive" amount for a note's velocity (0..1) and the "velToDrive"
    amount (0..1): 1 at full velocity, down to 1 - amount at velocity 0. */
float driveVelocityScale (float velocity, float amount) noexcept;

/** The chain's settings for one host sample, as the engine reads them from its smoothed values. */
struct ChainSettings
{
    float driveDb = 0.0f;              ///< smoothed "drive", dB
    float driveVelocityScale = 1.0f;   ///< see driveVelocityScale()
    float driveModulationDb = 0.0f;    ///< matrix sum for the drive destination, dB
    bool autoMakeup = false;           ///< "driveAutoMakeup"
    float makeupGain = 1.0f;           ///< smoothed "driveGain" as a linear gain
    float driveMix = 1.0f;             ///< smoothed "driveMix"
    float filterWet = 1.0f;            ///< smoothed 0/1 of "filterEnabled"
    float subSend = 1.0f;              ///< smoothed "subDriveSend"
    float feedbackAmount = 0.0f;       ///< smoothed "feedbackAmount"
    float feedbackModulation = 0.0f;   ///< matrix sum for the feedback destination
    float feedbackToneHz = 2500.0f;    ///< smoothed "feedbackTone", Hz
    float feedbackPosition = 0.0f;     ///< "feedbackPosition": above 0.5 is after the filter
};

/** Values derived from ChainSettings once per host sample. Exponentials are recomputed only
    when their inputs change, so steady settings cost a few compares. */
class ChainControls
{
public:
    /** Loop gain of the feedback path at "feedbackAmount" 1. */
    static constexpr float maxFeedbackGain = 0.35f;

    /** Makeup slope (dB of makeup per dB of drive) of a drive mode. */
    static float makeupSlope (int driveMode) noexcept;

    /** Sets the host rate (for the feedback tone filter) and forgets cached values. */
    void prepare (double hostSampleRate) noexcept;

    /** Derives this sample's values; `driveMode` is the first pair's left drive mode. */
    void update (const ChainSettings& settings, int driveMode) noexcept;

    float driveGain = 1.0f;          ///< linear gain of the drive units
    float makeup = 1.0f;             ///< makeup applied to the drive stage's wet signal
    float mix = 1.0f;                ///< drive stage dry/wet
    float filterWet = 1.0f;          ///< filter stage dry/wet
    float subSend = 1.0f;            ///< sub send amount before routing
    float feedback = 0.0f;           ///< loop gain of the feedback path
    float toneCoefficient = 1.0f;    ///< one-pole coefficient of the feedback tone filter
    bool feedbackAfterChain = false; ///< feedback joins after the chain instead of before

private:
    double hostRate = 44100.0;
    float cachedDriveDb = 0.0f;
    float cachedMakeupDb = 0.0f;
    float autoMakeupGain = 1.0f;
    float cachedToneHz = -1.0f;
};

/** How the chain prepares and clears its filter stage. Overload these for a filter stage whose
    methods are named otherwise; the defaults call `reset (rate, fadeLength)`, which sets the rate
    and model fade length and clears all state, and `clearState()`, which clears state and fade. */
template <typename Filter>
void prepareFilterStage (Filter& filter, double oversampledRate, int fadeLength)
{
    filter.reset (oversampledRate, fadeLength);
}

template <typename Filter>
void clearFilterStage (Filter& filter)
{
    filter.clearState();
}

/** Whether a filter stage is steady: no fade of its own. By default it always is. */
template <typename Filter>
bool isFilterStageSteady (const Filter&)
{
    return true;
}

/** Whether a left and a right filter stage can run a steady stretch as one SIMD pair, and the
    stretch itself: fn (kernel) with `kernel` a copyable value whose `StereoPair operator()
    (StereoPair)` gives both stages' `process`, plus `retune (tangent, resonance)` for a stage
    whose settings move within the stretch. By default they cannot. */
template <typename Filter>
bool canRunFilterStagesAsPair (const Filter&, const Filter&)
{
    return false;
}

/** One step of a left and a right filter stage: both stages' `process`. Overload it for a stage
    type that can take both channels at once. */
template <typename Filter>
StereoPair processFilterStages (Filter& left, Filter& right, StereoPair x)
{
    return StereoPair::of (left.process (x.left()), right.process (x.right()));
}

template <typename Filter>
struct FilterStagePairKernel
{
    Filter* left;
    Filter* right;
    StereoPair operator() (StereoPair x) { return StereoPair::of (left->process (x.left()), right->process (x.right())); }
};

template <typename Filter, typename Fn>
void runFilterStagesAsPair (Filter& left, Filter& right, Fn&& fn)
{
    FilterStagePairKernel<Filter> kernel { &left, &right };
    fn (kernel);
}

/** The stereo signal chain between the oscillator mix and the output, run once per oversampled
    step: sub send, feedback loop with its tone filter, and the drive and filter stages in
    either order. Two chain pairs let an order change cross-fade: the second pair renders the
    new order while the first fades out, then they exchange roles. The filter stage is any type
    with `float process (float)`; see prepareFilterStage and clearFilterStage. */
template <typename Filter>
class SignalChain
{
public:
    /** "drivePosition" choices. */
    enum DrivePosition : std::int32_t { drivePreFilter = 0, drivePostFilter = 1 };
    /** "subRouting" choices. */
    enum SubRouting : std::int32_t { subPreDrive = 0, subPostFilter = 1 };

    /** Largest magnitude of the fed-back signal's state: keeps the loop bounded whatever
        the chain's own gain. */
    static constexpr float feedbackLimit = 4.0f;
    /** Length of the order, routing and drive mode cross-fades. */
    static constexpr double fadeSeconds = 0.005;

    /** One left/right set of drive units and filter units. */
    struct Pair
    {
        DriveUnit driveLeft, driveRight;
        Filter filterLeft, filterRight;

        DriveUnit& drive (int channel) noexcept { return channel == 0 ? driveLeft : driveRight; }
        Filter& filter (int channel) noexcept { return channel == 0 ? filterLeft : filterRight; }
    };

    /** Bits of the mask returned by process(): channels that were reset after a non-finite sample. */
    static constexpr int recoveredLeft = 1, recoveredRight = 2;

    /** Prepares every unit for the host rate (the chain runs at twice it) and clears all
        state, the feedback loop included. */
    void prepare (double hostSampleRate)
    {
        const double oversampledRate = 2.0 * hostSampleRate;
        fadeLength = std::max (1, (int) std::lround (oversampledRate * fadeSeconds));
        fadeSteps = &FadeSteps::forLength (fadeLength);

        for (auto& pair : pairs)
        {
            for (int ch = 0; ch < 2; ++ch)
            {
                pair.drive (ch).prepare (fadeLength);
                prepareFilterStage (pair.filter (ch), oversampledRate, fadeLength);
            }
        }

        controls.prepare (hostSampleRate);
        reset();
    }

    /** Clears every running state and ends any fade; settings and modes are kept. */
    void reset()
    {
        for (int ch = 0; ch < 2; ++ch)
            recoverChannel (ch);

        positionFadeCounter = 0;
        previousDrivePosition = drivePosition;
        routingFadeCounter = 0;
        previousSubRouting = subRouting;
    }

    /** Clears one channel's drive, filter and feedback states in both pairs. Cheap: the engine
        calls it (and clears its own DC blocker of that channel) when the channel goes bad. */
    void recoverChannel (int channel)
    {
        for (auto& pair : pairs)
        {
            pair.drive (channel).clearState();
            clearFilterStage (pair.filter (channel));
        }

        feedbackState[channel] = 0.0f;
    }

    /** Takes this host sample's settings: drive gain goes to the first pair, and to the second
        as well while an order fade runs. */
    void setHostSampleSettings (const ChainSettings& settings) noexcept
    {
        controls.update (settings, firstPair().driveLeft.getMode());

        firstPair().driveLeft.setGain (controls.driveGain);
        firstPair().driveRight.setGain (controls.driveGain);

        if (positionFadeCounter > 0)
        {
            secondPair().driveLeft.setGain (controls.driveGain);
            secondPair().driveRight.setGain (controls.driveGain);
        }
    }

    /** Calls fn (filter, channel) for the filter units that render now: the first pair, plus
        the second while an order fade runs. The engine retunes filters through this. */
    template <typename Fn>
    void forEachLiveFilter (Fn&& fn)
    {
        fn (firstPair().filterLeft, 0);
        fn (firstPair().filterRight, 1);

        if (positionFadeCounter > 0)
        {
            fn (secondPair().filterLeft, 0);
            fn (secondPair().filterRight, 1);
        }
    }

    /** Calls fn (filter, channel) for all four filter units (model changes). */
    template <typename Fn>
    void forEachFilter (Fn&& fn)
    {
        for (auto& pair : pairs)
        {
            fn (pair.filterLeft, 0);
            fn (pair.filterRight, 1);
        }
    }

    /** Sets the drive mode on all four drive units, with or without the mode cross-fade. */
    void setDriveMode (int mode, bool fade) noexcept
    {
        for (auto& pair : pairs)
        {
            pair.driveLeft.setMode (mode, fade);
            pair.driveRight.setMode (mode, fade);
        }
    }

    /** Sets the order of drive and filter. With `fade` the new order fades in over 5 ms on the
        second pair. A change during a fade restarts it from the order then in effect: the
        pairs swap roles, so each keeps rendering the order its state belongs to. */
    void setDrivePosition (int position, bool fade)
    {
        if (! fade)
        {
            if (positionFadeCounter > 0)
                clearPair (secondPair());

            drivePosition = previousDrivePosition = position;
            positionFadeCounter = 0;
            return;
        }

        if (position == drivePosition)
            return;

        if (positionFadeCounter > 0)
        {
            first ^= 1;
        }
        else
        {
            // The second pair starts from the first pair's settings, with clear state.
            clearPair (secondPair());
            copySettings (firstPair(), secondPair());
        }

        previousDrivePosition = drivePosition;
        drivePosition = position;
        positionFadeCounter = fadeLength;
    }

    /** Routes the sub before the drive (sent by "subDriveSend") or after the filter. With
        `fade` the split moves over 5 ms with an equal-power curve; a change during a fade
        restarts it from the routing then in effect. */
    void setSubRouting (int routing, bool fade) noexcept
    {
        if (! fade)
        {
            subRouting = previousSubRouting = routing;
            routingFadeCounter = 0;
            return;
        }

        if (routing == subRouting)
            return;

        previousSubRouting = subRouting;
        subRouting = routing;
        routingFadeCounter = fadeLength;
    }

    /** One oversampled step of both channels. `mixLeft/Right` are the DC-blocked oscillator
        mixes, `subLeft/Right` the sub samples times the sub gain. A channel whose output would
        not be finite is reset (recoverChannel) and outputs 0 for this step; the returned mask
        (recoveredLeft, recoveredRight) tells the engine to clear that channel's DC blocker. */
    int process (float mixLeft, float mixRight, float subLeft, float subRight,
                 float& outLeft, float& outRight) noexcept
    {
        float send = routingSend (subRouting);
        float postShare = 1.0f - send;

        if (routingFadeCounter > 0)
        {
            const auto gains = fadeAt (routingFadeCounter);
            const float oldSend = routingSend (previousSubRouting);
            const float newSend = send;
            send = oldSend * gains.fadeOut + newSend * gains.fadeIn;
            postShare = (1.0f - oldSend) * gains.fadeOut + (1.0f - newSend) * gains.fadeIn;

            if (--routingFadeCounter < 1)
                previousSubRouting = subRouting;
        }

        const bool positionFading = positionFadeCounter > 0;
        const auto positionGains = positionFading ? fadeAt (positionFadeCounter) : EqualPowerFade {};

        int recovered = 0;
        const StereoPair out = processChannels (StereoPair::of (mixLeft, mixRight), StereoPair::of (subLeft, subRight),
                                                send, postShare, positionFading, positionGains);
        outLeft = out.left();
        outRight = out.right();

        if (! std::isfinite (outLeft))
        {
            recoverChannel (0);
            outLeft = 0.0f;
            recovered |= recoveredLeft;
        }

        if (! std::isfinite (outRight))
        {
            recoverChannel (1);
            outRight = 0.0f;
            recovered |= recoveredRight;
        }

        if (positionFading)
        {
            if (positionFadeCounter == 1)
                exchangePairs();

            --positionFadeCounter;
        }

        return recovered;
    }

    /** True when nothing cross-fades: no order or routing fade, and neither drive mode nor
        filter model fades in the first pair. */
    bool isSteady() const noexcept
    {
        const Pair& pair = pairs[first];
        return positionFadeCounter == 0 && routingFadeCounter == 0
            && ! pair.driveLeft.isFading() && ! pair.driveRight.isFading()
            && isFilterStageSteady (pair.filterLeft) && isFilterStageSteady (pair.filterRight);
    }

    /** True when isSteady() holds and the first pair's left and right drive and filter units
        can run as one SIMD pair: then processSteadyPair may take a stretch of steps. */
    bool canRunAsPair() const noexcept
    {
        const Pair& pair = pairs[first];
        return isSteady() && DriveUnit::canRunAsPair (pair.driveLeft, pair.driveRight)
            && canRunFilterStagesAsPair (pair.filterLeft, pair.filterRight);
    }

    /** The filter kernel left as it is from one host sample to the next. */
    struct KeepFilterTuning
    {
        template <typename Kernel>
        void operator() (Kernel&, int) const noexcept {}
    };

    /** numSteps oversampled steps of both channels in one go, as one SIMD pair with every
        state in locals, while canRunAsPair() holds and the chain's host-sample settings stay:
        the same samples to the bit as process() step by step, each channel's DC blocker (a
        OnePoleHighPass) in front. `retune (kernel, i)` runs before the first step of host
        sample i and before the first step of a stretch, for a filter whose settings move. A
        step whose output is not finite or beyond `runawayLimit` restarts that channel and its
        blocker and gives 0, as the engine does around process(); a blocker gone non-finite
        restarts. */
    template <typename Blocker, typename Retune = KeepFilterTuning>
    void processSteadyPair (Blocker& blockerLeft, Blocker& blockerRight, const float* mixLeft, const float* mixRight,
                            const float* subLeft, const float* subRight, float* outLeft, float* outRight,
                            int numSteps, float runawayLimit, Retune&& retune = {}) noexcept
    {
        Blocker* blockers[2] = { &blockerLeft, &blockerRight };
        float* outs[2] = { outLeft, outRight };

        for (int s = 0; s < numSteps; ++s)
        {
            s = runPairStretch (blockerLeft, blockerRight, mixLeft, mixRight, subLeft, subRight, outLeft, outRight,
                                s, numSteps, runawayLimit, retune);
            if (s >= numSteps)
                break;

            for (int ch = 0; ch < 2; ++ch)
            {
                if (! (std::abs (outs[ch][s]) <= runawayLimit))
                {
                    recoverChannel (ch);
                    outs[ch][s] = 0.0f;
                    blockers[ch]->reset();
                }
                else if (! std::isfinite (blockers[ch]->y1))
                {
                    blockers[ch]->reset();
                }
            }
        }
    }

    Pair& firstPair() noexcept { return pairs[first]; }
    Pair& secondPair() noexcept { return pairs[first ^ 1]; }
    int getDrivePosition() const noexcept { return drivePosition; }
    int getSubRouting() const noexcept { return subRouting; }
    int getFadeLength() const noexcept { return fadeLength; }
    bool isPositionFading() const noexcept { return positionFadeCounter > 0; }
    bool isRoutingFading() const noexcept { return routingFadeCounter > 0; }
    /** The feedback tone filter's output of a channel (the signal fed back next step). */
    float getFeedback (int channel) const noexcept { return feedbackState[channel]; }

private:
    EqualPowerFade fadeAt (int counter) const noexcept
    {
        return fadeSteps->byReciprocal (counter);
    }

    float routingSend (int routing) const noexcept
    {
        return routing == subPostFilter ? 0.0f : controls.subSend;
    }

    // The step path runs both channels side by side: every operation is the one each channel
    // took by itself, and the filter units take the step as one pair when they are twins.
    StereoPair driveStage (Pair& pair, StereoPair x) const noexcept
    {
        const StereoPair shaped = DriveUnit::processPair (pair.driveLeft, pair.driveRight, x);
        return (shaped * StereoPair::both (controls.makeup) - x) * StereoPair::both (controls.mix) + x;
    }

    StereoPair filterStage (Pair& pair, StereoPair x) noexcept
    {
        return (processFilterStages (pair.filterLeft, pair.filterRight, x) - x) * StereoPair::both (controls.filterWet) + x;
    }

    StereoPair runOrder (Pair& pair, int position, StereoPair x) noexcept
    {
        if (position == drivePostFilter)
            return driveStage (pair, filterStage (pair, x));

        return filterStage (pair, driveStage (pair, x));
    }

    StereoPair processChannels (StereoPair mix, StereoPair sub, float send, float postShare,
                                bool positionFading, EqualPowerFade positionGains) noexcept
    {
        using P = StereoPair;
        const P feedback = P::of (feedbackState[0], feedbackState[1]);
        const P fedBack = P::both (controls.feedback) * feedback;

        P in = sub * P::both (send) + mix;
        if (! controls.feedbackAfterChain)
            in = in + fedBack;

        P y = runOrder (firstPair(), positionFading ? previousDrivePosition : drivePosition, in);

        if (positionFading)
            y = P::both (positionGains.fadeOut) * y + P::both (positionGains.fadeIn) * runOrder (secondPair(), drivePosition, in);

        if (controls.feedbackAfterChain)
            y = y + fedBack;

        const P next = clampOf (feedback + (y - feedback) * P::both (controls.toneCoefficient),
                                P::both (-feedbackLimit), P::both (feedbackLimit));
        feedbackState[0] = next.left();
        feedbackState[1] = next.right();
        return y + sub * P::both (postShare);
    }

    /** Steps begin.. of both channels as one pair; stops after the first step in which either
        channel needs a recovery and returns its index (numSteps when none did). */
    template <typename Blocker, typename Retune>
    int runPairStretch (Blocker& blockerLeft, Blocker& blockerRight, const float* mixLeft, const float* mixRight,
                        const float* subLeft, const float* subRight, float* outLeft, float* outRight,
                        int begin, int numSteps, float runawayLimit, Retune& retune) noexcept
    {
        using P = StereoPair;
        Pair& pair = firstPair();
        const bool postFilter = drivePosition == drivePostFilter;
        const bool feedbackAfter = controls.feedbackAfterChain;
        const float sendAmount = routingSend (subRouting);
        const ChainControls c = controls;

        P feedback = P::of (feedbackState[0], feedbackState[1]);
        P x1 = P::of (blockerLeft.x1, blockerRight.x1), y1 = P::of (blockerLeft.y1, blockerRight.y1);
        const P coefficient = P::of (blockerLeft.coefficient, blockerRight.coefficient);
        int stop = numSteps;

        runFilterStagesAsPair (pair.filterLeft, pair.filterRight, [&] (auto& filterKernel)
        {
          DriveUnit::runSteadyPair (pair.driveLeft, pair.driveRight, [&] (auto& driveKernel)
          {
            // Everything in locals of the loop, so the stores to the outputs cannot be taken for
            // stores to them.
            auto filterStep = filterKernel;
            auto driveStep = driveKernel;
            P fb = feedback, bx = x1, by = y1;
            const P blockerCoefficient = coefficient;
            const P send = P::both (sendAmount), postShare = P::both (1.0f - sendAmount);
            const P feedbackGain = P::both (c.feedback), makeup = P::both (c.makeup), mix = P::both (c.mix);
            const P wet = P::both (c.filterWet), tone = P::both (c.toneCoefficient);
            const P lowest = P::both (-feedbackLimit), highest = P::both (feedbackLimit);
            const float limit = runawayLimit;

            for (int s = begin; s < numSteps; ++s)
            {
                // A stretch that starts on a host sample's second step (after a recovery) holds the
                // units' tuning, not this host sample's: it is retuned too.
                if constexpr (! std::is_same_v<std::decay_t<Retune>, KeepFilterTuning>)
                    if ((s & 1) == 0 || s == begin)
                        retune (filterStep, s >> 1);

                const P m = P::of (mixLeft[s], mixRight[s]);
                const P x = (m + by - bx) * blockerCoefficient;
                bx = m;
                by = x;

                const P sub = P::of (subLeft[s], subRight[s]);
                const P fedBack = feedbackGain * fb;
                P in = sub * send + x;
                if (! feedbackAfter)
                    in = in + fedBack;

                P y;
                if (postFilter)
                {
                    const P f = (filterStep (in) - in) * wet + in;
                    y = (driveStep (f) * makeup - f) * mix + f;
                }
                else
                {
                    const P d = (driveStep (in) * makeup - in) * mix + in;
                    y = (filterStep (d) - d) * wet + d;
                }

                if (feedbackAfter)
                    y = y + fedBack;

                fb = clampOf (fb + (y - fb) * tone, lowest, highest);
                const P o = y + sub * postShare;
                outLeft[s] = o.left();
                outRight[s] = o.right();
                if (! P::bothWithin (o, limit, by, std::numeric_limits<float>::max()))
                {
                    stop = s;
                    break;
                }
            }

            filterKernel = filterStep;
            driveKernel = driveStep;
            feedback = fb;
            x1 = bx;
            y1 = by;
          });
        });

        feedbackState[0] = feedback.left();
        feedbackState[1] = feedback.right();
        blockerLeft.x1 = x1.left();
        blockerRight.x1 = x1.right();
        blockerLeft.y1 = y1.left();
        blockerRight.y1 = y1.right();
        return stop;
    }

    void exchangePairs()
    {
        first ^= 1;
        clearPair (secondPair());
        previousDrivePosition = drivePosition;
    }

    static void clearPair (Pair& pair)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            pair.drive (ch).clearState();
            clearFilterStage (pair.filter (ch));
        }
    }

    static void copySettings (Pair& from, Pair& to) noexcept
    {
        for (int ch = 0; ch < 2; ++ch)
            to.drive (ch).setGain (from.drive (ch).getGain());
    }

    Pair pairs[2];
    int first = 0;
    ChainControls controls;
    float feedbackState[2] = { 0.0f, 0.0f };

    std::int32_t drivePosition = drivePreFilter, previousDrivePosition = drivePreFilter;
    std::int32_t subRouting = subPreDrive, previousSubRouting = subPreDrive;
    std::int32_t positionFadeCounter = 0, routingFadeCounter = 0;
    std::int32_t fadeLength = 1;
    const FadeSteps* fadeSteps = &FadeSteps::forLength (1);
};

/** The voice filter's steady stretches: both channels' models as one SIMD pair. */
inline bool isFilterStageSteady (const FilterUnit& filter)
{
    return ! filter.isFading();
}

inline bool canRunFilterStagesAsPair (const FilterUnit& left, const FilterUnit& right)
{
    return FilterUnit::canRunAsPair (left, right);
}

inline StereoPair processFilterStages (FilterUnit& left, FilterUnit& right, StereoPair x)
{
    if (FilterUnit::areTwins (left, right))
        return FilterUnit::processTwins (left, right, x);

    return StereoPair::of (left.process (x.left()), right.process (x.right()));
}

template <typename Fn>
void runFilterStagesAsPair (FilterUnit& left, FilterUnit& right, Fn&& fn)
{
    FilterUnit::runSteadyPair (left, right, std::forward<Fn> (fn));
}

/** The voice's chain, with the voice filter as its filter stage. */
using VoiceSignalChain = SignalChain<FilterUnit>;
} // namespace orvanth::dsp
