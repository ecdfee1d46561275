// The voice engine's lifecycle seen from outside: prepare, note-on with its
// octave shift, glide and legato, release, chunked rendering, the untouched
// buffer of an idle voice and the reported latency.
#include "core/processor/OrvanthAudioProcessor.h"
#include "core/dsp/SynthEngine.h"
#include "support/EngineAccess.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvanth::dsp;

namespace
{
constexpr double rate = 48000.0;
constexpr float pattern = 0.123f;

/** A stand-alone engine bound to a processor's parameter tree. */
class EngineSpine : public ::testing::Test
{
protected:
    OrvanthAudioProcessor processor;
    SynthEngine engine { processor.parameterTree };

    void SetUp() override
    {
        set ("ampAttack", 0.001f);
        set ("ampSustain", 1.0f);
        set ("ampRelease", 0.01f);
        set ("glideTime", 0.0f);
        engine.prepare (rate, 512);
    }

    void set (const juce::String& id, float value)
    {
        auto* p = processor.parameterTree.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    /** Renders numSamples into a scratch buffer, in blocks of at most 512. */
    void run (int numSamples)
    {
        juce::AudioBuffer<float> scratch (2, 512);
        for (int done = 0; done < numSamples; done += 512)
        {
            scratch.clear();
            engine.render (scratch, 0, std::min (512, numSamples - done));
        }
    }

    void runUntilSilent()
    {
        run ((int) (0.1 * rate));
        ASSERT_FALSE (engine.isSounding());
    }

    static juce::AudioBuffer<float> patterned (int numSamples)
    {
        juce::AudioBuffer<float> b (2, numSamples);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < numSamples; ++i)
                b.setSample (ch, i, pattern * (float) (ch + 1) + 1.0e-3f * (float) i);
        return b;
    }

    static bool samePattern (const juce::AudioBuffer<float>& b, int from, int to)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = from; i < to; ++i)
                if (b.getSample (ch, i) != pattern * (float) (ch + 1) + 1.0e-3f * (float) i)
                    return false;
        return true;
    }
};
} // namespace

TEST_F (EngineSpine, OctaveShiftsTheNoteAndClampsItToTheMidiRange)
{
    struct Case { int octaveIndex, note; float target; };
    const Case cases[] = {
        { 2, 60, 60.0f }, { 0, 60, 36.0f }, { 1, 60, 48.0f }, { 3, 60, 72.0f }, { 4, 60, 84.0f },
        { 0, 10, 0.0f }, { 1, 5, 0.0f }, { 4, 120, 127.0f }, { 3, 127, 127.0f }, { 2, 0, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.octaveIndex) + " / " + juce::String (c.note));
        set ("octave", (float) c.octaveIndex);
        engine.noteOn (c.note, 0.8f, false);
        EXPECT_EQ (engine.currentNote, c.note);
        EXPECT_EQ (engine.getTargetNote(), c.target);
        EXPECT_EQ (engine.getGlideNote(), c.target);   // out of silence: no glide
        EXPECT_FLOAT_EQ (engine.getKey(), c.target / 127.0f);
        engine.allNotesOff();
        runUntilSilent();
    }
}

TEST_F (EngineSpine, OctaveChangedWhileHeldMovesTheNoteAtTheNextChunk)
{
    engine.noteOn (60, 1.0f, false);
    set ("octave", 3.0f);
    EXPECT_EQ (engine.getTargetNote(), 60.0f);
    run (64);
    EXPECT_EQ (engine.getTargetNote(), 72.0f);
    EXPECT_EQ (engine.getGlideNote(), 72.0f);   // glide time 0: it jumps
}

TEST_F (EngineSpine, GlideCoefficientFollowsTheGlideTime)
{
    auto* raw = processor.parameterTree.getRawParameterValue ("glideTime");
    const std::pair<float, float> cases[] = {
        { 0.0f, 1.0f },
        { 0.001f, (float) (1.0 - std::exp (-1.0 / (rate * 0.001))) },
        { 0.1f, (float) (1.0 - std::exp (-1.0 / (rate * 0.1))) },
        { 2.0f, (float) (1.0 - std::exp (-1.0 / (rate * 2.0))) },
        { 7.5f, (float) (1.0 - std::exp (-1.0 / (rate * 2.0))) },   // longer than 2 s counts as 2 s
        { -1.0f, 1.0f },
    };

    for (auto [seconds, expected] : cases)
    {
        raw->store (seconds);
        engine.noteOn (60, 1.0f, false);
        EXPECT_NEAR (engine.getGlideCoefficient(), expected, expected * 1.0e-4f) << seconds;
    }
}

TEST_F (EngineSpine, SecondNoteGlidesFromThePresentPitchAndJumpsWithoutGlide)
{
    set ("glideTime", 0.05f);
    engine.noteOn (48, 1.0f, false);
    EXPECT_EQ (engine.getGlideNote(), 48.0f);   // out of silence at once

    engine.noteOn (60, 1.0f, false);
    EXPECT_EQ (engine.getGlideNote(), 48.0f);
    const float c = engine.getGlideCoefficient();
    run (1);
    EXPECT_NEAR (engine.getGlideNote(), 48.0f + 12.0f * c, 1.0e-5f);

    // Half-way after 50 ms x ln 2, close after 0.5 s.
    run ((int) std::lround (rate * 0.05 * std::log (2.0)) - 1);
    EXPECT_NEAR (engine.getGlideNote(), 54.0f, 0.05f);
    run ((int) (rate * 0.5));
    EXPECT_NEAR (engine.getGlideNote(), 60.0f, 0.01f);

    // Glide time 0: the next note jumps.
    set ("glideTime", 0.0f);
    engine.noteOn (36, 1.0f, false);
    run (1);
    EXPECT_EQ (engine.getGlideNote(), 36.0f);

    // After the voice has fallen silent a new note starts at its own pitch.
    set ("glideTime", 0.5f);
    engine.allNotesOff();
    runUntilSilent();
    engine.noteOn (70, 1.0f, false);
    EXPECT_EQ (engine.getGlideNote(), 70.0f);
}

// A glide must end on its target. Stepping the absolute note number in single
// precision stalls once a step falls below half a float step of the note
// number: a 2 s glide at 48 kHz stops about 18 cents short, at 96 kHz about
// 37 cents. Enable once the glide keeps its distance to the target instead.
TEST_F (EngineSpine, LongGlideReachesItsTarget)
{
    for (double sampleRate : { 48000.0, 96000.0 })
    {
        SCOPED_TRACE (sampleRate);
        engine.prepare (sampleRate, 512);
        set ("glideTime", 2.0f);
        engine.noteOn (48, 1.0f, false);
        engine.noteOn (60, 1.0f, false);
        run ((int) (sampleRate * 24.0));   // twelve time constants
        EXPECT_NEAR (engine.getGlideNote(), 60.0f, 0.001f);
        engine.allNotesOff();
        runUntilSilent();
    }
}

TEST_F (EngineSpine, LegatoNoteOnDoesNotRetrigger)
{
    // A released voice runs out unless a note-on retriggers it.
    for (bool legato : { true, false })
    {
        SCOPED_TRACE (legato);
        engine.noteOn (48, 1.0f, false);
        run (512);
        engine.allNotesOff();
        engine.noteOn (52, 0.5f, legato);
        EXPECT_EQ (engine.currentNote, 52);
        EXPECT_EQ (engine.getTargetNote(), 52.0f);
        EXPECT_FLOAT_EQ (engine.getVelocity(), 0.5f);
        run ((int) (0.1 * rate));
        EXPECT_EQ (engine.isSounding(), ! legato);
        engine.allNotesOff();
        runUntilSilent();
    }
}

TEST_F (EngineSpine, AllNotesOffReleasesTheVoice)
{
    engine.noteOn (60, 1.2f, false);
    EXPECT_FLOAT_EQ (engine.getVelocity(), 1.0f);   // velocity clamped to 0..1
    EXPECT_TRUE (engine.isSounding());

    engine.allNotesOff();
    EXPECT_EQ (engine.currentNote, -1);
    EXPECT_TRUE (engine.isSounding());   // in its release
    run ((int) (0.1 * rate));
    EXPECT_FALSE (engine.isSounding());

    engine.allNotesOff();   // harmless when already silent
    EXPECT_EQ (engine.currentNote, -1);
}

TEST_F (EngineSpine, LongStretchesRenderAsSeveralChunks)
{
    struct Case { int maxBlock, chunkSize, stretch, chunks; };
    const Case cases[] = {
        { 512, 512, 2000, 4 }, { 512, 512, 512, 1 }, { 512, 512, 513, 2 },
        { 64, 64, 4096, 64 }, { 16, 64, 200, 4 }, { 1, 64, 64, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.maxBlock) + " / " + juce::String (c.stretch));
        engine.prepare (rate, c.maxBlock);
        EXPECT_EQ (engine.getChunkSize(), c.chunkSize);
        EXPECT_EQ (engine.getRenderedChunkCount(), 0u);

        engine.noteOn (60, 1.0f, false);
        juce::AudioBuffer<float> out (2, c.stretch);
        out.clear();
        engine.render (out, 0, c.stretch);
        EXPECT_EQ (engine.getRenderedChunkCount(), (std::uint64_t) c.chunks);
    }
}

TEST_F (EngineSpine, IdleVoiceLeavesTheBufferExactlyAsItWas)
{
    auto buffer = patterned (1024);
    engine.render (buffer, 0, 1024);
    EXPECT_TRUE (samePattern (buffer, 0, 1024));
    EXPECT_EQ (engine.getRenderedChunkCount(), 0u);

    // Also after a note has played and fully released.
    engine.noteOn (60, 1.0f, false);
    run (512);
    engine.allNotesOff();
    runUntilSilent();
    const auto chunks = engine.getRenderedChunkCount();
    const float glide = engine.getGlideNote();
    engine.render (buffer, 0, 1024);
    EXPECT_TRUE (samePattern (buffer, 0, 1024));
    EXPECT_EQ (engine.getRenderedChunkCount(), chunks);
    EXPECT_EQ (engine.getGlideNote(), glide);
}

TEST_F (EngineSpine, RenderTouchesOnlyItsStretch)
{
    engine.noteOn (60, 1.0f, false);
    auto buffer = patterned (600);
    engine.render (buffer, 100, 300);
    EXPECT_TRUE (samePattern (buffer, 0, 100));
    EXPECT_TRUE (samePattern (buffer, 400, 600));

    // Nothing for an empty or negative stretch.
    const auto chunks = engine.getRenderedChunkCount();
    engine.render (buffer, 0, 0);
    engine.render (buffer, 0, -5);
    EXPECT_EQ (engine.getRenderedChunkCount(), chunks);
}

TEST_F (EngineSpine, RenderAddsToWhatTheBufferHolds)
{
    // Two engines in the same state render the same voice; one adds it to
    // silence, the other to a pattern.
    SynthEngine twin (processor.parameterTree);
    twin.prepare (rate, 512);
    engine.noteOn (57, 0.9f, false);
    twin.noteOn (57, 0.9f, false);

    juce::AudioBuffer<float> silent (2, 1000);
    silent.clear();
    auto patternedBuffer = patterned (1000);
    engine.render (silent, 0, 1000);
    twin.render (patternedBuffer, 0, 1000);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 1000; ++i)
        {
            const float added = patternedBuffer.getSample (ch, i) - (pattern * (float) (ch + 1) + 1.0e-3f * (float) i);
            ASSERT_NEAR (added, silent.getSample (ch, i), 1.0e-5f) << ch << " " << i;
        }
}

TEST (EngineLifecycle, RendersNothingBeforePrepare)
{
    OrvanthAudioProcessor processor;
    SynthEngine engine (processor.parameterTree);
    EXPECT_EQ (engine.currentNote, -1);
    EXPECT_FALSE (engine.isSounding());
    EXPECT_EQ (engine.tempo.load(), 0.0f);
    EXPECT_EQ (engine.modWheel.load(), 0.0f);
    EXPECT_EQ (engine.aftertouch.load(), 0.0f);
    EXPECT_EQ (engine.pitchBend, 0.0f);

    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    buffer.setSample (1, 7, 0.5f);
    engine.noteOn (60, 1.0f, false);
    engine.render (buffer, 0, 256);
    EXPECT_EQ (engine.getRenderedChunkCount(), 0u);
    EXPECT_EQ (buffer.getSample (1, 7), 0.5f);
    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.5f);
}

TEST (EngineLifecycle, LatencyMatchesTheProcessorAndHoldsAtOneRate)
{
    OrvanthAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    const int latency = processor.getLatencySamples();
    EXPECT_EQ (EngineAccess::of (processor).getLatencySamples(), latency);
    EXPECT_GE (latency, 0);

    processor.prepareToPlay (48000.0, 128);
    EXPECT_EQ (EngineAccess::of (processor).getLatencySamples(), latency);
    EXPECT_EQ (processor.getLatencySamples(), latency);
}
