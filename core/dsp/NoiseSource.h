#pragma once

#include <cstdint>

namespace orvanth::dsp
{
/** One channel of the noise generator: seeded xorshift white noise, optionally filtered
    to pink or brown. The same seed always gives the same sequence. */
class NoiseSource
{
public:
    /** Noise colours, in the order of the "noiseColour" choices. */
    enum Colour : std::int32_t { white = 0, pink = 1, brown = 2 };

    /** Seeds of the left and the right channel: different, so the channels decorrelate. */
    static constexpr std::uint32_t leftSeed = 0xA1B2C3D4u;
    static constexpr std::uint32_t rightSeed = 0xD4C3B2A1u;

    /** Sets the host rate, clears the colour filters and restarts the sequence from `seed`. */
    void prepare (double hostSampleRate, std::uint32_t seed) noexcept;

    /** Restarts the sequence from a seed (a seed of 0 would stay silent, so 0 is replaced). */
    void setSeed (std::uint32_t seed) noexcept;

    /** Selects the colour; it acts at once and the filters keep their states. */
    void setColour (int newColour) noexcept { colour = newColour; }

    /** The next sample of the current colour, within [-1, 1) for white and brown. */
    float next() noexcept;

    /** numSamples successive values of next(), the colour chosen once for the block. */
    void fill (float* out, int numSamples) noexcept;

    /** fill() of a left and a right source at once, numFrames frames of three samples, each
        channel's frame split: its first sample to first[f], the other two to rest[2f] and
        rest[2f + 1] (the voice takes one sample after its chain and two oversampled steps
        before it per host sample). Both pink: the two channels' filters side by side in SIMD
        registers, the same samples to the bit as two fills. */
    static void fillPairFrames (NoiseSource& left, NoiseSource& right, float* firstLeft, float* firstRight,
                                float* restLeft, float* restRight, int numFrames) noexcept;

    /** Moves on as numSamples calls of next() would, without the values: a white noise jumps. */
    void skip (int numSamples) noexcept;

private:
    float nextWhite() noexcept;

    /** The pink filter: six one-poles and a one-sample term over the white noise. */
    struct PinkFilter
    {
        // Poles and input gains of the six one-poles, the direct term and the one-sample term.
        static constexpr float pole0 = 0.99886f, gain0 = 0.0555179f;
        static constexpr float pole1 = 0.99332f, gain1 = 0.0750759f;
        static constexpr float pole2 = 0.969f, gain2 = 0.153852f;
        static constexpr float pole3 = 0.8665f, gain3 = 0.3104856f;
        static constexpr float pole4 = 0.55f, gain4 = 0.5329522f;
        static constexpr float pole5 = -0.7616f, gain5 = 0.016898f;
        static constexpr float directGain = 0.5362f, gain6 = 0.115926f;

        float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, b3 = 0.0f, b4 = 0.0f, b5 = 0.0f, b6 = 0.0f;
        float step (float white) noexcept;
    };

    struct PinkPair;

    double sampleRate = 44100.0;
    std::uint32_t state = leftSeed;
    std::int32_t colour = white;
    PinkFilter pinkFilter;
    float brownState = 0.0f;
    float brownCoefficient = 0.0f;
};
} // namespace orvanth::dsp
