// The voice's output stage seen from the processor: latency, fade-in, mono-low narrowing,
// mono output and the stereo mode that does not touch the sound.
#include "core/dsp/OnePoleHighPass.h"
#include "support/AudioMeasure.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace orvanth::dsp;

namespace
{
constexpr double pi = 3.14159265358979323846;

/** Phase (radians) of a tone of known frequency in a run of samples, relative to
    cos(2 pi f n / rate) with n counted from `firstIndex`. */
double tonePhase (const float* data, int firstIndex, int numSamples, double hz, double rate)
{
    double re = 0.0, im = 0.0;
    for (int n = 0; n < numSamples; ++n)
    {
        const double angle = 2.0 * pi * hz * (firstIndex + n) / rate;
        re += data[n] * std::cos (angle);
        im += data[n] * std::sin (angle);
    }
    return std::atan2 (im, re);
}

/** |H| of the one-pole high-pass y = (x + y1 - x1) c at a frequency. */
double onePoleHighPassGain (double cutoff, double hz, double rate)
{
    const double c = std::exp (-2.0 * pi * cutoff / rate);
    const std::complex<double> z1 = std::polar (1.0, -2.0 * pi * hz / rate);
    return std::abs (c * (1.0 - z1) / (1.0 - c * z1));
}
} // namespace

TEST (VoiceOutputStage, ReportedLatencyMatchesTheDelayOfTheOutput)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        ProcessorHarness h (rate, 512);
        const int reported = h.processor().getLatencySamples();
        EXPECT_EQ (reported, h.engine().getLatencySamples());

        // Osc 1 restarts at phase 0 on the note-on, so the ideal output is cos(2 pi f n / rate)
        // from the note-on sample; its phase lag on the output is the voice's delay. The
        // filter is bypassed: its phase is the sound's, not the latency's.
        h.set ("osc2Level", -60.0f);
        h.set ("filterEnabled", 0.0f);
        const int note = 84;
        const double hz = 440.0 * std::pow (2.0, (note - 69) / 12.0);
        const auto out = h.renderNote (note, 0.5f);
        const int first = (int) (0.2 * rate), length = (int) (0.25 * rate);
        const double lag = tonePhase (out.getReadPointer (0) + first, first, length, hz, rate);
        const double delaySamples = lag / (2.0 * pi * hz) * rate;

        EXPECT_LT (std::abs (delaySamples - reported), 1.0) << rate << " Hz: delay " << delaySamples;

        // The rate did not change: the same figure after another prepare.
        h.processor().prepareToPlay (rate, 512);
        EXPECT_EQ (h.processor().getLatencySamples(), reported);
    }
}

TEST (VoiceOutputStage, NoteFromSilenceStartsAtZeroAndFadesIn)
{
    ProcessorHarness h (48000.0, 512);
    h.set ("ampAttack", 0.001f);
    const int at = 300;
    const auto out = h.render (4800, { ProcessorHarness::noteOn (at, 60) });

    for (int ch = 0; ch < 2; ++ch)
    {
        const float* d = out.getReadPointer (ch);
        for (int i = 0; i <= at; ++i)
            ASSERT_EQ (d[i], 0.0f) << "channel " << ch << " sample " << i;
    }

    // A 3 ms smoothstep: small at first, the full tone once it is over.
    const int fade = (int) std::lround (0.003 * 48000.0);
    EXPECT_LT (measure::peak (out.getReadPointer (0) + at, fade / 4), 0.1f * measure::peak (out.getReadPointer (0) + at + 2 * fade, 2000));
    EXPECT_GT (measure::peak (out.getReadPointer (0) + at + 2 * fade, 2000), 0.05f);
}

TEST (VoiceOutputStage, MonoLowNarrowsALowSideComponent)
{
    // Osc 2 alone in hertz mode with full spread: left at f + d, right at f - d.
    // The side signal then holds the left tone at f + d = 50 Hz.
    const double rate = 48000.0;
    const int note = 24;
    const double f = 440.0 * std::pow (2.0, (note - 69) / 12.0);
    const double d = 50.0 - f;

    auto sideAndMid = [&] (bool monoLow)
    {
        ProcessorHarness h (rate, 512);
        h.set ("osc1Level", -60.0f);
        h.set ("osc2Level", 0.0f);
        h.set ("detuneMode", 1.0f);
        h.set ("osc2DetuneHz", (float) d);
        h.set ("stereoWidth", 1.0f);
        h.set ("monoLowEnabled", monoLow ? 1.0f : 0.0f);
        h.set ("monoLowFreq", 120.0f);
        const auto out = h.renderNote (note, 2.0f);

        const int first = (int) rate, n = (int) rate;
        std::vector<float> side ((size_t) n), mid ((size_t) n);
        for (int i = 0; i < n; ++i)
        {
            const float l = out.getSample (0, first + i), r = out.getSample (1, first + i);
            side[(size_t) i] = 0.5f * (l - r);
            mid[(size_t) i] = 0.5f * (l + r);
        }
        return std::pair<double, double> { measure::dbAtFrequency (side.data(), n, rate, 50.0),
                                           measure::dbAtFrequency (mid.data(), n, rate, 50.0) };
    };

    const auto wide = sideAndMid (false);
    const auto narrow = sideAndMid (true);
    const double expectedDb = 20.0 * std::log10 (onePoleHighPassGain (120.0, 50.0, rate));

    EXPECT_NEAR (expectedDb, 20.0 * std::log10 (0.385), 0.2);
    EXPECT_NEAR (narrow.first - wide.first, expectedDb, 0.3);
    EXPECT_NEAR (narrow.second, wide.second, 0.1);
}

TEST (VoiceOutputStage, HighSideComponentKeepsItsWidth)
{
    const double rate = 48000.0;
    auto sideLevel = [&] (bool monoLow)
    {
        ProcessorHarness h (rate, 512);
        h.set ("osc1Level", -60.0f);
        h.set ("osc2Level", 0.0f);
        h.set ("detuneMode", 1.0f);
        h.set ("osc2DetuneHz", 20.0f);
        h.set ("stereoWidth", 1.0f);
        h.set ("monoLowEnabled", monoLow ? 1.0f : 0.0f);
        const auto out = h.renderNote (95, 1.0f);
        std::vector<float> side (24000);
        for (int i = 0; i < 24000; ++i)
            side[(size_t) i] = 0.5f * (out.getSample (0, 24000 + i) - out.getSample (1, 24000 + i));
        return measure::rms (side.data(), 24000);
    };

    EXPECT_NEAR (sideLevel (true) / sideLevel (false), 1.0, 0.01);
}

TEST (VoiceOutputStage, MonoBusCarriesTheSumAtMinusThreeDecibels)
{
    ProcessorHarness stereo (48000.0, 512, 2), mono (48000.0, 512, 1);
    const auto s = stereo.renderNote (57, 0.3f);
    const auto m = mono.renderNote (57, 0.3f);
    ASSERT_EQ (m.getNumChannels(), 1);
    for (int i = 0; i < s.getNumSamples(); ++i)
        ASSERT_NEAR (m.getSample (0, i), (s.getSample (0, i) + s.getSample (1, i)) * 0.7071068f, 1.0e-6f) << i;
}

TEST (VoiceOutputStage, StereoModeDoesNotChangeTheSound)
{
    auto renderWith = [] (float stereoMode)
    {
        ProcessorHarness h (48000.0, 512);
        h.set ("stereoMode", stereoMode);
        h.set ("stereoWidth", 0.7f);
        h.set ("osc2Level", -6.0f);
        h.set ("osc2Detune", 12.0f);
        return h.renderNote (52, 0.5f);
    };

    const auto a = renderWith (0.0f), b = renderWith (1.0f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i));
}

TEST (OnePoleHighPassFilter, BlocksDcAndLimitsItsCutoff)
{
    OnePoleHighPass blocker;
    blocker.prepare (48000.0, 10.0f);
    float y = 1.0f;
    for (int i = 0; i < 48000; ++i)
        y = blocker.process (1.0f);
    EXPECT_LT (std::abs (y), 1.0e-3f);   // a second of DC is gone through 10 Hz

    blocker.setCutoff (40000.0f);
    EXPECT_FLOAT_EQ (blocker.cutoff, 0.45f * 48000.0f);
    blocker.setCutoff (-5.0f);
    EXPECT_EQ (blocker.cutoff, 0.0f);
    EXPECT_EQ (blocker.coefficient, 1.0f);

    OnePoleHighPass unprepared;
    unprepared.sampleRate = 0.0;
    unprepared.setCutoff (30000.0f);
    EXPECT_EQ (unprepared.cutoff, 20000.0f);
    EXPECT_EQ (unprepared.coefficient, 0.0f);
}
