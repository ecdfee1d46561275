#include "core/dsp/PdWaveform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace orvanth::dsp;

namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr int phaseSteps = 997;   // odd count: hits no breakpoint exactly

float phaseAt (int k) { return (float) k / (float) phaseSteps; }
} // namespace

TEST (PdWaveform, AtZeroDcwTheShapedWavesArePlainCosines)
{
    struct Case { int wave; double cycles; };
    const Case cases[] = { { waveSaw, 1 }, { waveSquare, 1 }, { wavePulse, 1 }, { waveHalfSine, 1 }, { waveSinePulse, 2 } };

    for (const auto& c : cases)
        for (int k = 0; k <= phaseSteps; ++k)
        {
            const float p = phaseAt (k);
            ASSERT_NEAR (pdWaveform (c.wave, p, 0.0f, 16.0f), std::cos (twoPi * c.cycles * p), 2.0e-5)
                << "wave " << c.wave << " phase " << p;
        }
}

TEST (PdWaveform, PwmIgnoresDcwAndResonance)
{
    for (float d : { 0.0f, 0.5f, 1.0f })
        for (float r : { 1.0f, 4.0f, 16.0f })
        {
            EXPECT_EQ (pdWaveform (wavePwm, 0.0f, d, r), 1.0f);
            EXPECT_EQ (pdWaveform (wavePwm, 0.4999f, d, r), 1.0f);
            EXPECT_EQ (pdWaveform (wavePwm, 0.5f, d, r), -1.0f);
            EXPECT_EQ (pdWaveform (wavePwm, 0.99f, d, r), -1.0f);
        }
}

TEST (PdWaveform, UnknownWaveIsSilent)
{
    for (int wave : { -1, 10, 11, 1000 })
        for (float p : { 0.0f, 0.3f, 0.7f })
            EXPECT_EQ (pdWaveform (wave, p, 1.0f, 16.0f), 0.0f) << wave;
}

TEST (PdWaveform, ResonanceBelowOnePlaysAsOne)
{
    for (int wave : { waveResSaw, waveResTriangle, waveResTrapezoid, waveResPulse })
        for (float d : { 0.0f, 0.4f, 1.0f })
            for (int k = 0; k <= phaseSteps; k += 7)
                ASSERT_EQ (pdWaveform (wave, phaseAt (k), d, 0.25f), pdWaveform (wave, phaseAt (k), d, 1.0f)) << wave;
}

TEST (PdWaveform, StaysWithinUnitRangeForAnyDcwAndPhase)
{
    for (int wave = 0; wave < numPdWaves; ++wave)
        for (float d : { -0.5f, 0.0f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f, 2.0f })
            for (float r : { 1.0f, 4.0f, 16.0f })
                for (int k = -phaseSteps; k <= 2 * phaseSteps; ++k)   // phases outside the cycle fold back
                {
                    const float v = pdWaveform (wave, phaseAt (k) + 0.0001f, d, r);
                    ASSERT_TRUE (std::isfinite (v));
                    ASSERT_LE (std::abs (v), 1.0f + 1.0e-5f) << "wave " << wave << " dcw " << d << " k " << k;
                }
}

TEST (PdWaveform, BlocksMatchSingleSamplesToTheBit)
{
    // The block call runs four samples at a time and the rest one by one: lengths around a
    // multiple of four, phases on the breakpoints and at the cycle's ends, DCWs outside 0..1
    // and not a number, and a block with a phase outside the cycle (the checked path).
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> edgePhases { 0.0f, 0.25f, 0.5f, 1.0f, 0.01f, 0.49f, 0.51f, 0.99f, 0.75f, 0.125f, 0.3f };
    const std::vector<float> dcws { 0.0f, 1.0f, 0.5f, -0.5f, 1.5f, 0.25f, nan, 0.9f, 0.01f, 0.75f, 0.999f };

    auto bitsEqual = [] (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; };

    for (int wave = -1; wave <= numPdWaves; ++wave)
        for (float r : { 0.25f, 16.0f })
            for (int length : { 0, 1, 3, 4, 7, 8, 67 })
                for (bool outside : { false, true })
                {
                    std::vector<float> p ((size_t) length), d ((size_t) length), out ((size_t) length);
                    for (int i = 0; i < length; ++i)
                    {
                        p[(size_t) i] = i < (int) edgePhases.size() ? edgePhases[(size_t) i] : phaseAt ((i * 37) % phaseSteps);
                        d[(size_t) i] = dcws[(size_t) i % dcws.size()];
                    }
                    if (outside && length > 0)
                        p[(size_t) length - 1] = 1.25f;

                    pdWaveformBlock (wave, p.data(), d.data(), r, 0.7f, out.data(), length, ! outside);
                    for (int i = 0; i < length; ++i)
                        ASSERT_TRUE (bitsEqual (out[(size_t) i], pdWaveform (wave, p[(size_t) i], d[(size_t) i], r) * 0.7f))
                            << "wave " << wave << " length " << length << " sample " << i << ": " << out[(size_t) i];

                    // The morph toward the next wave: the blend of the two single samples, and
                    // no block form where the target's pulse width is the caller's.
                    const int next = (wave + 1) % numPdWaves;
                    const bool hasBlock = wave >= 0 && wave < numPdWaves && wave != wavePwm && next != wavePwm;
                    std::fill (out.begin(), out.end(), 5.0f);
                    ASSERT_EQ (pdMorphBlock (wave, p.data(), d.data(), r, 0.7f, 1.3f, 0.6f, out.data(), length, ! outside), hasBlock)
                        << "wave " << wave;
                    for (int i = 0; i < length; ++i)
                    {
                        const float v = pdWaveform (wave, p[(size_t) i], d[(size_t) i], r) * 0.7f;
                        const float t = pdWaveform (next, p[(size_t) i], d[(size_t) i], r);
                        ASSERT_TRUE (bitsEqual (out[(size_t) i], hasBlock ? v + (t * 1.3f - v) * 0.6f : 5.0f))
                            << "morph from wave " << wave << " length " << length << " sample " << i;
                    }
                }
}

TEST (PdWaveform, FullDcwShapesDifferFromTheCosine)
{
    // DCW must actually distort: at full DCW every wave but pwm departs from its zero-DCW shape.
    for (int wave = 0; wave < numPdWaves; ++wave)
    {
        if (wave == wavePwm)
            continue;
        double difference = 0.0;
        for (int k = 0; k < phaseSteps; ++k)
            difference = std::max (difference, (double) std::abs (pdWaveform (wave, phaseAt (k), 1.0f, 16.0f)
                                                                  - pdWaveform (wave, phaseAt (k), 0.0f, 16.0f)));
        EXPECT_GT (difference, 0.5) << wave;
    }
}

TEST (PdWaveform, GainTableMatchesTheSawLevel)
{
    const float* gains = waveRmsGains();
    ASSERT_EQ (gains, waveRmsGains());   // built once

    const float expected[numPdWaves] = { 1.0f, 0.707f, 0.709f, 1.0f, 0.819f, 1.0f, 1.0f, 1.225f, 0.707f, 1.732f };
    for (int j = 0; j < numPdWaves; ++j)
        EXPECT_NEAR (gains[j], expected[j], 0.004f) << "wave " << j;

    // Every wave at full DCW, scaled by its gain, is as loud as the saw at full DCW (about 0.7071).
    for (int j = 0; j < numPdWaves; ++j)
    {
        std::vector<float> cycle (4096);
        for (size_t k = 0; k < cycle.size(); ++k)
            cycle[k] = pdWaveform (j, (float) k / 4096.0f, 1.0f, 16.0f) * gains[j];

        double sum = 0.0;
        for (float v : cycle)
            sum += (double) v * v;
        EXPECT_NEAR (std::sqrt (sum / 4096.0), 0.7071, 0.002) << "wave " << j;
    }
}

TEST (PdWaveform, PolyBlepResidual)
{
    EXPECT_EQ (polyBlep (0.001f, 0.0f), 0.0f);
    EXPECT_EQ (polyBlep (0.001f, -0.01f), 0.0f);
    EXPECT_FLOAT_EQ (polyBlep (0.0f, 0.01f), -1.0f);    // at the edge: half of a 2-high step
    EXPECT_NEAR (polyBlep (0.005f, 0.01f), -0.25f, 1.0e-5f);
    EXPECT_NEAR (polyBlep (0.995f, 0.01f), 0.25f, 1.0e-5f);
    EXPECT_EQ (polyBlep (0.5f, 0.01f), 0.0f);
}
