/*
 * Checks HalfBandDecimator against JUCE's two-channel, one-stage polyphase IIR half-band
 * oversampler. Both receive the same 2n oversampled samples per block, both downsample, and every
 * output sample must match to the bit. A second test requires the decimator's low-frequency delay
 * to lie between half a sample and the framework's round-trip latency.
 */
#include "core/dsp/HalfBandDecimator.h"
#include "core/dsp/SameBits.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace orvanth::dsp;

TEST (HalfBandDecimator, GivesTheFrameworkOversamplersSamplesToTheBit)
{
    // Blocks of several lengths of a loud tone with noise, then a decaying tail small enough
    // that the states snap to zero between blocks: both must come out alike in every sample.
    constexpr int maxBlock = 300;
    juce::dsp::Oversampling<float> reference (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    reference.initProcessing ((size_t) maxBlock);
    reference.reset();

    HalfBandDecimator decimator;
    decimator.prepare (maxBlock);

    juce::Random random (0x5eed);
    juce::AudioBuffer<float> referenceOut (2, maxBlock);
    std::vector<float> left (maxBlock), right (maxBlock);
    double phase = 0.0;
    float level = 1.5f;
    int compared = 0;

    for (int block = 0; block < 60; ++block)
    {
        // n = 1 + (block · 97) mod 300 walks lengths over 1..300: block 0 gives 1, block 1 gives
        // 98, block 4 gives 89. Blocks of very different sizes therefore meet the filter states
        // that the block before left.
        const int n = 1 + (block * 97) % maxBlock;
        juce::dsp::AudioBlock<float> host (referenceOut.getArrayOfWritePointers(), 2, (size_t) n);
        auto up = reference.processSamplesUp (host.getSubBlock (0, 0));

        for (int s = 0; s < 2 * n; ++s)
        {
            phase += 0.0137;
            const float l = level * (float) std::sin (phase) + 0.1f * level * (random.nextFloat() - 0.5f);
            const float r = level * (float) std::cos (1.7 * phase);
            up.setSample (0, s, l);
            up.setSample (1, s, r);
            decimator.oversampled (0)[s] = l;
            decimator.oversampled (1)[s] = r;
        }
        // The level shrinks only after the block's samples are written, so block 42 is the first
        // at 1.5e-3. Thirteen steps bring it near 1.5e-39, below the smallest normal float.
        if (block > 40)
            level *= 1.0e-3f;

        reference.processSamplesDown (host);
        decimator.process (left.data(), right.data(), n);

        for (int i = 0; i < n; ++i, ++compared)
        {
            ASSERT_TRUE (sameBits (left[(size_t) i], referenceOut.getSample (0, i))) << "block " << block << " sample " << i;
            ASSERT_TRUE (sameBits (right[(size_t) i], referenceOut.getSample (1, i))) << "block " << block << " sample " << i;
        }
    }
    // The assertions above pass vacuously on zero samples; this count shows the loop really
    // compared outputs.
    EXPECT_GT (compared, 5000);
}

TEST (HalfBandDecimator, DelaysLowFrequenciesByLessThanTheFrameworksRoundTrip)
{
    juce::dsp::Oversampling<float> reference (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    reference.initProcessing (64);
    const float delay = HalfBandDecimator::lowFrequencyDelay();
    EXPECT_GT (delay, 0.5f);
    EXPECT_LT (delay, reference.getLatencyInSamples());
}
