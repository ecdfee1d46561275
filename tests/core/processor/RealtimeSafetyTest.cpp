// processBlock on the rendering thread allocates nothing and takes no lock,
// whatever the MIDI: notes, legato overlaps, controllers, pitch bend,
// pressure, all-notes-off, blocks split by events and blocks of every size
// up to the prepared one.
#include "support/BusyPatch.h"
#include "support/ProcessorHarness.h"
#include "support/RealtimeGuard.h"
#include "support/WidgetTestProcessor.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <mutex>
#include <utility>
#include <vector>

namespace
{
/** Blocks of MIDI built up front, so that only processBlock runs under the guard. */
std::vector<juce::MidiBuffer> busyMidi (int numBlocks, int blockSize)
{
    std::vector<juce::MidiBuffer> blocks ((size_t) numBlocks);
    juce::Random random (0x5eed);

    for (int b = 0; b < numBlocks; ++b)
    {
        auto& midi = blocks[(size_t) b];
        const int note = 36 + (b * 7) % 48;
        const int at = random.nextInt (blockSize);

        switch (b % 8)
        {
            case 0: midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), at); break;
            case 1: midi.addEvent (juce::MidiMessage::noteOn (2, note + 3, (juce::uint8) 80), at);
                    midi.addEvent (juce::MidiMessage::pitchWheel (1, random.nextInt (16384)), at); break;
            case 2: midi.addEvent (juce::MidiMessage::noteOff (2, note - 4), at);
                    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, random.nextInt (128)), 0); break;
            case 3: midi.addEvent (juce::MidiMessage::channelPressureChange (1, random.nextInt (128)), at);
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 0), blockSize - 1); break;
            case 4: midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 30), at);
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), at);
                    midi.addEvent (juce::MidiMessage::noteOn (1, note + 12, (juce::uint8) 127), at); break;
            case 5: midi.addEvent (juce::MidiMessage::allNotesOff (1), at); break;
            case 6: midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 90), 0);
                    midi.addEvent (juce::MidiMessage::allSoundOff (3), at); break;
            default: break;
        }
    }
    return blocks;
}
} // namespace

TEST (RealtimeSafety, ProcessBlockAllocatesNothingAndTakesNoLock)
{
    constexpr int blockSize = 512;
    constexpr int numBlocks = 400;

    for (float legato : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (legato);
        ProcessorHarness h (48000.0, blockSize);
        h.set ("legato", legato);
        h.set ("glideTime", 0.05f);
        h.set ("ampRelease", 0.02f);

        auto midi = busyMidi (numBlocks, blockSize);
        juce::MidiBuffer empty;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::AudioBuffer<float> shortBuffer (2, 37);

        RealtimeGuard guard;
        for (int b = 0; b < numBlocks; ++b)
        {
            h.processor().processBlock (buffer, midi[(size_t) b]);
            h.processor().processBlock (shortBuffer, empty);
        }

        EXPECT_EQ (guard.allocations(), 0u);
        EXPECT_EQ (guard.locks(), 0u);
    }
}

TEST (RealtimeSafety, HostAutomationDuringABlockAllocatesNothingAndAddsNoLock)
{
    // A host applies automation on the audio thread between its blocks: every parameter
    // moves and the preset turns dirty. JUCE's parameter objects lock their own listener
    // lists while telling them; the synthesizer's listening must add no lock of its own
    // and allocate nothing.
    constexpr int steps = 8;
    std::uint64_t frameworkLocksPerChange = 0;
    {
        WidgetTestProcessor plain;
        auto& parameter = plain.parameter ("level");
        RealtimeGuard guard;
        for (int step = 0; step < steps; ++step)
            parameter.setValueNotifyingHost ((float) (step % 2));
        frameworkLocksPerChange = guard.locks() / (std::uint64_t) steps;
    }

    constexpr int blockSize = 256;
    ProcessorHarness h (48000.0, blockSize);
    auto& processor = h.processor();
    const auto& parameters = processor.getParameterList();
    processor.setCurrentPreset ("Clean", "factory:init_clean.xml");
    ASSERT_FALSE (processor.presetDirty.load());

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100), 0);
    juce::AudioBuffer<float> buffer (2, blockSize);

    RealtimeGuard guard;
    for (int step = 0; step < steps; ++step)
    {
        for (size_t i = 0; i < parameters.size(); ++i)
            parameters[i]->setValueNotifyingHost ((float) ((i * 7 + (size_t) step * 3) % 11) / 10.0f);
        processor.processBlock (buffer, midi);
        midi.clear();
    }

    EXPECT_EQ (guard.allocations(), 0u);
    EXPECT_LE (guard.locks(), frameworkLocksPerChange * parameters.size() * (std::uint64_t) steps);
    EXPECT_TRUE (processor.presetDirty.load()) << "automation is an edit";
}

TEST (RealtimeSafety, EveryRenderStageAllocatesNothingAndTakesNoLock)
{
    // Patches that send the voice down each of its render paths: the busy patch (sync, morph,
    // the phase-distortion sub, pink noise, per-sample modulation with the beat phase heard),
    // both oscillators synced to each other, ring mode with the pulse-width wave, silent
    // sources (a white noise that only jumps ahead, a sub that only moves on), and steady chains
    // (both channels as one pair, without drive and with drive and resonance). Between blocks
    // the switched settings change as raw values, so their cross-fades run under the guard too.
    struct Patch
    {
        const char* name;
        bool busy;
        std::vector<std::pair<const char*, float>> values;
    };
    const std::vector<Patch> patches {
        { "busy", true, {} },
        { "mutual sync", true, { { "syncOsc1", 1.0f }, { "syncOsc2", 1.0f } } },
        { "ring pulse", false, { { "mode", 1.0f }, { "osc1Wave", 8.0f }, { "osc2Wave", 7.0f }, { "osc2Level", 0.0f },
                                 { "mod2Source", 5.0f }, { "mod2Dest", 21.0f }, { "mod2Amount", 0.5f },
                                 { "lfo1Depth", 1.0f }, { "lfo1Rate", 7.0f } } },
        { "silent sources", false, { { "noiseLevel", -90.0f }, { "subLevel", -120.0f }, { "osc2Level", -90.0f } } },
        { "steady chain as a pair", false, { { "drive", 0.0f }, { "filterReso", 0.0f }, { "filterEnvAmount", 0.0f },
                                             { "feedbackAmount", 0.4f } } },
        { "steady driven resonant chain", false, { { "drive", 12.0f }, { "filterReso", 0.8f }, { "filterEnvAmount", 0.0f } } },
    };
    const char* switched[] = { "filterModel", "driveMode", "drivePosition", "subRouting", "noiseColour", "subMode" };
    constexpr int numSwitched = 6;
    const float steps[numSwitched] = { 4.0f, 3.0f, 2.0f, 2.0f, 3.0f, 2.0f };
    constexpr int blockSize = 256;
    constexpr int numBlocks = 120;

    for (const auto& patch : patches)
    {
        SCOPED_TRACE (patch.name);
        ProcessorHarness h (48000.0, blockSize);
        if (patch.busy)
            busypatch::apply ([&h] (const char* id, float value) { h.set (id, value); });
        for (const auto& [id, value] : patch.values)
            h.set (id, value);

        std::array<std::atomic<float>*, numSwitched> raw {};
        for (int p = 0; p < numSwitched; ++p)
            raw[(size_t) p] = h.processor().parameterTree.getRawParameterValue (switched[p]);

        auto midi = busyMidi (numBlocks, blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);

        RealtimeGuard guard;
        for (int b = 0; b < numBlocks; ++b)
        {
            if (b % 3 == 0)
                for (int p = 0; p < numSwitched; ++p)
                    raw[(size_t) p]->store ((float) ((b / 3 + p) % (int) steps[p]));
            h.processor().processBlock (buffer, midi[(size_t) b]);
        }

        EXPECT_EQ (guard.allocations(), 0u);
        EXPECT_EQ (guard.locks(), 0u);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    }
}

TEST (RealtimeSafety, LongMessagesAmongTheNotesAllocateNothing)
{
    // Hosts pass system-exclusive data in the same buffer; it is ignored, and
    // reading it must not copy it to the heap.
    ProcessorHarness h (48000.0, 256);
    std::vector<juce::uint8> payload (40, 0x11);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::createSysExMessage (payload.data(), (int) payload.size()), 10);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 20);
    midi.addEvent (juce::MidiMessage::createSysExMessage (payload.data(), 5), 30);
    juce::AudioBuffer<float> buffer (2, 256);

    RealtimeGuard guard;
    h.processor().processBlock (buffer, midi);
    EXPECT_EQ (guard.allocations(), 0u);
    EXPECT_EQ (h.processor().getHeldNoteCount(), 1) << "the note among them still plays";
}

TEST (RealtimeSafety, GuardSeesAllocationsAndLocks)
{
    RealtimeGuard guard;
    int* volatile p = new int (3);
    delete p;
    std::mutex m;
    m.lock();
    m.unlock();
    EXPECT_GE (guard.allocations(), 1u);
    EXPECT_GE (guard.locks(), 1u);

    if (RealtimeGuard::countsCAllocations())
    {
        const auto before = guard.allocations();
        juce::HeapBlock<char> block (64);
        block.realloc (4096);
        EXPECT_EQ (guard.allocations() - before, 2u) << "the framework's heap blocks use malloc and realloc";
    }
}
