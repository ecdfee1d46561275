#pragma once

#include <cstdint>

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

    /** Sets the mode cross-fade length (samples) and clears the running state. */
    void prepare (int modeFadeLength) noexcept;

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
        // The common case inline: no fade and no drive passes the sample as it is.
        if (fadeCounter < 1 && gain <= unityGainThreshold)
        {
            previousInput = x;
            return x;
        }
        return processShaped (x);
    }

    /** For a stretch without a mode fade: calls fn (kernel) once, `kernel` being a copyable
        value with `float operator() (float)` that gives what process() would, sample after
        sample; what fn leaves in it is kept. */
    template <typename Fn>
    void runSteady (Fn&& fn) noexcept
    {
        if (gain <= unityGainThreshold || mode < soft || mode > fold)
        {
            PassKernel k { previousInput };
            fn (k);
            previousInput = k.previous;
        }
        else if (mode == soft)
        {
            SoftKernel k { previousInput, gain, inverseGain };
            fn (k);
            previousInput = k.previous;
        }
        else if (mode == diode)
        {
            DiodeKernel k { previousInput, gain, diodeOutputScale };
            fn (k);
            previousInput = k.previous;
        }
        else
        {
            FoldKernel k { previousInput, foldFactor, foldCosArgument, foldCos };
            fn (k);
            previousInput = k.previous;
            foldCosArgument = k.cosArgument;
            foldCos = k.cosValue;
        }
    }

    /** True when process() passes its input as it is (no drive, no fade). */
    bool passesThrough() const noexcept { return fadeCounter < 1 && gain <= unityGainThreshold; }

    /** After a stretch in which the unit passed its input through outside process(): the last
        input, which process() would have kept. */
    void passedThrough (float lastInput) noexcept { previousInput = lastInput; }

    int getMode() const noexcept { return mode; }
    int getPreviousMode() const noexcept { return previousMode; }
    float getGain() const noexcept { return gain; }
    float getPreviousInput() const noexcept { return previousInput; }
    int getFadeLength() const noexcept { return fadeLength; }
    int getFadeCounter() const noexcept { return fadeCounter; }
    bool isFading() const noexcept { return fadeCounter > 0; }

private:
    float processShaped (float x) noexcept;

    // The steady kernels: one mode's transfer with the running state as plain values.
    struct PassKernel
    {
        float previous;
        [[gnu::always_inline]] float operator() (float x) noexcept { previous = x; return x; }
    };
    struct SoftKernel
    {
        float previous, g, inverse;
        [[gnu::always_inline]] float operator() (float x) noexcept { previous = x; return softCurve (g, inverse, x); }
    };
    struct DiodeKernel
    {
        float previous, g, scale;
        [[gnu::always_inline]] float operator() (float x) noexcept { previous = x; return diodeCurve (g, scale, x); }
    };
    struct FoldKernel
    {
        float previous, factor, cosArgument, cosValue;
        [[gnu::always_inline]] float operator() (float x) noexcept
        {
            const float y = foldStep (factor, previous, x, cosArgument, cosValue);
            previous = x;
            return y;
        }
    };

    /** The values each curve derives from the gain, computed once per gain change. */
    struct GainTerms
    {
        float inverseGain, diodeOutputScale, foldFactor;
    };

    static GainTerms termsForGain (float gainToUse) noexcept;
    static float softCurve (float gainToUse, float inverseGainToUse, float x) noexcept;
    static float diodeCurve (float gainToUse, float outputScale, float x) noexcept;
    static float foldCurve (float foldFactorToUse, float x) noexcept;
    /** The fold's anti-aliased quotient from the previous input to x; the cos cache carries
        this sample's cos to the next. */
    static float foldStep (float foldFactorToUse, float previous, float x, float& cosArgument, float& cosValue) noexcept;

    float shapeSoft (float x) const noexcept;
    float shapeDiode (float x) const noexcept;
    float shapeFold (float x) const noexcept;

    std::int32_t mode = soft;
    std::int32_t previousMode = soft;
    float gain = 1.0f;
    float previousInput = 0.0f;
    std::int32_t fadeLength = 1;
    std::int32_t fadeCounter = 0;

    // Derived from gain in setGain, so the per-sample path only multiplies.
    float inverseGain = 1.0f;
    float diodeOutputScale = 1.8f;
    float foldFactor = 1.0f;
    float inverseFadeLength = 1.0f;

    // The fold's cos of this sample's argument is next sample's cos of the previous argument.
    mutable float foldCosArgument = 0.0f;
    mutable float foldCos = 1.0f;
};
