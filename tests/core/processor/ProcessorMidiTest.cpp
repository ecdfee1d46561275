// How the processor turns a block's MIDI into voice calls: events at their
// sample positions, last-note priority over the held-note stack, the legato
// rule, controllers, pitch wheel, pressure and mod wheel.
//
// Whether a note-on retriggered the envelopes is seen with a releasing voice:
// the test releases the engine directly while the processor still holds
// notes; a retriggering note-on brings the voice back to a sustained level,
// a legato one lets the release run out into silence.
#include "support/AudioMeasure.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace orvanth::dsp;

namespace
{
// At this rate idleFor100ms renders (0.1 × 48000) / 512 + 1 = 9 + 1 = 10 blocks, which is 5120
// samples, or about 107 ms.
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
// The release is kept short so that the idle stretch is long enough for a released voice to fall
// silent. retriggeredAfterRelease depends on that.
constexpr float shortRelease = 0.01f;

// A message and the sample position it is added at in the MidiBuffer. The bad-input tests give
// positions before the block or past its end.
struct Msg
{
    int position;
    juce::MidiMessage message;
};

// The velocity is cast to uint8, so on (note, 0) builds a note-on with velocity 0, which the tests
// expect to act as a note-off.
juce::MidiMessage on (int note, int velocity = 100, int channel = 1)
{
    return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
}

juce::MidiMessage off (int note, int channel = 1) { return juce::MidiMessage::noteOff (channel, note); }

// processor and engine are references into the harness. Members are initialised in declaration
// order, so the harness has to be declared first.
class ProcessorMidi : public ::testing::Test
{
protected:
    ProcessorHarness harness { rate, blockSize };
    OrvanthAudioProcessor& processor = harness.processor();
    SynthEngine& engine = harness.engine();

    // A near-instant attack, full sustain, no glide and legato off keep a held note at a steady
    // level and make currentNote follow each note at once. Tests that need glide or legato set
    // them again afterwards.
    void SetUp() override
    {
        harness.set ("ampAttack", 0.001f);
        harness.set ("ampSustain", 1.0f);
        harness.set ("ampRelease", shortRelease);
        harness.set ("glideTime", 0.0f);
        harness.set ("legato", 0.0f);
        harness.set ("octave", 2.0f);
    }

    /** One block with the given events at their positions. */
    juce::AudioBuffer<float> play (const std::vector<Msg>& events, int numSamples = blockSize)
    {
        juce::MidiBuffer midi;
        for (const auto& e : events)
            midi.addEvent (e.message, e.position);
        // The harness renders numSamples samples with these events and hands back the rendered
        // buffer.
        return harness.processBlock (numSamples, midi);
    }

    /** Each message in turn, 10 samples apart, in one block. */
    void playInOrder (const std::vector<juce::MidiMessage>& messages)
    {
        std::vector<Msg> events;
        // Positions 0, 10, 20 and so on keep the messages in order, each in its own stretch. The
        // callers pass only a few messages, so every position stays inside the 512-sample block.
        for (size_t i = 0; i < messages.size(); ++i)
            events.push_back ({ (int) i * 10, messages[i] });
        play (events);
    }

    /** Renders 100 ms without events. */
    void idleFor100ms()
    {
        // (int) (0.1 × 48000) / 512 is 4800 / 512 = 9; adding 1 gives 10 blocks, which covers at
        // least 100 ms.
        for (int i = 0; i < (int) (0.1 * rate) / blockSize + 1; ++i)
            play ({});
    }

    // Notes in the processor's stack order, oldest first; for example, on 48 then on 52 gives {
    // 48, 52 }.
    std::vector<int> heldNotes() const
    {
        std::vector<int> notes;
        for (int i = 0; i < processor.getHeldNoteCount(); ++i)
            notes.push_back (processor.getHeldNote (i).note);
        return notes;
    }

    /** Lets a released voice run long enough to end its release; true when a
        note-on since the release retriggered it. */
    bool retriggeredAfterRelease()
    {
        idleFor100ms();
        return engine.isSounding();
    }
};
} // namespace

TEST_F (ProcessorMidi, NoteTakesEffectAtItsSamplePosition)
{
    harness.set ("glideTime", 0.01f);

    // The positions cover the block start, its first sample after the start, a middle point and
    // its last sample.
    for (int k : { 0, 1, 100, 511 })
    {
        SCOPED_TRACE (k);
        // The previous round released both notes and ran into silence, so the glide starts right
        // at 48, as the assert checks.
        play ({ { 0, on (48) } });
        ASSERT_TRUE (engine.isSounding());
        ASSERT_FLOAT_EQ (engine.getGlideNote(), 48.0f);

        const auto chunksBefore = engine.getRenderedChunkCount();
        play ({ { k, on (60) } });

        // The glide towards 60 ran for exactly the samples after k.
        float expected = 48.0f;
        // c is checked to lie in (0, 0.01) so that even 512 steps cannot finish the glide. That
        // keeps the expected value different for each k.
        const float c = engine.getGlideCoefficient();
        ASSERT_GT (c, 0.0f);
        ASSERT_LT (c, 0.01f);
        // One step of the one-pole glide for each sample from k onwards. For k = 511 that is a
        // single step, giving 48 + 12c.
        for (int i = k; i < blockSize; ++i)
            expected += (60.0f - expected) * c;

        EXPECT_NEAR (engine.getGlideNote(), expected, 1.0e-3f);
        // An event at k > 0 splits the block into the stretches 0..k and k..512, which is two
        // render calls. At 0 nothing comes before the event, so there is one call.
        EXPECT_EQ (engine.getRenderedChunkCount() - chunksBefore, k > 0 ? 2u : 1u);

        // Both notes are released so that the next round starts from silence.
        play ({ { 0, off (60) }, { 0, off (48) } });
        idleFor100ms();
        ASSERT_FALSE (engine.isSounding());
    }
}

TEST_F (ProcessorMidi, NothingSoundsBeforeTheFirstNotesPosition)
{
    for (int k : { 1, 300, 511 })
    {
        auto out = play ({ { k, on (60, 127) } });
        for (int ch = 0; ch < out.getNumChannels(); ++ch)
        {
            // The first k samples must all be zero. firstNonZero gives -1 when nothing in the
            // block sounds, which is also accepted.
            EXPECT_EQ (measure::peak (out.getReadPointer (ch), k), 0.0f) << k;
            const int first = measure::firstNonZero (out.getReadPointer (ch), blockSize);
            EXPECT_TRUE (first == -1 || first >= k) << k << " " << first;
        }
        // All-sound-off clears the stack and the idle stretch lets the voice end, so each k starts
        // alike.
        play ({ { 0, juce::MidiMessage::allSoundOff (1) } });
        idleFor100ms();
    }
}

TEST_F (ProcessorMidi, EventsSplitTheBlockIntoStretches)
{
    play ({ { 0, on (48) } });
    const auto before = engine.getRenderedChunkCount();

    // Two events at 100 and one at 300: stretches 0-100, 100-300, 300-512.
    play ({ { 100, on (50) }, { 100, off (48) }, { 300, juce::MidiMessage::controllerEvent (1, 1, 64) } });
    // One render call for each stretch. The two events at 100 share a single split.
    EXPECT_EQ (engine.getRenderedChunkCount() - before, 3u);
    EXPECT_EQ (engine.currentNote, 50);
}

TEST_F (ProcessorMidi, LastNotePriority)
{
    struct Case
    {
        const char* name;
        std::vector<juce::MidiMessage> messages;
        int expectedNote;
        std::vector<int> expectedStack;
    };

    // Each case names its messages, the note the engine should play (-1 for none) and the stack,
    // oldest first. "every channel alike" holds notes from channels 1 and 16 in one stack, and a
    // note-off on channel 9 releases 52, so the channel makes no difference.
    const Case cases[] = {
        { "newest note sounds", { on (48), on (52) }, 52, { 48, 52 } },
        { "release newest returns to older", { on (48), on (52), off (52) }, 48, { 48 } },
        { "release older keeps newest", { on (48), on (52), off (48) }, 52, { 52 } },
        { "walk back through three", { on (48), on (52), on (55), off (55), off (52) }, 48, { 48 } },
        { "middle note leaves the stack", { on (48), on (52), on (55), off (52) }, 55, { 48, 55 } },
        { "then the oldest returns", { on (48), on (52), on (55), off (52), off (55) }, 48, { 48 } },
        { "last release frees the voice", { on (48), on (52), off (48), off (52) }, -1, {} },
        { "velocity 0 is a note-off", { on (48), on (52), on (52, 0) }, 48, { 48 } },
        { "same note twice is held once", { on (48), on (48) }, 48, { 48 } },
        { "re-pressed note moves to the top", { on (48), on (52), on (48), off (48) }, 52, { 52 } },
        { "off for a note not held", { on (48), off (60) }, 48, { 48 } },
        { "every channel alike", { on (48, 100, 1), on (52, 100, 16), off (52, 9) }, 48, { 48 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        playInOrder (c.messages);
        EXPECT_EQ (engine.currentNote, c.expectedNote);
        EXPECT_EQ (heldNotes(), c.expectedStack);

        // Without this reset, notes still held would carry over into the next case.
        playInOrder ({ juce::MidiMessage::allNotesOff (1) });
        idleFor100ms();
        ASSERT_FALSE (engine.isSounding());
    }
}

TEST_F (ProcessorMidi, StackKeepsEachNotesVelocity)
{
    playInOrder ({ on (48, 127), on (52, 64), on (55, 32) });
    ASSERT_EQ (processor.getHeldNoteCount(), 3);
    // Velocities are stored as value / 127: 127 gives 1.0 and 64 gives about 0.504.
    EXPECT_FLOAT_EQ (processor.getHeldNote (0).velocity, 1.0f);
    EXPECT_FLOAT_EQ (processor.getHeldNote (1).velocity, 64.0f / 127.0f);
    EXPECT_FLOAT_EQ (engine.getVelocity(), 32.0f / 127.0f);

    // Falling back to 52 brings back the velocity 52 was pressed with, not the velocity of the
    // released 55.
    playInOrder ({ off (55) });
    EXPECT_EQ (engine.currentNote, 52);
    EXPECT_FLOAT_EQ (engine.getVelocity(), 64.0f / 127.0f);
}

TEST_F (ProcessorMidi, ReturnToAHeldNoteIsLegatoWhateverTheSwitchSays)
{
    for (float legatoSwitch : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (legatoSwitch);
        harness.set ("legato", legatoSwitch);

        playInOrder ({ on (48, 64), on (52, 100) });
        // Both notes remain held, so releasing 52 returns the engine to 48. If that return sent a
        // retriggering note-on, the voice would rise again from its release, and the test expects
        // that it does not, with the switch in either position.
        engine.allNotesOff();   // voice releasing, both notes still held
        playInOrder ({ off (52) });

        EXPECT_EQ (engine.currentNote, 48);
        EXPECT_FLOAT_EQ (engine.getVelocity(), 64.0f / 127.0f);
        EXPECT_FALSE (retriggeredAfterRelease());

        playInOrder ({ juce::MidiMessage::allNotesOff (1) });
        idleFor100ms();
    }
}

TEST_F (ProcessorMidi, ReleasingAnOlderNoteSendsNothing)
{
    playInOrder ({ on (48, 64), on (52, 100) });
    engine.noteOn (52, 0.25f, true);   // marks the voice: any further note-on would overwrite it

    playInOrder ({ off (48) });
    EXPECT_EQ (engine.currentNote, 52);
    EXPECT_FLOAT_EQ (engine.getVelocity(), 0.25f);

    // A note-off for a note that is not in the stack changes neither the stack nor the voice.
    playInOrder ({ off (70) });   // not held
    EXPECT_EQ (engine.currentNote, 52);
    EXPECT_FLOAT_EQ (engine.getVelocity(), 0.25f);
    EXPECT_EQ (heldNotes(), std::vector<int> { 52 });
}

TEST_F (ProcessorMidi, LegatoSwitchDecidesWhetherANoteOnRetriggers)
{
    struct Case
    {
        const char* name;
        float legatoSwitch;
        std::vector<juce::MidiMessage> before;   // sent before the voice is released
        juce::MidiMessage noteOn;
        bool retriggers;
    };

    // In the last case the stack is empty when 52 arrives. Nothing overlaps, so the note
    // retriggers even with legato on.
    const Case cases[] = {
        { "overlap, legato on", 1.0f, { on (48) }, on (52), false },
        { "overlap, legato off", 0.0f, { on (48) }, on (52), true },
        { "same note again, legato on", 1.0f, { on (48) }, on (48), false },
        { "same note again, legato off", 0.0f, { on (48) }, on (48), true },
        { "after the last release, legato on", 1.0f, { on (48), off (48) }, on (52), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        harness.set ("legato", c.legatoSwitch);
        playInOrder (c.before);
        // Only the engine is released here. The processor still holds whatever notes "before" left
        // in its stack.
        engine.allNotesOff();
        playInOrder ({ c.noteOn });

        EXPECT_EQ (engine.currentNote, c.noteOn.getNoteNumber());
        EXPECT_EQ (retriggeredAfterRelease(), c.retriggers);

        playInOrder ({ juce::MidiMessage::allNotesOff (1) });
        idleFor100ms();
        ASSERT_FALSE (engine.isSounding());
    }
}

TEST_F (ProcessorMidi, AllNotesOffAndAllSoundOffEmptyTheStack)
{
    for (int controller : { 120, 123 })
    {
        SCOPED_TRACE (controller);
        // Controller 120 is all-sound-off and 123 is all-notes-off. They are sent on channel 7 to
        // show that the channel does not matter.
        playInOrder ({ on (48), on (52), juce::MidiMessage::controllerEvent (7, controller, 0) });
        EXPECT_EQ (processor.getHeldNoteCount(), 0);
        EXPECT_EQ (engine.currentNote, -1);
        idleFor100ms();
        EXPECT_FALSE (engine.isSounding());

        // The stack really is empty: a release of an old note changes nothing.
        playInOrder ({ on (60), off (52) });
        EXPECT_EQ (engine.currentNote, 60);
        playInOrder ({ off (60) });
        idleFor100ms();
    }

    // Another controller leaves the notes alone.
    playInOrder ({ on (48), juce::MidiMessage::controllerEvent (1, 64, 127) });
    EXPECT_EQ (processor.getHeldNoteCount(), 1);
    EXPECT_EQ (engine.currentNote, 48);
}

TEST_F (ProcessorMidi, PitchWheelGivesTwoSemitonesEachWay)
{
    // The wheel maps as (wheel − 8192) / 8192 × 2 semitones. So 0 gives −2, 4096 gives −1, and
    // 16383 gives 8191 / 4096 ≈ 1.99976.
    const std::pair<int, float> cases[] = { { 0, -2.0f }, { 8192, 0.0f }, { 16383, 1.99976f }, { 4096, -1.0f }, { 12288, 1.0f } };
    for (auto [wheel, semitones] : cases)
    {
        playInOrder ({ juce::MidiMessage::pitchWheel (3, wheel) });
        EXPECT_NEAR (engine.pitchBend, semitones, 1.0e-5f) << wheel;
    }
}

TEST_F (ProcessorMidi, ChannelPressureAndModWheelReachTheEngine)
{
    // Values map as value / 127 for both channel pressure and controller 1.
    const std::pair<int, float> cases[] = { { 0, 0.0f }, { 64, 64.0f / 127.0f }, { 127, 1.0f } };
    for (auto [value, expected] : cases)
    {
        playInOrder ({ juce::MidiMessage::channelPressureChange (2, value) });
        // aftertouch and modWheel are atomics, so they are read with load().
        EXPECT_FLOAT_EQ (engine.aftertouch.load(), expected);
        playInOrder ({ juce::MidiMessage::controllerEvent (5, 1, value) });
        EXPECT_FLOAT_EQ (engine.modWheel.load(), expected);
    }

    // Other controllers and polyphonic pressure touch neither.
    playInOrder ({ juce::MidiMessage::controllerEvent (1, 2, 20), juce::MidiMessage::controllerEvent (1, 33, 20),
                   juce::MidiMessage::aftertouchChange (1, 60, 20) });
    // The loop left both at 1.0. Controller 2, controller 33 (which MIDI pairs with 1 as its fine
    // byte) and polyphonic pressure on note 60 must not move them.
    EXPECT_FLOAT_EQ (engine.modWheel.load(), 1.0f);
    EXPECT_FLOAT_EQ (engine.aftertouch.load(), 1.0f);
}

TEST_F (ProcessorMidi, EachBlockStartsFromSilence)
{
    // The buffer starts filled with 0.75 and there is no MIDI, so a zero magnitude shows the
    // processor cleared it rather than adding to it.
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.75f, blockSize);

    juce::MidiBuffer none;
    processor.processBlock (buffer, none);
    EXPECT_EQ (buffer.getMagnitude (0, blockSize), 0.0f);
}

TEST_F (ProcessorMidi, HeldNoteRendersFiniteAudioAcrossManyBlocks)
{
    // One second at 48 kHz, with the note held from sample 100 to sample 30000.
    auto out = harness.render ((int) rate, { ProcessorHarness::noteOn (100, 60), ProcessorHarness::noteOff (30000, 60) });
    EXPECT_EQ (out.getNumChannels(), 2);
    EXPECT_TRUE (measure::allFinite (out));
}

// Malformed or out-of-range input: ignored or limited, never a crash.
using ProcessorBadInput = ProcessorMidi;

namespace
{
/** A short MIDI message from raw bytes, data bytes above 127 allowed. */
Msg rawMessage (int position, std::initializer_list<int> bytes)
{
    std::vector<juce::uint8> data;
    for (int b : bytes)
        data.push_back ((juce::uint8) b);
    return { position, juce::MidiMessage (data.data(), (int) data.size()) };
}
} // namespace

TEST_F (ProcessorBadInput, NoteAndControllerNumbersAbove127AreIgnored)
{
    // Status 0x90 is a note-on on channel 1, but its note byte is 200, which does not fit in seven
    // bits.
    play ({ rawMessage (0, { 0x90, 200, 100 }) });
    EXPECT_EQ (processor.getHeldNoteCount(), 0);
    EXPECT_EQ (engine.currentNote, -1);
    EXPECT_FALSE (engine.isSounding());

    // 48 + 128 must not be read as 48; 251 and 248 are not all-notes-off or all-sound-off.
    play ({ { 0, on (48) } });
    // Read with only seven bits, 176 would become 48, 251 would become 123, 248 would become 120
    // and 129 would become 1. None of those readings may take effect.
    play ({ rawMessage (0, { 0x80, 48 + 128, 0 }), rawMessage (1, { 0x90, 48 + 128, 0 }),
            rawMessage (2, { 0xB0, 123 + 128, 0 }), rawMessage (3, { 0xB0, 120 + 128, 0 }),
            rawMessage (4, { 0xB0, 1 + 128, 100 }) });
    EXPECT_EQ (heldNotes(), std::vector<int> { 48 });
    EXPECT_EQ (engine.currentNote, 48);
    EXPECT_EQ (engine.modWheel.load(), 0.0f);
}

TEST_F (ProcessorBadInput, EventsShorterThanTheirStatusAsksForAreSkipped)
{
    // Each short event comes first in its block, between valid ones: the blocks must play as
    // if it were not there.
    struct Case
    {
        const char* name;
        std::vector<juce::uint8> bytes;
    };
    const Case cases[] = {
        { "note-on without its velocity", { 0x90, 60 } },
        { "note-on of the held note without its velocity", { 0x90, 48 } },
        { "note-on with its status alone", { 0x91 } },
        { "note-off without its velocity", { 0x80, 48 } },
        { "pitch wheel without its high byte", { 0xE0, 0x10 } },
        { "pitch wheel with its status alone", { 0xE0 } },
        { "mod wheel without its value", { 0xB0, 1 } },
        { "all notes off without its value", { 0xB0, 123 } },
        { "channel pressure with its status alone", { 0xD0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        play ({ { 0, on (48, 100) }, { 1, juce::MidiMessage::pitchWheel (1, 12288) },
                { 2, juce::MidiMessage::controllerEvent (1, 1, 20) }, { 3, juce::MidiMessage::channelPressureChange (1, 30) } });

        juce::MidiBuffer midi;
        // Adding raw bytes with a size keeps the truncated message in the buffer, as the assert
        // below confirms.
        midi.addEvent (c.bytes.data(), (int) c.bytes.size(), 0);
        midi.addEvent (on (52, 90), 10);
        ASSERT_EQ (midi.getNumEvents(), 2) << "the buffer keeps the short event";
        harness.processBlock (blockSize, midi);

        // The state expected with the short event skipped: 48 at velocity 100 and 52 on top at
        // velocity 90, a bend of 12288 giving +1 semitone, mod wheel 20/127 and pressure 30/127.
        EXPECT_EQ (heldNotes(), (std::vector<int> { 48, 52 }));
        EXPECT_FLOAT_EQ (processor.getHeldNote (0).velocity, 100.0f / 127.0f);
        EXPECT_FLOAT_EQ (processor.getHeldNote (1).velocity, 90.0f / 127.0f);
        EXPECT_EQ (engine.currentNote, 52);
        EXPECT_FLOAT_EQ (engine.getVelocity(), 90.0f / 127.0f);
        EXPECT_FLOAT_EQ (engine.pitchBend, 1.0f);
        EXPECT_FLOAT_EQ (engine.modWheel.load(), 20.0f / 127.0f);
        EXPECT_FLOAT_EQ (engine.aftertouch.load(), 30.0f / 127.0f);

        // The wheel is reset to its centre as well, so the next case begins with no bend.
        playInOrder ({ juce::MidiMessage::allNotesOff (1), juce::MidiMessage::pitchWheel (1, 8192) });
        idleFor100ms();
    }
}

TEST_F (ProcessorBadInput, ValuesAbove127AreLimited)
{
    // Data bytes of 200 are limited. Mod wheel and pressure come out as 1.0, the pitch bytes act
    // as 16383 (≈ +1.99976), and velocity 200 comes out as 1.0.
    play ({ rawMessage (0, { 0xB0, 1, 200 }), rawMessage (1, { 0xD0, 200 }), rawMessage (2, { 0xE0, 0xFF, 0xFF }),
            rawMessage (3, { 0x90, 60, 200 }) });
    EXPECT_FLOAT_EQ (engine.modWheel.load(), 1.0f);
    EXPECT_FLOAT_EQ (engine.aftertouch.load(), 1.0f);
    EXPECT_NEAR (engine.pitchBend, 1.99976f, 1.0e-5f);
    EXPECT_EQ (engine.currentNote, 60);
    EXPECT_FLOAT_EQ (engine.getVelocity(), 1.0f);
}

TEST_F (ProcessorBadInput, EventsBeforeTheBlockActAtItsStartAndAfterItAtItsEnd)
{
    harness.set ("glideTime", 0.01f);

    struct Case { int position; int glideSamples; };
    // Positions before the block act at sample 0, so the glide runs all 512 samples. Positions at
    // or past the end act only after rendering, so the glide note stays at 48 while currentNote
    // already reads 60.
    const Case cases[] = { { -100, blockSize }, { -1, blockSize }, { blockSize, 0 }, { blockSize + 600, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.position);
        play ({ { 0, on (48) } });
        const auto chunksBefore = engine.getRenderedChunkCount();

        play ({ { c.position, on (60) } });
        float expected = 48.0f;
        for (int i = 0; i < c.glideSamples; ++i)
            expected += (60.0f - expected) * engine.getGlideCoefficient();

        EXPECT_EQ (engine.currentNote, 60);
        EXPECT_NEAR (engine.getGlideNote(), expected, 1.0e-3f);
        EXPECT_EQ (engine.getRenderedChunkCount() - chunksBefore, 1u);   // the block was never split

        playInOrder ({ juce::MidiMessage::allNotesOff (1) });
        idleFor100ms();
    }
}

TEST_F (ProcessorBadInput, EmptyBlockStillTakesItsEvents)
{
    const auto chunks = engine.getRenderedChunkCount();
    // With zero samples both note-ons still update the stack and the voice's note, but no render
    // call is made.
    play ({ { 0, on (50) }, { 7, on (55) } }, 0);
    EXPECT_EQ (heldNotes(), (std::vector<int> { 50, 55 }));
    EXPECT_EQ (engine.currentNote, 55);
    EXPECT_EQ (engine.getRenderedChunkCount(), chunks);
}

TEST_F (ProcessorBadInput, BlockLongerThanPreparedRendersInChunks)
{
    // After preparing for 64-sample blocks, the engine renders in chunks of 64, and the
    // 4096-sample block played below is longer than that.
    processor.prepareToPlay (rate, 64);
    ASSERT_EQ (engine.getChunkSize(), 64);

    auto out = play ({ { 0, on (50) }, { 3000, on (62) } }, 4096);
    EXPECT_TRUE (measure::allFinite (out));
    // The event at 3000 splits the block. The first stretch needs ceil(3000 / 64) = 47 chunks (46
    // full and one of 56 samples); the second needs ceil(1096 / 64) = 18 (17 full and one of 8
    // samples).
    EXPECT_EQ (engine.getRenderedChunkCount(), 47u + 18u);   // 3000 and 1096 samples in chunks of 64
    EXPECT_EQ (engine.currentNote, 62);
}

// Each round uses a fresh processor, prepared with a sample rate of 0 in the first round and never
// prepared in the second.
TEST (ProcessorBadInputLifecycle, SampleRateZeroAndUnpreparedProcessorsStayQuiet)
{
    for (bool prepared : { true, false })
    {
        SCOPED_TRACE (prepared);
        OrvanthAudioProcessor p;
        if (prepared)
        {
            p.setRateAndBufferSizeDetails (0.0, 256);
            p.prepareToPlay (0.0, 256);
            EXPECT_GE (p.getLatencySamples(), 0);
        }

        // The block sizes include 0 and 1000, which is beyond the prepared 256. The note-off at n
        // lies on or past the block's end, and the output must stay finite every time.
        for (int n : { 256, 1, 0, 1000 })
        {
            juce::AudioBuffer<float> buffer (2, n);
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
            midi.addEvent (juce::MidiMessage::pitchWheel (1, 0), n / 2);
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), n);
            p.processBlock (buffer, midi);
            EXPECT_TRUE (measure::allFinite (buffer));
        }
        // Afterwards the CPU load must still read 0 and no note may remain held.
        EXPECT_EQ (p.cpuLoadPercent.load(), 0.0f);
        EXPECT_EQ (p.getHeldNoteCount(), 0);
    }
}

TEST (ProcessorBadInputLifecycle, MonoOutputRenders)
{
    // The third argument gives the processor one output channel, as the assert checks.
    ProcessorHarness mono (44100.0, 128, 1);
    ASSERT_EQ (mono.processor().getTotalNumOutputChannels(), 1);
    // 44100 samples at 44.1 kHz is one second, with the note released at sample 20000.
    auto out = mono.render (44100, { ProcessorHarness::noteOn (0, 57), ProcessorHarness::noteOff (20000, 57) });
    EXPECT_EQ (out.getNumChannels(), 1);
    EXPECT_TRUE (measure::allFinite (out));
}
