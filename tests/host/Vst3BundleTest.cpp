// The shipped artefact: the built .vst3 bundle loaded through JUCE's own VST3
// hosting, as a host would load it.
#include "HostedPlugin.h"
#include "support/HeadlessDisplay.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

// The Steinberg SDK headers raise shadowing and non-virtual-destructor warnings under GCC and
// Clang, so those warnings are silenced only around these includes and stay active for the test's
// own code.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor")
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Each name is compared by index with the parameter the host reports at the same position, so
// adding, removing or reordering a parameter means editing this list at the same place. The
// escaped UTF-8 bytes end their own string literal because a following hex digit such as the "d"
// of "drive" would otherwise be read as part of the escape.
const std::vector<const char*> expectedNames {
    "osc 1 wave", "osc 1 dcw", "osc 1 dcw attack", "osc 1 dcw decay", "osc 1 dcw sustain",
    "osc 1 dcw release", "osc 1 level", "osc 1 pw", "osc 1 semitone", "osc 1 fine", "osc 1 sync",
    "osc 2 wave", "osc 2 dcw", "osc 2 dcw attack", "osc 2 dcw decay", "osc 2 dcw sustain",
    "osc 2 dcw release", "osc 2 level", "osc 2 detune", "osc 2 detune hz", "detune mode",
    "osc 2 phase", "osc 2 pw", "osc 2 semitone", "osc 2 fine", "osc 2 sync", "drift", "sub mode",
    "sub wave", "sub octave", "sub semitone", "sub fine", "sub dcw", "sub", "sub drive send",
    "sub routing", "noise level", "noise colour", "noise routing", "mode", "drive mix", "drive",
    "vel\xe2\x86\x92" "drive", "drive makeup", "auto makeup", "drive mode", "drive position", "feedback",
    "feedback tone", "feedback position", "filter enabled", "cutoff", "resonance", "env amount",
    "vel\xe2\x86\x92" "filter", "filter model", "phase mix", "phase stereo", "phase notch",
    "filter attack", "filter decay", "filter sustain", "filter release", "amp attack", "amp decay",
    "amp sustain", "amp release", "glide", "legato", "phase", "stereo", "stereo width", "octave",
    "beat", "spread", "lock", "pd morph", "mono low", "mono low freq", "output", "lfo 1 rate",
    "lfo 1 depth", "lfo 1 shape", "lfo 1 sync", "sync bpm", "lfo 1 phase", "lfo 1 retrig",
    "mod 1 src", "mod 1 dst", "mod 1 amt", "mod 1 curve", "mod 2 src", "mod 2 dst", "mod 2 amt",
    "mod 2 curve", "mod 3 src", "mod 3 dst", "mod 3 amt", "mod 3 curve", "mod 4 src", "mod 4 dst",
    "mod 4 amt", "mod 4 curve"
};

// The bundle's description is read once per suite, while every test builds its own fresh instances
// through create, so no test sees state left by another.
class Vst3Bundle : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A failed ASSERT returns from this function, so the dereference below is only reached
        // when a description exists.
        ASSERT_NE (hosted::bundleDescription(), nullptr) << "no plug-in found in " << ORVANTH_VST3_BUNDLE;
        description = *hosted::bundleDescription();
    }

    // Uses EXPECT rather than ASSERT because fatal assertions may only appear in functions
    // returning void; each caller repeats ASSERT_NE on the result to stop its own test.
    std::unique_ptr<juce::AudioPluginInstance> create (double rate = 48000.0, int block = 512)
    {
        juce::String error;
        auto instance = hosted::createInstance (rate, block, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    // Static so that the suite-level setup can fill it once for every test.
    static juce::PluginDescription description;
};

// The static member needs this out-of-class definition.
juce::PluginDescription Vst3Bundle::description;

using hosted::closeEditorWindow;
using hosted::pumpMessages;

// Returns the first count parameters in host order, or all of them when there are fewer. The loop
// still visits every parameter but adds none once count is reached.
juce::Array<juce::AudioProcessorParameter*> firstParameters (juce::AudioPluginInstance& p, int count)
{
    juce::Array<juce::AudioProcessorParameter*> result;
    for (auto* param : p.getParameters())
        if (result.size() < count)
            result.add (param);
    return result;
}
} // namespace

TEST_F (Vst3Bundle, DescribesItselfAsAnInstrument)
{
    EXPECT_EQ (description.name, "Orvanth");
    EXPECT_EQ (description.manufacturerName, "Dunmoth Kellow");
    EXPECT_EQ (description.version, "0.2.40");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_TRUE (description.category.contains ("Instrument"));
    EXPECT_TRUE (description.category.contains ("Synth"));

    auto instance = create();
    ASSERT_NE (instance, nullptr);
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    // An instrument with no audio input bus and exactly one stereo output bus.
    EXPECT_EQ (instance->getBusCount (true), 0);
    ASSERT_EQ (instance->getBusCount (false), 1);
    EXPECT_EQ (instance->getChannelCountOfBus (false, 0), 2);
}

TEST_F (Vst3Bundle, ItsOneProgramHasAName)
{
    // The wrapper publishes the processor's one program as a program list of the
    // plug-in's unit; a program without a name fails VST3 validation and shows as a
    // blank entry in hosts. Asked as a validator asks: through the unit interface.
    auto instance = create();
    ASSERT_NE (instance, nullptr);

    // The visitor records the raw component pointer only when the instance is hosted as a VST3
    // client. Otherwise the pointer stays null, which the assertion below catches.
    struct ComponentOf : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    instance->getExtensions (visitor);
    ASSERT_NE (visitor.component, nullptr);

    Steinberg::Vst::IUnitInfo* units = nullptr;
    // On success, queryInterface hands back a counted reference, which the release at the end of
    // the test gives up.
    ASSERT_EQ (visitor.component->queryInterface (Steinberg::Vst::IUnitInfo::iid, (void**) &units), Steinberg::kResultOk);
    ASSERT_NE (units, nullptr);

    ASSERT_EQ (units->getProgramListCount(), 1);
    Steinberg::Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), Steinberg::kResultTrue);
    ASSERT_EQ (list.programCount, 1) << "one program";

    // String128 holds up to 128 UTF-16 units. The loop stops at the terminator or at 128, so a
    // name without a terminator is not read past its end. Units are converted one at a time, which
    // is enough for a plain ASCII name.
    Steinberg::Vst::String128 name {};
    ASSERT_EQ (units->getProgramName (list.id, 0, name), Steinberg::kResultTrue);
    juce::String text;
    for (int i = 0; i < 128 && name[i] != 0; ++i)
        text += (juce::juce_wchar) name[i];
    EXPECT_EQ (text, "Default");
    units->release();
}

TEST_F (Vst3Bundle, ExposesTheParametersInHostOrder)
{
    auto instance = create();
    ASSERT_NE (instance, nullptr);
    // The first ASSERT guards the indexing below: params must hold at least as many entries as
    // there are expected names.
    ASSERT_GE ((size_t) instance->getParameters().size(), expectedNames.size());

    const auto params = firstParameters (*instance, (int) expectedNames.size());
    for (size_t i = 0; i < expectedNames.size(); ++i)
        EXPECT_EQ (params[(int) i]->getName (256), juce::String::fromUTF8 (expectedNames[i])) << "index " << i;
}

TEST_F (Vst3Bundle, RendersAtEveryRateAndBlockSize)
{
    // Each rate gets its own instance, prepared with a 4096-sample maximum, the largest block in
    // the inner loop, so every block size stays within what was prepared.
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        auto instance = create (rate, 4096);
        ASSERT_NE (instance, nullptr);
        instance->enableAllBuses();
        instance->prepareToPlay (rate, 4096);

        // The odd sizes 1, 7 and 1000 exercise rendering paths that are neither powers of two nor
        // multiples of any internal chunk size.
        for (int block : { 1, 7, 64, 512, 1000, 4096 })
        {
            juce::AudioBuffer<float> buffer (2, block);
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
            // The pitch wheel lands mid-block. For block 1, block / 2 is 0, so it shares sample 0
            // with the note-on. 12000 lies above the 14-bit centre of 8192, so the pitch bends
            // upward.
            midi.addEvent (juce::MidiMessage::pitchWheel (1, 12000), block / 2);
            // Only the first pass carries the MIDI events because midi is cleared after it; the
            // next seven passes render the held note.
            for (int repeat = 0; repeat < 8; ++repeat)
            {
                buffer.clear();
                instance->processBlock (buffer, midi);
                midi.clear();
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < block; ++i)
                        ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << rate << " Hz, block " << block;
            }
            // The note is released before the next block size, so each size starts with a single
            // note on the same running instance.
            juce::MidiBuffer off;
            off.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
            instance->processBlock (buffer, off);
        }

        instance->releaseResources();
    }
}

TEST_F (Vst3Bundle, StateSavedThroughTheHostRestoresEveryParameter)
{
    auto source = create();
    ASSERT_NE (source, nullptr);

    const auto params = firstParameters (*source, (int) expectedNames.size());
    // A fixed seed makes the written values the same on every run.
    juce::Random random (1234);
    juce::StringArray written;
    for (auto* p : params)
    {
        float v = random.nextFloat();
        const int steps = p->getNumSteps();
        // Stepped parameters are snapped onto one of their steps so that the restored text can
        // match exactly. For example, with 5 steps and v = 0.6, roundToInt (0.6 × 4) = 2, which
        // gives 0.5. Parameters with 1000 or more steps are treated as continuous.
        if (steps > 1 && steps < 1000)
            v = (float) juce::roundToInt (v * (float) (steps - 1)) / (float) (steps - 1);
        p->setValueNotifyingHost (v);
        // The displayed text is compared instead of the float, which absorbs rounding in the
        // normalised value.
        written.add (p->getCurrentValueAsText());
    }

    juce::MemoryBlock state;
    source->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto target = create();
    ASSERT_NE (target, nullptr);
    // The target starts from defaults, so a parameter that is not restored shows its default text
    // and fails the comparison, unless the random value happened to equal that default.
    target->setStateInformation (state.getData(), (int) state.getSize());

    const auto restored = firstParameters (*target, (int) expectedNames.size());
    for (int i = 0; i < restored.size(); ++i)
        EXPECT_EQ (restored[i]->getCurrentValueAsText(), written[i]) << expectedNames[(size_t) i];
}

using hosted::pluginStateOf;
using hosted::withPluginState;

TEST_F (Vst3Bundle, LearnedControllersAndPresetBookkeepingSurviveTheHost)
{
    auto source = create();
    ASSERT_NE (source, nullptr);
    juce::MemoryBlock state;
    source->getStateInformation (state);
    auto plugin = pluginStateOf (state);
    ASSERT_NE (plugin, nullptr);
    // A fresh instance's state carries UISTATE with the init preset's name and no MIDILEARN
    // element.
    ASSERT_NE (plugin->getChildByName ("UISTATE"), nullptr);
    EXPECT_EQ (plugin->getChildByName ("UISTATE")->getStringAttribute ("presetName"), "init clean");
    EXPECT_EQ (plugin->getChildByName ("MIDILEARN"), nullptr);

    // A project saved with two learned controllers and a renamed, edited preset.
    plugin->deleteAllChildElementsWithTagName ("UISTATE");
    auto* learn = plugin->createNewChildElement ("MIDILEARN");
    // The maps are written with cc 74 first and cc 1 second. The restored state is expected in
    // ascending controller order (1, then 74), not in the order written here.
    auto* first = learn->createNewChildElement ("MAP");
    first->setAttribute ("cc", 74);
    first->setAttribute ("param", "filterCutoff");
    auto* second = learn->createNewChildElement ("MAP");
    second->setAttribute ("cc", 1);
    second->setAttribute ("param", "lfo1Depth");
    auto* ui = plugin->createNewChildElement ("UISTATE");
    ui->setAttribute ("presetName", "bundle preset");
    ui->setAttribute ("presetSource", "user:/presets/bundle preset.xml");
    ui->setAttribute ("presetDirty", "1");
    ui->setAttribute ("activeView", "2");

    auto target = create();
    ASSERT_NE (target, nullptr);
    // The edited tree is placed back into the state blob taken from source before it is handed to
    // the target.
    const auto saved = withPluginState (state, *plugin);
    target->setStateInformation (saved.getData(), (int) saved.getSize());

    juce::MemoryBlock again;
    target->getStateInformation (again);
    auto restored = pluginStateOf (again);
    ASSERT_NE (restored, nullptr);

    auto* map = restored->getChildByName ("MIDILEARN");
    ASSERT_NE (map, nullptr);
    ASSERT_EQ (map->getNumChildElements(), 2);
    EXPECT_EQ (map->getChildElement (0)->getIntAttribute ("cc"), 1) << "written in controller order";
    EXPECT_EQ (map->getChildElement (0)->getStringAttribute ("param"), "lfo1Depth");
    EXPECT_EQ (map->getChildElement (1)->getIntAttribute ("cc"), 74);
    EXPECT_EQ (map->getChildElement (1)->getStringAttribute ("param"), "filterCutoff");

    auto* restoredUi = restored->getChildByName ("UISTATE");
    ASSERT_NE (restoredUi, nullptr);
    EXPECT_EQ (restoredUi->getStringAttribute ("presetName"), "bundle preset");
    EXPECT_EQ (restoredUi->getStringAttribute ("presetSource"), "user:/presets/bundle preset.xml");
    EXPECT_EQ (restoredUi->getStringAttribute ("presetDirty"), "1");
    EXPECT_EQ (restoredUi->getStringAttribute ("activeView"), "2");

    // Counts UISTATE children so that a restore which appended a second element next to the
    // restored one would fail.
    int uiCount = 0;
    for (auto* child : restored->getChildIterator())
        uiCount += child->hasTagName ("UISTATE") ? 1 : 0;
    EXPECT_EQ (uiCount, 1);

    // A learned controller passes through the bundle's audio path and the map stays.
    target->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // Controller 74, the learned cutoff mapping, with value 0 at sample 10.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 0), 10);
    target->processBlock (buffer, midi);
    juce::MemoryBlock afterMove;
    target->getStateInformation (afterMove);
    auto moved = pluginStateOf (afterMove);
    ASSERT_NE (moved, nullptr);
    EXPECT_NE (moved->getChildByName ("MIDILEARN"), nullptr);
    target->releaseResources();
}

TEST_F (Vst3Bundle, EditorOpensResizesThroughTheScalesAndClosesTwice)
{
    tolerateMissingWindowManager();

    auto instance = create();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());

    struct Step
    {
        int width, height;
    };
    // The sizes are one base size multiplied by 1, 4/3, 5/3 and 2: 999 × 4/3 = 1332 and 675 × 4/3
    // = 900.
    const Step steps[] { { 999, 675 }, { 1332, 900 }, { 1665, 1125 }, { 1998, 1350 } };

    // A second round creates the editor again after the first one has been closed on the same
    // instance.
    for (int round = 0; round < 2; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> window (instance->createEditor());
        ASSERT_NE (window, nullptr) << "round " << round;
        window->addToDesktop (0);
        window->setVisible (true);
        pumpMessages (300);

        // Lets queued messages run before the size is read.
        EXPECT_GT (window->getWidth(), 10) << "the plug-in reports its size, round " << round;

        for (const auto& step : steps)
        {
            window->setSize (step.width, step.height);
            pumpMessages (200);
            EXPECT_EQ (window->getWidth(), step.width) << "round " << round;
            EXPECT_EQ (window->getHeight(), step.height) << "round " << round;
        }

        // A size between steps is held to the nearest step.
        window->setSize (1500, 900);
        pumpMessages (200);
        // By width alone, 1500 would be nearer 1665 (165 away) than 1332 (168 away). The expected
        // result is 1332 × 900, the step whose height matches exactly.
        EXPECT_EQ (window->getWidth(), 1332) << "round " << round;
        EXPECT_EQ (window->getHeight(), 900) << "round " << round;

        closeEditorWindow (window);
        pumpMessages (100);
    }
}

TEST_F (Vst3Bundle, TwoInstancesWithOpenEditorsCloseInEitherOrder)
{
    tolerateMissingWindowManager();

    // Each order of closing: the survivor keeps its timer, hooks and size correction.
    for (const bool closeFirstOpenedFirst : { true, false })
    {
        auto a = create();
        auto b = create();
        ASSERT_NE (a, nullptr);
        ASSERT_NE (b, nullptr);

        std::unique_ptr<juce::AudioProcessorEditor> windowA (a->createEditor());
        std::unique_ptr<juce::AudioProcessorEditor> windowB (b->createEditor());
        ASSERT_NE (windowA, nullptr);
        ASSERT_NE (windowB, nullptr);
        for (auto* window : { windowA.get(), windowB.get() })
        {
            window->addToDesktop (0);
            window->setVisible (true);
        }
        pumpMessages (200);

        // These are references to the owning pointers, so closeEditorWindow acts on the unique_ptr
        // itself.
        auto& closing = closeFirstOpenedFirst ? windowA : windowB;
        auto& staying = closeFirstOpenedFirst ? windowB : windowA;
        auto& stayingInstance = closeFirstOpenedFirst ? b : a;

        // Closed as a careful host closes it: not resized on its way out, and with
        // the embedding's queued calls run while it still exists.
        closeEditorWindow (closing);

        // The survivor's timer ticks while its instance renders.
        stayingInstance->prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        // The note-on is sent only in the first block. Pumping messages between blocks lets the
        // survivor's message-thread timer fire while audio runs.
        for (int block = 0; block < 20; ++block)
        {
            stayingInstance->processBlock (buffer, midi);
            midi.clear();
            pumpMessages (15);
        }

        staying->setSize (1700, 1125);
        pumpMessages (200);
        // 1700 × 1125 is expected to settle at 1665 × 1125, the step whose height 1125 matches,
        // showing the survivor still corrects its size.
        EXPECT_EQ (staying->getWidth(), 1665) << (closeFirstOpenedFirst ? "first closed" : "second closed");
        EXPECT_EQ (staying->getHeight(), 1125);

        closeEditorWindow (staying);
        pumpMessages (100);
        stayingInstance->releaseResources();
    }
}
