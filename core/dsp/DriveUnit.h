#pragma once

#include "core/dsp/EqualPowerFade.h"
#include "core/dsp/FastTanh.h"
#include "core/dsp/StereoPair.h"

#include <cstdint>

namespace orvanth::dsp
{
/** One channel of the drive stage: a waveshaper with three modes (soft, diode, fold)
    that cross-fades with equal power when the mode changes. Runs at the oversampled rate. */
class DriveUnit
{
public:
    /** Drive modes, in the order of the "driveMode" choices. */
    enum Mode : std::int32_t { soft = 0, diode = 1, fold = 2, numModes = 3 };

    /** Largest drive gain in dB and the gain at or below which every mode passes the signal. */
    static constexpr float maxDriveDb = 24.0f;
    static constexpr float unityGainThreshold = 1.000001f;

    /** Sets the mode cross-fade length (samples) and clears the running state. Looks up the
        fade's gains (FadeSteps::forLength): not for the audio thread. */
    void prepare (int modeFadeLength);

    /** Clears the running state (previous input, fade) and keeps mode, gain and fade length. */
    void clearState() noexcept;

    /** Selects a mode; with `fade` the old mode fades out over the fade length, restarting
        any fade that runs from the mode then in effect. */
    void setMode (int newMode, bool fade) noexcept;

    /** Sets the linear drive gain (1 = no drive). */
    void setGain (float newGain) noexcept;

    /** The transfer function of one mode at the present gain (uses the stored previous input). */
    float shape (int modeToUse, float x) const noexcept;

    /** The steady transfer curve of one mode at a linear gain: what the unit gives for an
        input that holds still (the fold's anti-aliased quotient is then its plain sine fold).
        The one definition of the curves, used by the sound and by pictures of the stage. */
    static float transferCurve (int modeToUse, float gainToUse, float x) noexcept;

    /** The linear gain of a drive amount in dB, limited to 0..maxDriveDb. */
    static float gainForDecibels (float driveDb) noexcept;

    /** One sample, cross-faded from the previous mode while a fade runs. */
    float process (float x) noexcept
    {
        if (fadeCounter > 0)
            return processFading (x);

        // The common case inline: no drive passes the sample as it is.
        if (! driven)
        {
            previousInput = x;
            return x;
        }
        return processDriven (x);
    }

    /** True when a left and a right unit can run a steady stretch as one SIMD pair: the same
        mode and gain, and no fade. */
    static bool canRunAsPair (const DriveUnit& left, const DriveUnit& right) noexcept
    {
        return left.fadeCounter < 1 && right.fadeCounter < 1 && left.mode == right.mode && left.gain == right.gain;
    }

    /** True when a left and a right unit can take a step together (processPair): the same
        modes, drive state (driven or not), fade table and fade point. Gains may differ: each
        channel keeps its own unit's curves. */
    static bool areTwins (const DriveUnit& left, const DriveUnit& right) noexcept
    {
        return left.mode == right.mode && left.previousMode == right.previousMode && left.fadeCounter == right.fadeCounter
            && left.driven == right.driven && left.fadeSteps == right.fadeSteps;
    }

    /** One step of a left and a right unit: both units' process() to the bit. While twin units
        fade, both channels take one mode dispatch and one read of the fade gains. */
    static StereoPair processPair (DriveUnit& left, DriveUnit& right, StereoPair x) noexcept
    {
        if (left.fadeCounter > 0 && areTwins (left, right))
            return processFadingPair (left, right, x);

        return StereoPair::of (left.process (x.left()), right.process (x.right()));
    }

    /** For a stretch without a mode fade, when canRunAsPair: calls fn (kernel) once, `kernel`
        being a copyable value whose `StereoPair operator() (StereoPair)` gives both units'
        process() to the bit, sample after sample; what fn leaves in it is kept. */
    template <typename Fn>
    static void runSteadyPair (DriveUnit& left, DriveUnit& right, Fn&& fn) noexcept
    {
        const StereoPair previous = StereoPair::of (left.previousInput, right.previousInput);
        StereoPair last = previous;
        if (left.gain <= unityGainThreshold || left.mode < soft || left.mode > fold)
        {
            PairPass k { previous };
            fn (k);
            last = k.previous;
        }
        else if (left.mode == soft)
        {
            PairSoft k { previous, StereoPair::both (left.gain), StereoPair::both (left.inverseGain) };
            fn (k);
            last = k.previous;
        }
        else if (left.mode == diode)
        {
            PairDiode k { previous, StereoPair::both (left.diodeInputGain), StereoPair::both (left.diodeOutputScale) };
            fn (k);
            last = k.previous;
        }
        else
        {
            PairFold k { previous, left.foldFactor, { left.foldCosArgument, right.foldCosArgument }, { left.foldCos, right.foldCos } };
            fn (k);
            last = k.previous;
            left.foldCosArgument = k.cosArgument[0];
            right.foldCosArgument = k.cosArgument[1];
            left.foldCos = k.cosValue[0];
            right.foldCos = k.cosValue[1];
        }
        left.previousInput = last.left();
        right.previousInput = last.right();
    }

    int getMode() const noexcept { return mode; }
    float getGain() const noexcept { return gain; }
    int getFadeLength() const noexcept { return fadeLength; }
    int getFadeCounter() const noexcept { return fadeCounter; }
    bool isFading() const noexcept { return fadeCounter > 0; }

private:
    float processFading (float x) noexcept;
    float processDriven (float x) noexcept;
    static StereoPair processFadingPair (DriveUnit& left, DriveUnit& right, StereoPair x) noexcept;

    // The pair kernels: one mode's transfer for both channels, the running state as values. The
    // soft and the diode curve are the units' own, on a pair; the fold steps each channel.
    struct PairPass
    {
        StereoPair previous;
        [[gnu::always_inline]] StereoPair operator() (StereoPair x) noexcept { previous = x; return x; }
    };
    struct PairSoft
    {
        StereoPair previous, g, inverse;
        [[gnu::always_inline]] StereoPair operator() (StereoPair x) noexcept
        {
            previous = x;
            return softCurve (g, inverse, x);
        }
    };
    struct PairDiode
    {
        StereoPair previous, inputGain, scale;
        [[gnu::always_inline]] StereoPair operator() (StereoPair x) noexcept
        {
            previous = x;
            return diodeCurve (inputGain, scale, x);
        }
    };
    struct PairFold
    {
        StereoPair previous;
        float factor;
        float cosArgument[2], cosValue[2];
        [[gnu::always_inline]] StereoPair operator() (StereoPair x) noexcept
        {
            const StereoPair y = StereoPair::of (foldStep (factor, previous.left(), x.left(), cosArgument[0], cosValue[0]),
                                                 foldStep (factor, previous.right(), x.right(), cosArgument[1], cosValue[1]));
            previous = x;
            return y;
        }
    };

    /** The values each curve derives from the gain, computed once per gain change. */
    struct GainTerms
    {
        float inverseGain, diodeInputGain, diodeOutputScale, foldFactor;
    };

    static GainTerms termsForGain (float gainToUse) noexcept;

    // The curves, each written once over the value type: a float for one unit, a StereoPair for
    // a left and a right unit at once.

    /** tanh (g x) / g, given g and 1 / g. */
    template <typename V>
    [[gnu::always_inline]] static V softCurve (V g, const V& inverseG, V x) noexcept
    {
        // The scale is read after the tanh, so a caller inlining this need not keep it across exp.
        const V tanh = fastTanh (g * x);
        return tanh * inverseG;
    }

    /** The diode clipper, given its input gain (diodeInputScale x gain) and output scale. */
    template <typename V>
    [[gnu::always_inline]] static V diodeCurve (V inputGain, const V& outputScale, V x) noexcept
    {
        // The scale is read after the steps, so the steps' calls to exp need not keep it.
        const V voltage = diodeVoltage (inputGain * x);
        return outputScale * voltage;
    }

    /** The diode's voltage before the output scale for a scaled input v (the input times
        diodeInputScale x gain). */
    static float diodeVoltage (float v) noexcept;
    /** The same for both channels, each by itself: one call for the pair, so the loop around it
        saves its registers once. */
    static StereoPair diodeVoltage (StereoPair v) noexcept;
    static float foldCurve (float foldFactorToUse, float x) noexcept;
    /** The fold's anti-aliased quotient from the previous input to x; the cos cache carries
        this sample's cos to the next. */
    static float foldStep (float foldFactorToUse, float previous, float x, float& cosArgument, float& cosValue) noexcept;

    float shapeSoft (float x) const noexcept;
    float shapeDiode (float x) const noexcept;
    float shapeFold (float x) const noexcept;
    /** shape() for a gain above unity. */
    float shapeDriven (int modeToUse, float x) const noexcept;

    std::int32_t mode = soft;
    std::int32_t previousMode = soft;
    float gain = 1.0f;
    float previousInput = 0.0f;
    std::int32_t fadeLength = 1;
    std::int32_t fadeCounter = 0;

    // Derived from gain in setGain, so the per-sample path only multiplies.
    bool driven = false; ///< the gain is not at or below unityGainThreshold (a NaN gain shapes)
    float inverseGain = 1.0f;
    float diodeInputGain = 0.5f;
    float diodeOutputScale = 1.8f;
    float foldFactor = 1.0f;
    const FadeSteps* fadeSteps = &FadeSteps::forLength (1);

    // The fold's cos of this sample's argument is next sample's cos of the previous argument.
    mutable float foldCosArgument = 0.0f;
    mutable float foldCos = 1.0f;
};
} // namespace orvanth::dsp
