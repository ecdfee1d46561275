#include "core/dsp/NoiseSource.h"
#include "support/AudioMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace orvanth::dsp;

namespace
{
constexpr double rate = 48000.0;

std::vector<float> renderNoise (int colour, int numSamples, std::uint32_t seed = NoiseSource::leftSeed)
{
    NoiseSource noise;
    noise.prepare (rate, seed);
    noise.setColour (colour);
    std::vector<float> out ((size_t) numSamples);
    for (auto& s : out)
        s = noise.next();
    return out;
}

/** Mean power of the bins in a third-octave band around a centre frequency. */
double densityAt (const std::vector<double>& spectrum, double hz)
{
    return measure::bandPowerDb (spectrum, rate, hz / 1.12, hz * 1.12);
}

std::vector<double> spectrumOf (const std::vector<float>& d)
{
    return measure::averagePowerSpectrum (d.data(), (int) d.size());
}
} // namespace

TEST (NoiseSource, SameSeedRepeatsAndChannelsDiffer)
{
    for (int colour : { NoiseSource::white, NoiseSource::pink, NoiseSource::brown })
    {
        SCOPED_TRACE (colour);
        const auto a = renderNoise (colour, 4096);
        const auto b = renderNoise (colour, 4096);
        const auto right = renderNoise (colour, 4096, NoiseSource::rightSeed);
        EXPECT_EQ (a, b);
        EXPECT_NE (a, right);
    }

    // prepare restarts the sequence and clears the filters.
    NoiseSource noise;
    noise.prepare (rate, NoiseSource::leftSeed);
    noise.setColour (NoiseSource::pink);
    for (int i = 0; i < 1000; ++i)
        noise.next();
    noise.prepare (rate, NoiseSource::leftSeed);
    const auto fresh = renderNoise (NoiseSource::pink, 16);
    for (float expected : fresh)
        EXPECT_EQ (noise.next(), expected);
}

TEST (NoiseSource, WhiteIsFlatAndFullRange)
{
    const auto w = renderNoise (NoiseSource::white, 1 << 20);
    const auto spectrum = spectrumOf (w);
    const double reference = densityAt (spectrum, 1000.0);
    for (double hz : { 60.0, 250.0, 4000.0, 12000.0, 20000.0 })
        EXPECT_NEAR (densityAt (spectrum, hz), reference, 0.75) << hz;

    EXPECT_NEAR (measure::rms (w.data(), (int) w.size()), 0.57735, 0.005); // uniform in [-1, 1)
    EXPECT_LE (measure::peak (w.data(), (int) w.size()), 1.0f);
}

TEST (NoiseSource, PinkAndBrownFallPerOctave)
{
    struct Case { int colour; double dbPerOctave; double lowHz; double highHz; };
    for (const Case c : { Case { NoiseSource::pink, -3.0, 50.0, 6400.0 },
                          Case { NoiseSource::brown, -6.0, 200.0, 6400.0 } })
    {
        SCOPED_TRACE (c.colour);
        const auto d = renderNoise (c.colour, 1 << 21);
        const auto spectrum = spectrumOf (d);

        int octaves = 0;
        for (double hz = c.lowHz; hz * 2.0 <= c.highHz; hz *= 2.0, ++octaves)
            EXPECT_NEAR (densityAt (spectrum, hz * 2.0) - densityAt (spectrum, hz), c.dbPerOctave, 1.0) << hz;

        const double overall = (densityAt (spectrum, c.highHz) - densityAt (spectrum, c.lowHz)) / octaves;
        EXPECT_NEAR (overall, c.dbPerOctave, 0.4);
        EXPECT_TRUE (std::all_of (d.begin(), d.end(), [] (float s) { return std::abs (s) <= 1.0f; }));
    }
}

TEST (NoiseSource, ColourSwitchActsAtOnceAndUnknownIsSilent)
{
    NoiseSource a, b;
    a.prepare (rate, NoiseSource::leftSeed);
    b.prepare (rate, NoiseSource::leftSeed);
    a.setColour (NoiseSource::brown);
    b.setColour (NoiseSource::white);

    // Same white source underneath: after the switch, a's next sample is b's white sample.
    a.next();
    b.next();
    a.setColour (NoiseSource::white);
    EXPECT_EQ (a.next(), b.next());

    a.setColour (7);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (a.next(), 0.0f);
}

TEST (NoiseSource, FramedPairFillSplitsTwoFillsToTheBit)
{
    // The voice's layout: per frame of three, the first sample to one buffer, the next two to
    // another. Over frame counts that leave running state for the next call, both channels must
    // hold exactly what plain fills give, and each source must go on as its twin does.
    const int colours[][2] = { { NoiseSource::pink, NoiseSource::pink }, { NoiseSource::pink, NoiseSource::white },
                               { NoiseSource::brown, NoiseSource::white } };
    for (const auto& colour : colours)
    {
        NoiseSource framed[2], single[2];
        for (auto* sources : { framed, single })
            for (int ch = 0; ch < 2; ++ch)
            {
                sources[ch].prepare (48000.0, ch == 0 ? NoiseSource::leftSeed : NoiseSource::rightSeed);
                sources[ch].setColour (colour[ch]);
            }

        for (int frames : { 1, 5, 64, 512 })
        {
            std::vector<float> first[2], rest[2], plain[2];
            for (int ch = 0; ch < 2; ++ch)
            {
                first[ch].assign ((size_t) frames, 0.0f);
                rest[ch].assign ((size_t) (2 * frames), 0.0f);
                plain[ch].assign ((size_t) (3 * frames), 0.0f);
                single[ch].fill (plain[ch].data(), 3 * frames);
            }
            NoiseSource::fillPairFrames (framed[0], framed[1], first[0].data(), first[1].data(), rest[0].data(),
                                         rest[1].data(), frames);

            for (int ch = 0; ch < 2; ++ch)
                for (int f = 0; f < frames; ++f)
                {
                    const float* expected = plain[ch].data() + 3 * f;
                    const float got[3] = { first[ch][(size_t) f], rest[ch][(size_t) (2 * f)], rest[ch][(size_t) (2 * f + 1)] };
                    ASSERT_EQ (0, std::memcmp (got, expected, sizeof (got)))
                        << "colours " << colour[0] << "/" << colour[1] << ", channel " << ch << ", frames " << frames << ", frame " << f;
                }
        }
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ (framed[ch].next(), single[ch].next());
    }
}

TEST (NoiseSource, SkipMovesOnAsThatManySamplesWould)
{
    // A silent noise jumps ahead instead of stepping: after any skip it must go on exactly as
    // a twin that drew every sample. Counts cover one step, odd counts and many jump bits.
    for (int colour : { (int) NoiseSource::white, (int) NoiseSource::pink, (int) NoiseSource::brown })
    {
        NoiseSource skipped, stepped;
        for (auto* source : { &skipped, &stepped })
        {
            source->prepare (48000.0, NoiseSource::rightSeed);
            source->setColour (colour);
        }
        for (int count : { 0, 1, 3, 192, 1000, 65537 })
        {
            skipped.skip (count);
            for (int i = 0; i < count; ++i)
                stepped.next();
            ASSERT_EQ (skipped.next(), stepped.next()) << "colour " << colour << ", count " << count;
        }
    }
}
