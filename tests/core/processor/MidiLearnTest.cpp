/*
 * Exercises MIDI learn through a harness that renders blocks with timed events. Arming a parameter
 * makes the next controller outside the channel-mode range 120 to 127 bind to it. From then on
 * that controller sets the parameter's raw value at its sample position on the audio thread. The
 * processor's 30 Hz timer, or forwardPendingValues, later pushes the last value to the parameter
 * object, its listeners and the dirty flag. Saving takes a value still pending and loading drops
 * it. The last tests check that the audio path neither allocates nor locks, and that
 * bindArmedParameter never loses a parameter armed while it binds.
 */
#include "core/processor/MidiLearn.h"
#include "core/processor/OrvanthAudioProcessor.h"
#include "support/AudioMeasure.h"
#include "support/ProcessorHarness.h"
#include "support/RealtimeGuard.h"
#include "support/WidgetTestProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

namespace
{
using Event = ProcessorHarness::Event;

// Builds a harness event holding a controller message at a sample offset, on channel 1 unless
// another is given (JUCE counts channels from 1).
Event cc (int sample, int controller, int value, int channel = 1)
{
    return { sample, juce::MidiMessage::controllerEvent (channel, controller, value) };
}



/** Counts the parameter tree's notifications for one parameter. */
struct TreeListener : juce::AudioProcessorValueTreeState::Listener
{
    // Registers for one parameter ID on construction and unregisters in the destructor, so it must
    // not outlive the tree it listens to.
    TreeListener (juce::AudioProcessorValueTreeState& t, const juce::String& id) : tree (t), paramId (id) { tree.addParameterListener (id, this); }
    ~TreeListener() override { tree.removeParameterListener (paramId, this); }
    // The tree passes the real value, not the normalised one, so last holds 24 for drive at its
    // top rather than 1.0.
    void parameterChanged (const juce::String&, float v) override { ++calls; last = v; }

    juce::AudioProcessorValueTreeState& tree;
    juce::String paramId;
    int calls = 0;
    float last = 0.0f;
};
} // namespace

TEST (MidiLearn, ArmedParameterBindsToTheNextControllerAndFollowsIt)
{
    ProcessorHarness h;
    auto& p = h.processor();
    p.beginMidiLearn ("filterCutoff");
    EXPECT_TRUE (p.isMidiLearnArmed ("filterCutoff"));
    EXPECT_FALSE (p.isMidiLearnArmed ("drive"));

    // Controller 74 at value 0 both binds and moves the cutoff to the bottom of its range, 20 Hz.
    h.render (512, { cc (100, 74, 0) });
    EXPECT_EQ (p.getControllerMapping (74), p.parameterIndexOf ("filterCutoff"));
    EXPECT_FALSE (p.isMidiLearnArmed ("filterCutoff"));
    EXPECT_FLOAT_EQ (rawValue (p, "filterCutoff"), 20.0f) << "the binding message itself sets the value";

    // Value 127 reaches the top of the range, 20 kHz.
    h.render (512, { cc (10, 74, 127) });
    EXPECT_FLOAT_EQ (rawValue (p, "filterCutoff"), 20000.0f);
    EXPECT_NEAR (realValue (p, "filterCutoff"), 20000.0f, 0.5f) << "the parameter object waits for the timer";

    // Controllers of every channel act alike; others stay unbound.
    h.render (512, { cc (0, 74, 64, 16) });
    EXPECT_LT (rawValue (p, "filterCutoff"), 20000.0f);
    for (int other = 0; other < 128; ++other)
        if (other != 74)
        {
            EXPECT_EQ (p.getControllerMapping (other), -1);
        }
}

TEST (MidiLearn, ControllerTakesEffectAtItsSamplePosition)
{
    constexpr int position = 300;
    // Renders the same note twice, once with the learned controller dropping the level to 0 at
    // sample 4096 + 300; the first sample where the two renders differ shows where the change took
    // effect.
    auto renderWith = [] (bool move)
    {
        ProcessorHarness h (48000.0, 1024);
        h.processor().beginMidiLearn ("osc1Level");
        h.render (1024, { cc (0, 20, 116) }); // bind near the default level
        std::vector<Event> events { ProcessorHarness::noteOn (0, 57) };
        if (move)
            events.push_back (cc (1024 * 4 + position, 20, 0));
        return h.render (1024 * 6, events);
    };

    const auto reference = renderWith (false);
    const auto moved = renderWith (true);
    const int start = 1024 * 4;
    // A silent reference in the fifth block could show no difference, so the test skips instead of
    // failing.
    if (measure::rms (reference.getReadPointer (0, start), 1024) < 1e-6)
        GTEST_SKIP() << "the voice does not sound yet";

    int firstDifference = -1;
    for (int i = 0; i < reference.getNumSamples() && firstDifference < 0; ++i)
        if (reference.getSample (0, i) != moved.getSample (0, i))
            firstDifference = i;

    ASSERT_GE (firstDifference, 0) << "the controller changes the sound";
    EXPECT_GE (firstDifference, start + position) << "nothing changes before the controller's sample";
    EXPECT_LT (firstDifference, start + 1024) << "the change starts within the same block";
    // In the second half of the sixth block the moved render must be under a tenth of the
    // reference's RMS, which shows the level really went down.
    EXPECT_LT (measure::rms (moved.getReadPointer (0, 1024 * 5 + 512), 512),
               0.1 * measure::rms (reference.getReadPointer (0, 1024 * 5 + 512), 512));
}

TEST (MidiLearn, ControllerValueHoldsFromItsEventOnWithinTheBlock)
{
    // Glide time is read when a note starts: a learned controller that sets it
    // before the second note of a block makes that note glide, one just after
    // it in the same block does not.
    for (const int controllerAt : { 100, 300 })
    {
        ProcessorHarness h (48000.0, 512);
        auto& p = h.processor();
        p.beginMidiLearn ("glideTime");
        // The first block binds controller 5 at value 0 and so leaves glide time at its start. The
        // second block then holds note 48 at sample 0, the controller at 127 at sample 100 or 300,
        // and note 60 at sample 200.
        h.render (512, { cc (0, 5, 0) });
        h.render (512, { ProcessorHarness::noteOn (0, 48), cc (controllerAt, 5, 127), ProcessorHarness::noteOn (200, 60) });

        // With the controller at 100, note 60 starts gliding up from 48 and is still more than 6
        // semitones short at the block's end; at 300 the glide time was still unchanged when note
        // 60 began.
        const float target = h.engine().getTargetNote();
        if (controllerAt < 200)
            EXPECT_LT (h.engine().getGlideNote(), target - 6.0f) << "the second note glides";
        else
            EXPECT_FLOAT_EQ (h.engine().getGlideNote(), target) << "the second note jumped before the controller moved";
        // Either way the controller's 127 leaves glide time at 2.0 after the block.
        EXPECT_FLOAT_EQ (rawValue (p, "glideTime"), 2.0f);
    }
}

TEST (MidiLearn, ScalesControllerValuesThroughTheParameterRange)
{
    struct Case
    {
        const char* id;
        int value;
        float expected;
    };
    const std::vector<Case> cases {
        { "legato", 63, 0.0f }, { "legato", 64, 1.0f },               // bool turns on above one half
        { "osc1Wave", 0, 0.0f }, { "osc1Wave", 127, 9.0f },           // choice of ten: nearest index
        { "osc1Wave", 64, 5.0f },                                      // 64/127 x 9 = 4.54, halves go up
        { "osc1Semitone", 64, 0.0f }, { "osc1Semitone", 0, -12.0f },   // whole steps
        { "drive", 127, 24.0f },
    };

    for (const auto& c : cases)
    {
        ProcessorHarness h;
        auto& p = h.processor();
        p.beginMidiLearn (c.id);
        // A fresh harness per case lets controller 30 bind anew, and the binding message itself
        // applies the value.
        h.render (64, { cc (0, 30, c.value) });
        EXPECT_FLOAT_EQ (rawValue (p, c.id), c.expected) << c.id << " at " << c.value;
    }

    ProcessorHarness h;
    h.processor().beginMidiLearn ("filterCutoff");
    h.render (64, { cc (0, 30, 64) });
    const float mid = rawValue (h.processor(), "filterCutoff");
    // Value 64 is 64/127, about 0.504 of the way, so the cutoff lands near sqrt(20 × 20000), about
    // 632 Hz; the check is in log terms within 0.05, about 5 %.
    EXPECT_NEAR (std::log (mid), std::log (std::sqrt (20.0f * 20000.0f)), 0.05) << "a geometric range centres on the mean";
}

TEST (MidiLearn, EdgeCasesOfArmingAndBinding)
{
    ProcessorHarness h;
    auto& p = h.processor();

    // The sustain pedal binds like any controller.
    p.beginMidiLearn ("legato");
    h.render (64, { cc (0, 64, 127) });
    EXPECT_EQ (p.getControllerMapping (64), p.parameterIndexOf ("legato"));

    // All-notes-off and all-sound-off release the voice but bind nothing.
    p.beginMidiLearn ("drive");
    h.render (64, { ProcessorHarness::noteOn (0, 60), cc (10, 123, 0) });
    // Controller 123 (all notes off) and controller 120 (all sound off) each clear the note held
    // at the block's start, while drive stays armed and neither number gets a mapping.
    EXPECT_EQ (p.getHeldNoteCount(), 0);
    h.render (64, { ProcessorHarness::noteOn (0, 60), cc (10, 120, 0) });
    EXPECT_EQ (p.getHeldNoteCount(), 0);
    EXPECT_TRUE (p.isMidiLearnArmed ("drive"));
    EXPECT_EQ (p.getControllerMapping (120), -1);
    EXPECT_EQ (p.getControllerMapping (123), -1);

    // Arming another parameter replaces the first; an unknown name disarms.
    p.beginMidiLearn ("osc1Level");
    EXPECT_FALSE (p.isMidiLearnArmed ("drive"));
    // An unknown ID disarms everything, and isMidiLearnArmed is false both for it and for an empty
    // ID.
    p.beginMidiLearn ("noSuchParameter");
    EXPECT_FALSE (p.isMidiLearnArmed ("osc1Level"));
    EXPECT_FALSE (p.isMidiLearnArmed ("noSuchParameter"));
    EXPECT_FALSE (p.isMidiLearnArmed (""));
    p.beginMidiLearn ("drive");
    // After cancelMidiLearn, controller 40 passes without being bound.
    p.cancelMidiLearn();
    EXPECT_FALSE (p.isMidiLearnArmed ("drive"));
    h.render (64, { cc (0, 40, 100) });
    EXPECT_EQ (p.getControllerMapping (40), -1);

    // Rebinding a controller: only the newer parameter follows it.
    p.beginMidiLearn ("osc1Level");
    h.render (64, { cc (0, 20, 0) });
    p.beginMidiLearn ("drive");
    h.render (64, { cc (0, 20, 0) });
    const float levelBefore = rawValue (p, "osc1Level");
    // Controller 20 now belongs to drive alone: 127 takes drive to its top, 24, while osc1Level
    // keeps the value it had.
    h.render (64, { cc (0, 20, 127) });
    EXPECT_FLOAT_EQ (rawValue (p, "osc1Level"), levelBefore);
    EXPECT_FLOAT_EQ (rawValue (p, "drive"), 24.0f);

    // One parameter may follow several controllers.
    p.beginMidiLearn ("drive");
    // Arming drive again binds controller 21 as well, and controller 20 stays bound to it: 21 at 0
    // gives 0, then 20 at 127 gives 24.
    h.render (64, { cc (0, 21, 0) });
    EXPECT_FLOAT_EQ (rawValue (p, "drive"), 0.0f);
    h.render (64, { cc (0, 20, 127) });
    EXPECT_FLOAT_EQ (rawValue (p, "drive"), 24.0f);
}

TEST (MidiLearn, ModWheelCanDriveAParameterAndStillModulate)
{
    ProcessorHarness h;
    auto& p = h.processor();
    p.beginMidiLearn ("lfo1Depth");
    // The first message binds the mod wheel; the second, at 127, sets the depth to 1.0 and still
    // reaches the engine's modWheel, so binding does not swallow it.
    h.render (64, { cc (0, 1, 127) });
    EXPECT_EQ (p.getControllerMapping (1), p.parameterIndexOf ("lfo1Depth"));
    h.render (64, { cc (0, 1, 127) });
    EXPECT_FLOAT_EQ (rawValue (p, "lfo1Depth"), 1.0f);
    EXPECT_FLOAT_EQ (h.engine().modWheel.load(), 1.0f);
}

TEST (MidiLearn, ForwardedValueReachesListenersDirtyFlagAndSavedState)
{
    ProcessorHarness h;
    auto& p = h.processor();
    TreeListener listener (p.parameterTree, "drive");
    juce::AudioProcessorParameter& drive = *p.parameterTree.getParameter ("drive");

    p.beginMidiLearn ("drive");
    // The audio thread has written the raw value, but until forwarding no listener has been called
    // and the flag is still clear.
    h.render (64, { cc (0, 21, 127) });
    EXPECT_FALSE (p.presetDirty.load()) << "not before the timer forwards it";
    EXPECT_EQ (listener.calls, 0);

    // forwardPendingValues does by hand what the timer does: it sets the parameter object to
    // normalised 1.0, which notifies the listener once with the real value 24 and marks the preset
    // dirty.
    p.forwardPendingValues();
    EXPECT_FLOAT_EQ (drive.getValue(), 1.0f);
    EXPECT_EQ (listener.calls, 1);
    EXPECT_FLOAT_EQ (listener.last, 24.0f);
    EXPECT_FLOAT_EQ (rawValue (p, "drive"), 24.0f);
    EXPECT_TRUE (p.presetDirty.load());

    // Several moves between two ticks forward only the last value.
    h.render (64, { cc (0, 21, 10), cc (20, 21, 64), cc (40, 21, 0) });
    p.forwardPendingValues();
    EXPECT_EQ (listener.calls, 2);
    EXPECT_FLOAT_EQ (drive.getValue(), 0.0f);
    p.forwardPendingValues();
    EXPECT_EQ (listener.calls, 2) << "nothing pending, nothing forwarded";

    h.render (64, { cc (0, 21, 127) });
    p.forwardPendingValues();

    juce::MemoryBlock state;
    p.getStateInformation (state);
    OrvanthAudioProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_FLOAT_EQ (rawValue (restored, "drive"), 24.0f);
    EXPECT_NEAR (realValue (restored, "drive"), 24.0f, 1e-4f);

    // Drive's PARAM element stores the real value 24, not the normalised 1.0.
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") == "drive")
        {
            EXPECT_FLOAT_EQ ((float) param->getDoubleAttribute ("value"), 24.0f);
        }
}

TEST (MidiLearn, ProcessorsOwnTimerForwardsTheValue)
{
    ProcessorHarness h;
    auto& p = h.processor();
    p.beginMidiLearn ("drive");
    h.render (64, { cc (0, 21, 127) });
    ASSERT_FALSE (p.presetDirty.load());

    // No manual tick: the message loop runs long enough for a few 30 Hz ticks.
    widgettest::runMessages (200);
    EXPECT_FLOAT_EQ (p.parameterTree.getParameter ("drive")->getValue(), 1.0f);
    EXPECT_TRUE (p.presetDirty.load());
}

TEST (MidiLearn, ChannelModeControllersAreNeitherLearnedNorForwarded)
{
    ProcessorHarness h;
    auto& p = h.processor();
    const float driveBefore = rawValue (p, "drive");

    // Controllers 120 to 127 are channel-mode messages. For each one, drive stays armed, nothing
    // is mapped, and both its raw and forwarded values keep the starting value even after
    // forwardPendingValues.
    for (int controller = 120; controller < 128; ++controller)
    {
        p.beginMidiLearn ("drive");
        h.render (64, { cc (0, controller, 127) });
        p.forwardPendingValues();
        EXPECT_TRUE (p.isMidiLearnArmed ("drive")) << controller;
        EXPECT_EQ (p.getControllerMapping (controller), -1) << controller;
        EXPECT_FLOAT_EQ (rawValue (p, "drive"), driveBefore) << controller;
        EXPECT_FLOAT_EQ (realValue (p, "drive"), driveBefore) << controller;
    }

    // A host's transport stop (reset all controllers, then all notes off) while a
    // parameter is armed leaves it armed for the next real controller...
    h.render (64, { cc (0, 121, 0), cc (1, 123, 0), cc (2, 20, 127) });
    // Controllers 121 and 123 at samples 0 and 1 are passed over, so controller 20 at sample 2 is
    // the one bound, and its 127 takes drive to 24.
    EXPECT_EQ (p.getControllerMapping (20), p.parameterIndexOf ("drive"));
    EXPECT_FALSE (p.isMidiLearnArmed ("drive"));
    p.forwardPendingValues();

    // ...and later stops leave that parameter where the controller put it.
    h.render (64, { cc (0, 121, 0), cc (1, 123, 0) });
    p.forwardPendingValues();
    EXPECT_FLOAT_EQ (rawValue (p, "drive"), 24.0f);
    EXPECT_FLOAT_EQ (realValue (p, "drive"), 24.0f);
}

TEST (MidiLearn, LoadingDropsAValueStillWaitingForTheTimer)
{
    // Cutoff 20 kHz in the loaded state, a learned controller sending it to 20 Hz just
    // before: the loaded value holds, and the loaded preset is not marked changed.
    struct Case
    {
        const char* name;
        std::function<void (OrvanthAudioProcessor&, const juce::MemoryBlock&)> load;
    };
    // The same saved state is loaded in two ways: loadStateFromXml with the XML unpacked from the
    // binary, and setStateInformation with the binary itself. Both must drop the pending value.
    const Case cases[] = {
        { "preset", [] (OrvanthAudioProcessor& p, const juce::MemoryBlock& state)
          {
              auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
              p.loadStateFromXml (*xml);
          } },
        { "state", [] (OrvanthAudioProcessor& p, const juce::MemoryBlock& state)
          { p.setStateInformation (state.getData(), (int) state.getSize()); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorHarness h;
        auto& p = h.processor();
        TreeListener listener (p.parameterTree, "filterCutoff");
        p.beginMidiLearn ("filterCutoff");
        // Binds controller 74 at 127 (20 kHz) and forwards it, so the state saved next holds 20
        // kHz; the assertion then requires a clear flag before the pending move.
        h.render (64, { cc (0, 74, 127) });
        p.forwardPendingValues();
        juce::MemoryBlock saved;
        p.getStateInformation (saved);
        ASSERT_FALSE (p.presetDirty.load());

        // Controller 74 at 0 sets the raw value to 20 Hz and leaves it waiting. The load comes
        // before the forward, so that forward must not push 20 Hz over the loaded 20 kHz.
        h.render (64, { cc (0, 74, 0) });
        ASSERT_FLOAT_EQ (rawValue (p, "filterCutoff"), 20.0f);
        c.load (p, saved);
        p.forwardPendingValues();
        EXPECT_FLOAT_EQ (rawValue (p, "filterCutoff"), 20000.0f);
        EXPECT_NEAR (realValue (p, "filterCutoff"), 20000.0f, 0.5f);
        EXPECT_FLOAT_EQ (listener.last, 20000.0f);
        EXPECT_FALSE (p.presetDirty.load());

        // A move after the load is a new one and is forwarded.
        h.render (64, { cc (0, 74, 0) });
        p.forwardPendingValues();
        // This time 20 Hz is forwarded and counts as an edit.
        EXPECT_NEAR (realValue (p, "filterCutoff"), 20.0f, 1.0e-3f);
        EXPECT_TRUE (p.presetDirty.load());
    }
}

TEST (MidiLearn, SavingTakesAValueStillWaitingForTheTimer)
{
    ProcessorHarness h;
    auto& p = h.processor();
    p.beginMidiLearn ("drive");
    // Binds controller 21 at 0 (drive 0) and forwards it; naming the preset afterwards leaves the
    // flag clear.
    h.render (64, { cc (0, 21, 0) });
    p.forwardPendingValues();
    p.setCurrentPreset ("warm", "factory:warm.xml");

    // The move to 127 is still pending when getStateInformation runs. Saving pushes it to the
    // parameter object, so realValue reads 24 right after, the flag is set, and the restored copy
    // gets both the value and the dirty flag.
    h.render (64, { cc (0, 21, 127) });
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    EXPECT_NEAR (realValue (p, "drive"), 24.0f, 1.0e-4f) << "the host learns of the value with the save";
    EXPECT_TRUE (p.presetDirty.load());

    OrvanthAudioProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_FLOAT_EQ (rawValue (restored, "drive"), 24.0f);
    EXPECT_NEAR (realValue (restored, "drive"), 24.0f, 1.0e-4f);
    EXPECT_TRUE (restored.presetDirty.load()) << "the saved preset is marked changed";
}

TEST (MidiLearn, ForwardingKeepsChoiceAndSwitchValuesExact)
{
    ProcessorHarness h;
    auto& p = h.processor();
    // Each arm rebinds controller 50 to the next ID: a choice, a bool, a stepped and a continuous
    // parameter. After moving from 0 to 127 and forwarding, the raw value must equal the range end
    // exactly, with no float tolerance.
    for (const char* id : { "osc1Wave", "legato", "osc1Semitone", "drive" })
    {
        p.beginMidiLearn (id);
        h.render (64, { cc (0, 50, 0) });
        h.render (64, { cc (0, 50, 127) });
        p.forwardPendingValues();
        const float value = rawValue (p, id);
        auto* param = p.parameterTree.getParameter (id);
        EXPECT_EQ (value, param->getNormalisableRange().end) << id;
    }
}

TEST (MidiLearn, AudioThreadStaysAllocationAndLockFree)
{
    ProcessorHarness h (48000.0, 256);
    auto& p = h.processor();
    p.beginMidiLearn ("filterCutoff");

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    for (int i = 0; i < 64; ++i)
        midi.addEvent (juce::MidiMessage::controllerEvent (1, i % 3 == 0 ? 74 : 1, i * 2), i * 4);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

    std::uint64_t allocations = 0, locks = 0;
    for (int round = 0; round < 20; ++round)
    {
        // Arming drive between blocks makes a rebinding happen inside a guarded block as well.
        if (round == 10)
            p.beginMidiLearn ("drive");
        // The guard counts allocations and locks only while it lives, which covers the single
        // processBlock call.
        RealtimeGuard guard;
        p.processBlock (buffer, midi);
        allocations += guard.allocations();
        locks += guard.locks();
    }

    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (locks, 0u);
    // Controller 74 comes first at sample 0, so round 0 binds it to filterCutoff and round 10
    // rebinds it to drive; either way it maps to a parameter.
    EXPECT_GE (p.getControllerMapping (74), 0);
}

namespace
{
/** An armed index whose first read lets the message thread arm another
    parameter before the binding step goes on: the interleaving that a plain
    read followed by a clear would lose. */
struct RearmedDuringBinding
{
    int value;
    int rearmTo;
    bool rearmed = false;

    // Returns the value read before the re-arm; only the first call then replaces value with
    // rearmTo, as if the message thread armed another parameter right after that read.
    int load()
    {
        const int seen = value;
        if (! rearmed)
        {
            rearmed = true;
            value = rearmTo;
        }
        return seen;
    }

    // Behaves like std::atomic's compare_exchange: on a mismatch it writes the current value into
    // expected and fails, so the binding sees 9 rather than the stale 5.
    bool compare_exchange_weak (int& expected, int desired)
    {
        if (value != expected)
        {
            expected = value;
            return false;
        }
        value = desired;
        return true;
    }
};
} // namespace

TEST (MidiLearn, BindingNeverLosesAParameterArmedMeanwhile)
{
    std::atomic<int> mapEntry { -1 };
    RearmedDuringBinding index { 5, 9 };
    // With 5 read first and 9 armed in between, the call returns 9, stores 9 in the map entry and
    // clears the index to -1.
    EXPECT_EQ (orvanth::midilearn::bindArmedParameter (index, mapEntry, 100), 9);
    EXPECT_EQ (mapEntry.load(), 9) << "the parameter armed last is the one bound";
    EXPECT_EQ (index.value, -1);

    RearmedDuringBinding cancelled { 5, -1 };
    mapEntry.store (-1);
    // The re-arm to -1 acts as a cancel: the call returns -1 and the entry keeps -1.
    EXPECT_EQ (orvanth::midilearn::bindArmedParameter (cancelled, mapEntry, 100), -1);
    EXPECT_EQ (mapEntry.load(), -1) << "a cancel in between binds nothing";

    std::atomic<int> outOfRange { 100 };
    // An armed 100 against a limit of 100 is out of range: the call returns -1 and leaves the
    // armed value untouched.
    EXPECT_EQ (orvanth::midilearn::bindArmedParameter (outOfRange, mapEntry, 100), -1);
    EXPECT_EQ (outOfRange.load(), 100);

    // Two real threads: arming and binding side by side never drop the last arm.
    std::atomic<int> learnIndex { -1 };
    std::atomic<bool> stop { false };
    // Stands in for the audio thread, calling bindArmedParameter over and over until stop is set.
    std::thread audio ([&]
    {
        while (! stop.load())
            orvanth::midilearn::bindArmedParameter (learnIndex, mapEntry, 100);
    });

    int lost = 0;
    for (int round = 0; round < 2000; ++round)
    {
        // Each round arms two parameters back to back, for example 99 then 0 in round 99. It waits
        // for the index to clear, then allows up to 100000 yields for the map entry to show the
        // second; a round where it does not counts as lost.
        const int second = (round + 1) % 100;
        learnIndex.store (round % 100);
        learnIndex.store (second);
        while (learnIndex.load() != -1)
            std::this_thread::yield();
        for (int wait = 0; wait < 100000 && mapEntry.load() != second; ++wait)
            std::this_thread::yield();
        lost += mapEntry.load() != second ? 1 : 0;
    }

    stop.store (true);
    audio.join();
    EXPECT_EQ (lost, 0);
}
