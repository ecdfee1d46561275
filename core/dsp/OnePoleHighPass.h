#pragma once

namespace orvanth::dsp
{
/** A first-order high-pass: the engine's DC blockers and its mono-low side
    filter. A plain record; `process` is inline so the per-sample cost is three
    multiply-adds. */
struct OnePoleHighPass
{
    double sampleRate = 44100.0;
    float cutoff = 10.0f;
    float coefficient = 0.995f;
    float x1 = 0.0f;
    float y1 = 0.0f;

    /** Sets the cutoff in Hz, limited to 0 .. 0.45 of the rate, and recomputes the coefficient. */
    void setCutoff (float fc) noexcept;
    /** Recomputes the coefficient from the stored cutoff and rate. */
    void updateCoefficient() noexcept;
    /** Sets the rate and cutoff together and clears the state. */
    void prepare (double rate, float fc) noexcept;
    /** Clears the previous input and output. */
    void reset() noexcept { x1 = 0.0f; y1 = 0.0f; }

    /** Filters one sample. */
    float process (float x) noexcept
    {
        const float y = (x + y1 - x1) * coefficient;
        x1 = x;
        y1 = y;
        return y;
    }
};
} // namespace orvanth::dsp
