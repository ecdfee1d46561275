// Pitch of the rendered voice: note, offsets, detune modes, spread, beat, octave and bend,
// measured on the processor's output; and the pitch arithmetic on its own.
#include "core/dsp/PitchCalculator.h"
#include "support/AudioMeasure.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

using namespace orvanth::dsp;

namespace
{
constexpr float measureSeconds = 1.0f;
// Each held note renders 1 s, and its frequency is measured on the last 0.75 s.
constexpr float settleSeconds = 0.25f;

/** The values of the "init clean" preset that differ from the parameter defaults. */
void applyInitialPreset (ProcessorHarness& h)
{
    h.set ("ampRelease", 0.18f);
    h.set ("mod1Amount", 0.4f);
}

/** Frequency of each output channel of a held note, measured after the attack. */
std::pair<double, double> renderedFrequencies (ProcessorHarness& h, int note,
                                               const std::vector<ProcessorHarness::Event>& extra = {})
{
    std::vector<ProcessorHarness::Event> events { ProcessorHarness::noteOn (0, note) };
    // Extra events follow the note-on in the same render, each at its own sample offset.
    events.insert (events.end(), extra.begin(), extra.end());
    const auto out = h.render ((int) (measureSeconds * h.sampleRate()), events);
    const int skip = (int) (settleSeconds * h.sampleRate());
    const int n = out.getNumSamples() - skip;
    return { measure::frequency (out.getReadPointer (0) + skip, n, h.sampleRate()),
             measure::frequency (out.getReadPointer (1) + skip, n, h.sampleRate()) };
}

/** Osc 2 alone, without mono-low, so each channel carries one osc 2 channel. */
void soloOsc2 (ProcessorHarness& h)
{
    // At -60, osc 1 stays out of the measured frequency; with mono-low off, each channel keeps its
    // own osc 2 tone rather than a narrowed side.
    h.set ("osc1Level", -60.0f);
    h.set ("osc2Level", 0.0f);
    h.set ("monoLowEnabled", 0.0f);
}
} // namespace

TEST (VoicePitch, Note69IsA440AtEveryRate)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        ProcessorHarness h (rate, 512);
        applyInitialPreset (h);
        const auto [left, right] = renderedFrequencies (h, 69);
        EXPECT_NEAR (left, 440.0, 0.5) << rate;
        EXPECT_NEAR (right, 440.0, 0.5) << rate;
    }
}

TEST (VoicePitch, OffsetsDetuneSpreadBeatAndOctave)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, float>> settings;
        double left, right;
    };

    const double f = 440.0;
    // 10 cents above 440 Hz, about 442.55 Hz.
    const double cents10 = f * std::pow (2.0, 10.0 / 1200.0);
    // These expectations read octave 3 as +1 and 0 as -2. With spread in cents mode, the right
    // channel takes the inverse ratio and the beat with its sign turned: 440²/442.55 − 3 ≈ 434.46
    // Hz. In hertz mode, 440 + 5 + 2 gives 447 Hz.
    const std::vector<Case> cases {
        { "semitone 7, fine +50", { { "osc1Semitone", 7.0f }, { "osc1Fine", 50.0f } }, 678.57, 678.57 },
        { "octave +1", { { "octave", 3.0f } }, 880.0, 880.0 },
        { "octave -2", { { "octave", 0.0f } }, 110.0, 110.0 },
        { "osc 2 +10 cents", { { "osc2Detune", 10.0f } }, 442.55, 442.55 },
        { "cents, spread 1, beat 3", { { "osc2Detune", 10.0f }, { "stereoWidth", 1.0f }, { "reeseBeat", 3.0f } },
          cents10 + 3.0, f * f / cents10 - 3.0 },
        { "hertz 5 with beat 2", { { "detuneMode", 1.0f }, { "osc2DetuneHz", 5.0f }, { "reeseBeat", 2.0f } }, 447.0, 447.0 },
        { "hertz, spread 0.5", { { "detuneMode", 1.0f }, { "osc2DetuneHz", 6.0f }, { "reeseSpread", 0.5f } }, 446.0, 440.0 },
        { "hertz, spread 1", { { "detuneMode", 1.0f }, { "osc2DetuneHz", -8.0f }, { "stereoWidth", 0.4f }, { "reeseSpread", 0.6f } },
          432.0, 448.0 },
        { "osc 2 semitone -5 with detune", { { "osc2Semitone", -5.0f }, { "osc2Detune", 10.0f } },
          cents10 * std::pow (2.0, -5.0 / 12.0), cents10 * std::pow (2.0, -5.0 / 12.0) },
        // The beat phase on the pitch works the pitch sample by sample; it stands still here
        // (no beat), so the offsets alone set the pitch.
        { "semitone 7, the beat phase on the pitch", { { "osc1Semitone", 7.0f }, { "mod1Source", 12.0f }, { "mod1Dest", 7.0f } },
          f * std::pow (2.0, 7.0 / 12.0), f * std::pow (2.0, 7.0 / 12.0) },
        { "osc 2 semitone -5, fine -30, the beat phase on the pitch",
          { { "osc2Semitone", -5.0f }, { "osc2Fine", -30.0f }, { "mod1Source", 12.0f }, { "mod1Dest", 7.0f } },
          f * std::pow (2.0, -5.3 / 12.0), f * std::pow (2.0, -5.3 / 12.0) },
    };

    for (const auto& c : cases)
    {
        // A fresh harness per case keeps one case's settings out of the next.
        ProcessorHarness h (48000.0, 512);
        applyInitialPreset (h);
        // Cases whose names contain "osc 2", "hertz" or "cents" solo osc 2, while the rest also
        // hear osc 1, so the name decides what is measured.
        const bool osc2Case = std::string (c.name).find ("osc 2") != std::string::npos
                              || std::string (c.name).find ("hertz") != std::string::npos
                              || std::string (c.name).find ("cents") != std::string::npos;
        if (osc2Case)
            soloOsc2 (h);
        for (const auto& [id, value] : c.settings)
            h.set (id, value);

        const auto [left, right] = renderedFrequencies (h, 69);
        EXPECT_NEAR (left, c.left, 0.5) << c.name;
        EXPECT_NEAR (right, c.right, 0.5) << c.name;
    }
}

TEST (VoicePitch, PitchWheelBendsByTwoSemitones)
{
    ProcessorHarness h (48000.0, 512);
    applyInitialPreset (h);
    const auto up = renderedFrequencies (h, 69, { { 0, juce::MidiMessage::pitchWheel (1, 16383) } });
    // 16383 is 8191 steps above the centre 8192, so the bend falls just short of +2 semitones; 0
    // gives a full -2.
    EXPECT_NEAR (up.first, 440.0 * std::pow (2.0, (8191.0 / 8192.0 * 2.0) / 12.0), 0.5);

    ProcessorHarness d (48000.0, 512);
    applyInitialPreset (d);
    const auto down = renderedFrequencies (d, 69, { { 0, juce::MidiMessage::pitchWheel (1, 0) } });
    EXPECT_NEAR (down.first, 440.0 * std::pow (2.0, -2.0 / 12.0), 0.5);
}

TEST (VoicePitch, ResetAllControllersBringsBendWheelAndPressureBackBeforeTheNextNote)
{
    // A take ends with the bend up two semitones and the mod wheel and pressure held, then
    // the host resets the controllers (or does not): the next note, with no bend sent.
    struct Case
    {
        bool reset;
        double frequency;
        float wheelAndPressure;
    };
    // Without a reset, the bend stays at its top, 8191/8192 of two semitones, within 0.5 Hz of the
    // +2 semitone figure; wheel and pressure keep 100/127.
    const Case cases[] { { true, 440.0, 0.0f }, { false, 440.0 * std::pow (2.0, 2.0 / 12.0), 100.0f / 127.0f } };

    for (const auto& c : cases)
    {
        ProcessorHarness h (48000.0, 512);
        applyInitialPreset (h);
        std::vector<ProcessorHarness::Event> take { ProcessorHarness::noteOn (0, 57), { 100, juce::MidiMessage::pitchWheel (1, 16383) },
                                                    { 200, juce::MidiMessage::controllerEvent (1, 1, 100) },
                                                    { 300, juce::MidiMessage::channelPressureChange (1, 100) },
                                                    ProcessorHarness::noteOff (2000, 57) };
        if (c.reset)
            take.push_back ({ 2400, juce::MidiMessage::controllerEvent (1, 121, 0) });
        h.render (4800, take);

        EXPECT_FLOAT_EQ (h.engine().modWheel.load(), c.wheelAndPressure) << c.reset;
        EXPECT_FLOAT_EQ (h.engine().aftertouch.load(), c.wheelAndPressure) << c.reset;
        // The next note plays on the same harness with no bend sent, so it shows whatever bend
        // survived.
        EXPECT_NEAR (renderedFrequencies (h, 69).first, c.frequency, 0.5) << c.reset;
    }
}

TEST (VoicePitch, OctaveChangeMovesTheHeldNote)
{
    ProcessorHarness h (48000.0, 512);
    applyInitialPreset (h);
    h.render (4800, { ProcessorHarness::noteOn (0, 57) });
    // Octave 3 is +1, moving the held note 57 from 220 to 440 Hz without a new note-on; the
    // measurement skips the first 0.1 s.
    h.set ("octave", 3.0f);
    const auto out = h.render (48000);
    EXPECT_NEAR (measure::frequency (out.getReadPointer (0) + 4800, 43200, 48000.0), 440.0, 0.5);
}

TEST (PitchArithmetic, NotesRatiosAndDetune)
{
    EXPECT_FLOAT_EQ (pitch::noteToHz (69.0f), 440.0f);
    EXPECT_NEAR (pitch::noteToHz (81.0f), 880.0f, 1.0e-3f);
    EXPECT_EQ (pitch::semitoneRatio (0.0f), 1.0f);
    // 7.5 semitones: 440 × 2^(7.5/12) ≈ 678.57 Hz.
    EXPECT_NEAR (440.0f * pitch::semitoneRatio (7.5f), 678.57f, 0.01f);
    EXPECT_NEAR (440.0f * pitch::centsRatio (10.0f), 442.55f, 0.01f);

    pitch::Osc2Detuner detune;
    // Spread 0: both channels alike; a beat moves both, so their difference stays 0.
    auto same = detune (false, 440.0f, 0.0f, 0.0f, 2.0f, 0.0f);
    // A beat of 2 adds 2 Hz to both channels.
    EXPECT_FLOAT_EQ (same.left, 442.0f);
    EXPECT_FLOAT_EQ (same.right, 442.0f);
    // Spread 1 in cents mode: inverse ratio and subtracted beat on the right.
    auto wide = detune (false, 440.0f, 100.0f, 0.0f, 1.0f, 1.0f);
    // 100 cents is one semitone, so left is about 466.16 + 1 Hz and right about 415.30 − 1 Hz.
    EXPECT_NEAR (wide.left, 440.0f * std::pow (2.0f, 1.0f / 12.0f) + 1.0f, 1.0e-3f);
    EXPECT_NEAR (wide.right, 440.0f / std::pow (2.0f, 1.0f / 12.0f) - 1.0f, 1.0e-3f);
    // Hertz mode with spread 0.5: the right channel has neither detune nor beat.
    auto half = detune (true, 440.0f, 0.0f, 4.0f, 2.0f, 0.5f);
    // 440 Hz plus 4 Hz of detune plus a 2 Hz beat.
    EXPECT_FLOAT_EQ (half.left, 446.0f);
    EXPECT_FLOAT_EQ (half.right, 440.0f);
}

TEST (PitchArithmetic, DriftWalkIsBoundedFrozenAtZeroAndRepeatable)
{
    pitch::DriftWalk a, b;
    // Both walks are prepared alike and must give the same sequence, sample by sample.
    a.prepare (48000.0);
    b.prepare (48000.0);
    // The ratio must stay within ±60 cents, with 0.01% allowed for rounding.
    const float maxRatio = std::pow (2.0f, 60.0f / 1200.0f);
    bool moved = false;
    for (int i = 0; i < 48000; ++i)
    {
        const float r = a.next (1.0f);
        ASSERT_EQ (r, b.next (1.0f));
        ASSERT_LE (r, maxRatio * 1.0001f);
        ASSERT_GE (r, 1.0f / maxRatio / 1.0001f);
        // At least one step away from 1 shows that the walk moved at all.
        moved = moved || r != 1.0f;
    }
    EXPECT_TRUE (moved);

    const float before = a.getValue();
    // Amount 0 returns exactly 1 and leaves the walk's value where it stood.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (a.next (0.0f), 1.0f);
    EXPECT_EQ (a.getValue(), before);
}

TEST (VoicePitch, SubFollowsBendButNotDriftOrOscillatorOffsets)
{
    struct Case { const char* name; std::vector<std::pair<const char*, float>> settings; int wheel; double hz; };
    // Sub an octave below note 69, bent by the top of the wheel: 8191/8192 of two semitones.
    const double bent = 220.0 * std::pow (2.0, (8191.0 / 8192.0 * 2.0) / 12.0);
    // Osc semitones and drift leave the sub at 220 Hz; its own 7 semitones and 50 cents give 220 ×
    // 2^(7.5/12); subOctave 0 puts it two octaves down at 110 Hz.
    const std::vector<Case> cases {
        { "octave below", {}, 8192, 220.0 },
        { "offsets and drift ignored", { { "osc1Semitone", 7.0f }, { "osc2Semitone", -5.0f }, { "oscDrift", 1.0f } }, 8192, 220.0 },
        { "own semitone and fine", { { "subSemitone", 7.0f }, { "subFine", 50.0f } }, 8192, 220.0 * std::pow (2.0, 7.5 / 12.0) },
        { "two octaves below", { { "subOctave", 0.0f } }, 8192, 110.0 },
        { "bend", {}, 16383, bent },
    };

    for (const auto& c : cases)
    {
        ProcessorHarness h (48000.0, 512);
        applyInitialPreset (h);
        // With osc 1 and osc 2 at -60, the sub at 0 dB is the tone measured on both channels.
        h.set ("osc1Level", -60.0f);
        h.set ("osc2Level", -60.0f);
        h.set ("subLevel", 0.0f);
        h.set ("subMode", 0.0f);
        for (const auto& [id, value] : c.settings)
            h.set (id, value);

        // Wheel value 8192 is the centre, so those cases have no bend.
        const auto [left, right] = renderedFrequencies (h, 69, { { 0, juce::MidiMessage::pitchWheel (1, c.wheel) } });
        EXPECT_NEAR (left, c.hz, 0.5) << c.name;
        EXPECT_NEAR (right, c.hz, 0.5) << c.name;
    }
}
