#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace orvanth::dsp
{
/** The voice's way back from twice the host rate: the half-band polyphase allpass low-pass of
    JUCE's two-times oversampler at maximum quality, for two channels at once. It computes what
    `juce::dsp::Oversampling<float>` (filterHalfBandPolyphaseIIR, maximum quality) gives for the
    same oversampled input, to the bit: the same coefficients, the same operations in the same
    order per channel, the same snapping of tiny states to zero after each block. The two
    channels' direct and delayed allpass paths run side by side in one SIMD register. The
    voice writes straight into its oversampled buffers, so no interpolation filter is run. */
class HalfBandDecimator
{
public:
    HalfBandDecimator();

    /** Sizes the oversampled buffers for up to maxHostSamples (2x that per channel) and clears. */
    void prepare (int maxHostSamples);

    /** Clears every filter state. */
    void reset() noexcept;

    /** The oversampled buffer of a channel (0 left, 1 right): 2 x maxHostSamples samples. */
    float* oversampled (int channel) noexcept { return channel == 0 ? left.data() : right.data(); }

    /** Filters 2 x numHostSamples oversampled samples of both channels down to numHostSamples. */
    void process (float* outLeft, float* outRight, int numHostSamples) noexcept;

    /** Delay of the decimation at low frequencies in host samples: its impulse response's centroid. */
    static float lowFrequencyDelay();

private:
    using Vec = juce::dsp::SIMDRegister<float>;

    /** The stages per path the design gives at this width and level; the loop is unrolled for it. */
    static constexpr int designedSteps = 3;

    /** The filter over a stretch with Steps direct stages (a compile-time count keeps the
        states in registers); lastDelayedStep is the step whose output the delayed path takes. */
    template <int Steps>
    void processSteps (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                       int numHostSamples, int steps, int lastDelayedStep) noexcept;
    void snapStates() noexcept;

    static_assert (Vec::size() >= 4, "the two channels' two paths share one register");

    /** Lanes: 0 left direct, 1 right direct, 2 left delayed, 3 right delayed. */
    static constexpr int maxStages = 16;
    int numSteps = 0;          ///< direct path stages (the delayed path has as many or one fewer)
    int delayedStages = 0;
    Vec alphas[maxStages];     ///< per step: direct coefficient in lanes 0-1, delayed in 2-3 (0 past its end)
    Vec states[maxStages];
    float delay[2] = { 0.0f, 0.0f };
    std::vector<float> left, right;
};
} // namespace orvanth::dsp
