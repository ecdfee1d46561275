// Envelope shape on the rendered voice, and the idle voice that touches nothing.
#include "core/dsp/SmoothedParameters.h"
#include "support/AudioMeasure.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
/** RMS of channel 0 in a 10 ms window centred on a time. */
double levelAt (const juce::AudioBuffer<float>& out, double seconds, double rate)
{
    // Half-window of 240 samples at 48 kHz, so a time of 0.1 s reads samples 4560 to 5039; callers
    // must keep that window inside the buffer.
    const int half = (int) (0.005 * rate);
    return measure::rms (out.getReadPointer (0) + (int) (seconds * rate) - half, 2 * half);
}
} // namespace

TEST (VoiceLifecycle, AmpEnvelopeFollowsItsParametersAndEndsInSilence)
{
    const double rate = 48000.0;
    ProcessorHarness h (rate, 512);
    // Zeroes slot 1's amount so the matrix does not shape the levels the envelope checks measure.
    h.set ("mod1Amount", 0.0f);
    h.set ("ampAttack", 0.1f);
    h.set ("ampDecay", 0.2f);
    h.set ("ampSustain", 0.5f);
    h.set ("ampRelease", 0.2f);

    // Note-on at sample 0 and note-off at 0.6 s: the attack peaks at 0.1 s, the decay reaches
    // sustain at 0.3 s and the release ends at 0.8 s, all inside the 1.2 s render.
    const auto out = h.render ((int) (1.2 * rate), { ProcessorHarness::noteOn (0, 69), ProcessorHarness::noteOff ((int) (0.6 * rate), 69) });

    // The end of the attack is the reference for every ratio below; the assert keeps a near-silent
    // render from passing them by accident.
    const double top = levelAt (out, 0.1, rate);
    ASSERT_GT (top, 0.05);
    EXPECT_NEAR (levelAt (out, 0.05, rate) / top, 0.5, 0.06);   // linear attack
    // 0.2 s is 0.1 s into the 0.2 s decay, so a straight fall from 1 to 0.5 stands at 0.75.
    EXPECT_NEAR (levelAt (out, 0.2, rate) / top, 0.75, 0.06);   // half way down the decay
    EXPECT_NEAR (levelAt (out, 0.5, rate) / top, 0.5, 0.04);    // sustain
    // 0.7 s is 0.1 s into the 0.2 s release from 0.5, so a straight fall stands at 0.25.
    EXPECT_NEAR (levelAt (out, 0.7, rate) / top, 0.25, 0.04);   // half way through the release

    // 10 ms past the end of the release; both channels must hold exact zeros, not merely small
    // values.
    const int silentFrom = (int) (0.81 * rate);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = silentFrom; i < out.getNumSamples(); ++i)
            ASSERT_EQ (out.getSample (ch, i), 0.0f) << i;

    EXPECT_FALSE (h.engine().isSounding());
}

TEST (VoiceLifecycle, IdleVoiceLeavesBufferAndStateAlone)
{
    ProcessorHarness h (48000.0, 512);
    // By sample 24000 the note must be over with the default release; the assert below requires
    // the voice to have stopped.
    h.render (24000, { ProcessorHarness::noteOn (0, 60), ProcessorHarness::noteOff (2000, 60) });
    auto& engine = h.engine();
    ASSERT_FALSE (engine.isSounding());

    const auto chunks = engine.getRenderedChunkCount();
    // The new level gives the smoother a target, so any smoothing done during the idle render
    // would move the value read after it.
    h.set ("osc1Level", -30.0f);
    const float levelBefore = engine.getSmoothedValue (slotOsc1Level);

    // Filled with 0.25 so that any write by the engine, zeros included, shows up.
    juce::AudioBuffer<float> marked (2, 512);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (marked.getWritePointer (ch), 0.25f, 512);

    engine.render (marked, 0, 512);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (marked.getSample (ch, i), 0.25f);
    EXPECT_EQ (engine.getRenderedChunkCount(), chunks);
    EXPECT_EQ (engine.getSmoothedValue (slotOsc1Level), levelBefore);
}

TEST (VoiceLifecycle, SecondNoteGlidesOnlyWithAGlideTime)
{
    for (float glide : { 0.0f, 0.1f })
    {
        ProcessorHarness h (48000.0, 512);
        h.set ("glideTime", glide);
        // 0.1 s of note 57 first, so the glide starts from 57.
        h.render (4800, { ProcessorHarness::noteOn (0, 57) });
        EXPECT_EQ (h.engine().getGlideNote(), 57.0f);
        // Legato second note with no note-off, checked after only 10 ms; that is well short of a
        // 0.1 s glide, so with a glide time the note is still on its way.
        h.render (480, { ProcessorHarness::noteOn (0, 69) });
        const float note = h.engine().getGlideNote();
        if (glide == 0.0f)
            EXPECT_EQ (note, 69.0f);
        else
            EXPECT_TRUE (note > 57.0f && note < 69.0f) << note;
    }
}

namespace
{
/** Phase (radians, -pi..pi) of a 440 Hz tone measured from sample `origin` on. */
double phaseFrom (const juce::AudioBuffer<float>& out, int origin, double rate)
{
    const double hz = 440.0, pi = 3.14159265358979323846;
    // Skips 0.05 s after `origin` and correlates 0.1 s, exactly 44 cycles of 440 Hz, against a
    // cosine and sine whose angle is counted from `origin`.
    const int first = origin + (int) (0.05 * rate), n = (int) (0.1 * rate);
    double re = 0.0, im = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double angle = 2.0 * pi * hz * (first + i - origin) / rate;
        re += out.getSample (0, first + i) * std::cos (angle);
        im += out.getSample (0, first + i) * std::sin (angle);
    }
    return std::atan2 (im, re);
}

double wrappedDifference (double a, double b)
{
    const double pi = 3.14159265358979323846;
    // Wraps into [-pi, pi], so phases of 3.1 and -3.1 differ by about 0.08, not 6.2.
    return std::remainder (a - b, 2.0 * pi);
}
} // namespace

TEST (VoiceLifecycle, PhaseModeDecidesWhichNoteOnsRestartTheOscillators)
{
    const double rate = 48000.0, pi = 3.14159265358979323846;
    const int second = 4855;   // about half a cycle of 440 Hz past a whole number of cycles

    auto render = [&] (float phaseMode, bool releaseBetween)
    {
        ProcessorHarness h (rate, 512);
        h.set ("phaseMode", phaseMode);
        h.set ("ampRelease", 0.001f);
        std::vector<ProcessorHarness::Event> events { ProcessorHarness::noteOn (0, 69) };
        if (releaseBetween)
            events.push_back (ProcessorHarness::noteOff (second - 400, 69));
        events.push_back (ProcessorHarness::noteOn (second, 69));
        return h.render (second + (int) (0.2 * rate), events);
    };

    ProcessorHarness fresh (rate, 512);
    const double reference = phaseFrom (fresh.renderNote (69, 0.2f), 0, rate);
    // 4855 × 440 / 48000 ≈ 44.504 cycles, so a phase carried on from the first note lands about pi
    // from a restart, and the two expectations cannot both pass.
    const double carriedOn = reference + 2.0 * pi * 440.0 * second / rate;

    // Mode 2 restarts on every note-on, mode 0 never, and mode 1 only when the note starts from
    // silence.
    EXPECT_NEAR (wrappedDifference (phaseFrom (render (2.0f, false), second, rate), reference), 0.0, 0.2);   // "per"
    EXPECT_NEAR (wrappedDifference (phaseFrom (render (0.0f, false), second, rate), carriedOn), 0.0, 0.2);   // "free"
    EXPECT_NEAR (wrappedDifference (phaseFrom (render (1.0f, false), second, rate), carriedOn), 0.0, 0.2);   // "first", sounding
    EXPECT_NEAR (wrappedDifference (phaseFrom (render (1.0f, true), second, rate), reference), 0.0, 0.2);    // "first", from silence
}
