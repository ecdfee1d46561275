/*
 * Tests how the processor saves and restores its state. getStateInformation writes a framed XML
 * blob rooted at PARAMS, with at most one MIDILEARN and one UISTATE child, and setStateInformation
 * or loadStateFromXml read such XML back. The helpers in the anonymous namespace build blobs,
 * either through the framework's copyXmlToBinary or by framing arbitrary text by hand, set
 * parameters in real units, learn controllers, and take a Snapshot of everything a restore can
 * change. Comparing snapshots before and after a bad blob shows that a refused state changes
 * nothing. Other tests contrast a preset load, which sets parameters only, with a host restore,
 * which also replaces the controller map and the preset bookkeeping.
 */
#include "core/presets/PresetCatalogue.h"
#include "core/processor/OrvanthAudioProcessor.h"
#include "core/state/ProcessorState.h"
#include "support/AudioMeasure.h"
#include "support/Fixtures.h"
#include "support/LogCapture.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
// Returns a fresh block on each call, so a saved state stays as it was while the processor keeps
// changing.
juce::MemoryBlock saveState (OrvanthAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void restoreState (OrvanthAudioProcessor& p, const juce::MemoryBlock& block)
{
    // setStateInformation takes an int byte count, so the block's size is cast down before the
    // call.
    p.setStateInformation (block.getData(), (int) block.getSize());
}

std::unique_ptr<juce::XmlElement> blobXml (const juce::MemoryBlock& block)
{
    // Returns null when the block is not in the framework's framing, which is why callers assert
    // on the result before using it.
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

/** Text in the framework's binary framing, whether or not it is XML. */
juce::MemoryBlock framed (const std::string& text)
{
    // A header word first, then the text's byte count, then the bytes as given, then a zero byte.
    // Because the text is written unchecked, it can hold broken UTF-8 or non-XML that
    // copyXmlToBinary could never produce. An empty string gives a frame with a count of 0.
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock blobOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    // Uses the framework's own encoder, so these blobs are always well framed and only their XML
    // content varies between cases.
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}


void setReal (OrvanthAudioProcessor& p, const char* id, float value)
{
    auto* param = p.parameterTree.getParameter (id);
    // convertTo0to1 maps the real value through the parameter's range, so for example 880 Hz
    // reaches the host as the matching position between 0 and 1.
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

/** Learns a controller onto a parameter by arming it and sending the controller; the
    value it sets is then forwarded, as the processor's timer does within 1/30 s. */
void learn (OrvanthAudioProcessor& p, const char* id, int cc, int value = 64)
{
    // The parameter must be armed before the block is processed, or the controller event at sample
    // 0 would be handled as an ordinary controller message. Calling forwardPendingValues directly
    // stands in for the timer, so the test needs no wait.
    p.beginMidiLearn (id);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, cc, value), 0);
    p.processBlock (buffer, midi);
    p.forwardPendingValues();
}

/** A preset tree as XML text around some PARAM children. */
std::unique_ptr<juce::XmlElement> presetXml (const juce::String& children)
{
    // Callers dereference the result, and parseXML gives null for ill-formed text, so the children
    // passed in must make well-formed XML.
    return juce::parseXML ("<PARAMS>" + children + "</PARAMS>");
}

// Holds every piece of state that a restore may touch: raw parameter values, the mapping of all
// 128 controllers (-1 where none is bound, as the tests expect), the preset name and id, the dirty
// flag and the active view.
struct Snapshot
{
    std::vector<float> values;
    std::vector<int> map;
    juce::String name, id;
    bool dirty;
    int view;

    static Snapshot of (OrvanthAudioProcessor& p)
    {
        Snapshot s;
        // Values are read in getParameterList order, so two snapshots of the same processor line
        // up index by index.
        for (auto* param : p.getParameterList())
            s.values.push_back (p.parameterTree.getRawParameterValue (param->getParameterID())->load());
        for (int cc = 0; cc < 128; ++cc)
            s.map.push_back (p.getControllerMapping (cc));
        s.name = p.getCurrentPresetName();
        s.id = p.getCurrentPresetId();
        s.dirty = p.presetDirty.load();
        s.view = p.getActiveView();
        return s;
    }

    // Uses exact float equality, so a refused restore must not move any value even by a rounding
    // step.
    bool operator== (const Snapshot& o) const
    {
        return values == o.values && map == o.map && name == o.name && id == o.id && dirty == o.dirty && view == o.view;
    }
};
} // namespace

TEST (State, BlobCarriesParametersOneLearnMapAndOneUiState)
{
    OrvanthAudioProcessor p;
    // A fresh processor's blob has a UISTATE for the init preset but no MIDILEARN, because nothing
    // has been learned yet.
    auto fresh = blobXml (saveState (p));
    ASSERT_NE (fresh, nullptr);
    EXPECT_TRUE (fresh->hasTagName ("PARAMS"));
    EXPECT_EQ (fresh->getChildByName ("MIDILEARN"), nullptr) << "no map without a learned controller";
    auto* ui = fresh->getChildByName ("UISTATE");
    ASSERT_NE (ui, nullptr);
    EXPECT_EQ (ui->getStringAttribute ("presetName"), "init clean");
    EXPECT_EQ (ui->getStringAttribute ("presetSource"), "factory:init_clean.xml");
    EXPECT_EQ (ui->getStringAttribute ("presetDirty"), "0");
    EXPECT_EQ (ui->getStringAttribute ("activeView"), "0");
    // The attribute order is fixed: presetName comes first and activeView is the fourth.
    EXPECT_EQ (ui->getAttributeName (0), "presetName");
    EXPECT_EQ (ui->getAttributeName (3), "activeView");

    // Controllers are learned in the order 30, 74, 2 so that the saved order can be told apart
    // from the learn order.
    learn (p, "drive", 30);
    learn (p, "filterCutoff", 74);
    learn (p, "osc1Level", 2);
    auto xml = blobXml (saveState (p));
    auto* map = xml->getChildByName ("MIDILEARN");
    ASSERT_NE (map, nullptr);
    ASSERT_EQ (map->getNumChildElements(), 3);
    // Entries are saved sorted by controller number (2, 30, 74), each with cc as its first
    // attribute.
    const std::vector<std::pair<int, const char*>> expected { { 2, "osc1Level" }, { 30, "drive" }, { 74, "filterCutoff" } };
    for (int i = 0; i < 3; ++i)
    {
        auto* entry = map->getChildElement (i);
        EXPECT_TRUE (entry->hasTagName ("MAP"));
        EXPECT_EQ (entry->getAttributeName (0), "cc");
        EXPECT_EQ (entry->getIntAttribute ("cc"), expected[(size_t) i].first);
        EXPECT_EQ (entry->getStringAttribute ("param"), expected[(size_t) i].second);
    }
}

TEST (State, RoundTripsValuesMapAndPresetBookkeeping)
{
    OrvanthAudioProcessor source;
    setReal (source, "filterCutoff", 880.0f);
    setReal (source, "osc1Wave", 3.0f);
    setReal (source, "legato", 1.0f);
    learn (source, "drive", 21);
    // Changing drive after the preset is set is what makes presetDirty true in the restored
    // target.
    source.setCurrentPreset ("bright", "user:/tmp/bright.xml");
    setReal (source, "drive", 6.0f);
    source.setActiveView (2);

    OrvanthAudioProcessor target;
    restoreState (target, saveState (source));
    EXPECT_NEAR (rawValue (target, "filterCutoff"), 880.0f, 0.01f);
    EXPECT_EQ (rawValue (target, "osc1Wave"), 3.0f);
    EXPECT_EQ (rawValue (target, "legato"), 1.0f);
    EXPECT_NEAR (rawValue (target, "drive"), 6.0f, 1e-4f);
    EXPECT_EQ (target.getControllerMapping (21), target.parameterIndexOf ("drive"));
    EXPECT_EQ (target.getCurrentPresetName(), "bright");
    EXPECT_EQ (target.getCurrentPresetId(), "user:/tmp/bright.xml");
    EXPECT_TRUE (target.presetDirty.load());
    EXPECT_EQ (target.getActiveView(), 2);

    // Save, restore, learn another controller, save again, restore: the newer
    // map and name come back and the blob still holds one of each child.
    restoreState (target, saveState (target));
    learn (target, "osc2Level", 22);
    target.setCurrentPresetName ("renamed");
    const auto second = saveState (target);
    auto xml = blobXml (second);
    // Counting the children shows that a restore followed by a save does not pile up MIDILEARN or
    // UISTATE duplicates.
    int learnChildren = 0, uiChildren = 0;
    for (auto* child : xml->getChildIterator())
    {
        learnChildren += child->hasTagName ("MIDILEARN") ? 1 : 0;
        uiChildren += child->hasTagName ("UISTATE") ? 1 : 0;
    }
    EXPECT_EQ (learnChildren, 1);
    EXPECT_EQ (uiChildren, 1);

    OrvanthAudioProcessor third;
    restoreState (third, second);
    // Controller 21 from the first state is still bound next to 22, so a new learn adds to the
    // restored map instead of replacing it.
    EXPECT_EQ (third.getControllerMapping (21), third.parameterIndexOf ("drive"));
    EXPECT_EQ (third.getControllerMapping (22), third.parameterIndexOf ("osc2Level"));
    EXPECT_EQ (third.getCurrentPresetName(), "renamed");
}

TEST (State, MissingChildrenClearMapAndBookkeeping)
{
    OrvanthAudioProcessor p;
    learn (p, "drive", 21);
    p.setActiveView (3);
    setReal (p, "drive", 3.0f);
    ASSERT_TRUE (p.presetDirty.load());

    // A bare PARAMS tree with no MIDILEARN or UISTATE, restored as a host state, clears the map
    // and resets the name, id, dirty flag and view to empty, false and 0.
    auto bare = presetXml ("<PARAM id=\"drive\" value=\"2.0\"/>");
    restoreState (p, blobOf (*bare));
    EXPECT_EQ (p.getControllerMapping (21), -1);
    EXPECT_EQ (p.getCurrentPresetName(), "");
    EXPECT_EQ (p.getCurrentPresetId(), "");
    EXPECT_FALSE (p.presetDirty.load());
    EXPECT_EQ (p.getActiveView(), 0);
    EXPECT_FLOAT_EQ (rawValue (p, "drive"), 2.0f);
}

TEST (State, SkipsBadMapEntriesAndLetsTheLastOneWin)
{
    OrvanthAudioProcessor p;
    // Skipped entries: cc 200, a missing cc, -1, an unknown parameter, a missing parameter, a
    // non-MAP tag and an overflowing number. cc 8 appears twice and the later filterReso binding
    // wins. The binding to 9 in the second MIDILEARN child does not take effect.
    auto xml = presetXml ("<MIDILEARN>"
                          "<MAP cc=\"200\" param=\"drive\"/><MAP param=\"drive\"/><MAP cc=\"-1\" param=\"drive\"/>"
                          "<MAP cc=\"5\" param=\"noSuchParameter\"/><MAP cc=\"6\"/><OTHER cc=\"7\" param=\"drive\"/>"
                          "<MAP cc=\"99999999999999999999999\" param=\"drive\"/><MAP cc=\"8\" param=\"drive\"/><MAP cc=\"8\" param=\"filterReso\"/><MAP cc=\"119\" param=\"legato\"/>"
                          "</MIDILEARN><MIDILEARN><MAP cc=\"9\" param=\"drive\"/></MIDILEARN>");
    restoreState (p, blobOf (*xml));

    for (int cc = 0; cc < 128; ++cc)
    {
        const int expected = cc == 8 ? p.parameterIndexOf ("filterReso") : cc == 119 ? p.parameterIndexOf ("legato") : -1;
        EXPECT_EQ (p.getControllerMapping (cc), expected) << "cc " << cc;
    }
}

TEST (State, DropsStoredBindingsOfChannelModeControllers)
{
    // A state saved while channel-mode messages could still be learned.
    juce::String maps;
    // Builds bindings for controllers 119 to 127; only 119 is expected to survive, and each of 120
    // to 127 is dropped with one log line.
    for (int cc = 119; cc < 128; ++cc)
        maps << "<MAP cc=\"" << cc << "\" param=\"drive\"/>";
    auto xml = presetXml ("<MIDILEARN>" + maps + "</MIDILEARN>");

    OrvanthAudioProcessor p;
    LogCapture log;
    restoreState (p, blobOf (*xml));
    EXPECT_EQ (p.getControllerMapping (119), p.parameterIndexOf ("drive"));
    for (int cc = 120; cc < 128; ++cc)
    {
        EXPECT_EQ (p.getControllerMapping (cc), -1) << "cc " << cc;
        EXPECT_EQ (log.count ("channel-mode controller " + juce::String (cc) + " to drive"), 1) << "cc " << cc;
    }

    // After the restore, the saved map holds only the one kept entry.
    auto saved = blobXml (saveState (p));
    auto* map = saved->getChildByName ("MIDILEARN");
    ASSERT_NE (map, nullptr);
    EXPECT_EQ (map->getNumChildElements(), 1);
}

TEST (State, MigratesOlderTrees)
{
    struct Case
    {
        const char* name;
        const char* params;
        const char* id;
        float expected;
    };

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Worked cases: stereoMode 1 gives width 0 and stereoMode 0 gives width 1, unless a
    // stereoWidth is already present. NaN, infinity and 1e40 (beyond float range) take the
    // default, for example cutoff 20000 and gain -6. A value of 1e9 clamps to drive's maximum of
    // 24, and -1e9 clamps to cutoff's floor of 20.
    const std::vector<Case> cases {
        { "stereoMode 1 gives no width", "<PARAM id=\"stereoMode\" value=\"1\"/>", "stereoWidth", 0.0f },
        { "stereoMode 0 gives full width", "<PARAM id=\"stereoMode\" value=\"0\"/>", "stereoWidth", 1.0f },
        { "width already there stays", "<PARAM id=\"stereoMode\" value=\"0\"/><PARAM id=\"stereoWidth\" value=\"0.25\"/>", "stereoWidth", 0.25f },
        { "drive off gives dry mix", "<PARAM id=\"driveEnabled\" value=\"0\"/>", "driveMix", 0.0f },
        { "drive on gives wet mix", "<PARAM id=\"driveEnabled\" value=\"1\"/>", "driveMix", 1.0f },
        { "mix already there stays", "<PARAM id=\"driveEnabled\" value=\"0\"/><PARAM id=\"driveMix\" value=\"0.5\"/>", "driveMix", 0.5f },
        { "NaN takes the default", "<PARAM id=\"filterCutoff\" value=\"nan\"/>", "filterCutoff", 20000.0f },
        { "infinity takes the default", "<PARAM id=\"outputGain\" value=\"inf\"/>", "outputGain", -6.0f },
        { "negative infinity takes the default", "<PARAM id=\"osc1Wave\" value=\"-inf\"/>", "osc1Wave", 0.0f },
        { "overflowing float takes the default", "<PARAM id=\"drive\" value=\"1e40\"/>", "drive", 0.0f },
        { "huge value is clamped", "<PARAM id=\"drive\" value=\"1e9\"/>", "drive", 24.0f },
        { "negative value is clamped", "<PARAM id=\"filterCutoff\" value=\"-1e9\"/>", "filterCutoff", 20.0f },
        { "endless exponent takes the default", "<PARAM id=\"drive\" value=\"1e99999999999999999999\"/>", "drive", 0.0f },
        { "endless digits are clamped", "<PARAM id=\"drive\" value=\"  +999999999999999999999999999999\"/>", "drive", 24.0f },
        { "text that is no number reads as 0", "<PARAM id=\"filterReso\" value=\"loud\"/>", "filterReso", 0.0f },
        { "below-range level reads as the floor", "<PARAM id=\"osc2Level\" value=\"-90.0\"/>", "osc2Level", -60.0f },
    };

    for (const auto& c : cases)
    {
        // Through a preset load and through a state restore alike.
        for (bool asState : { false, true })
        {
            OrvanthAudioProcessor p;
            // Moves each checked parameter away from the value its case expects, so an expected
            // default can only come from the migration and not from a fresh processor.
            setReal (p, "stereoWidth", 0.7f);
            setReal (p, "driveMix", 0.3f);
            setReal (p, "filterCutoff", 500.0f);
            setReal (p, "outputGain", 0.0f);
            setReal (p, "osc1Wave", 4.0f);
            setReal (p, "drive", 12.0f);

            auto xml = presetXml (c.params);
            if (asState)
                restoreState (p, blobOf (*xml));
            else
                p.loadStateFromXml (*xml);

            EXPECT_NEAR (rawValue (p, c.id), c.expected, 1e-3f) << c.name << (asState ? " (state)" : " (preset)");
            // Checked separately because EXPECT_NEAR against NaN would already fail without saying
            // why.
            EXPECT_FALSE (std::isnan (rawValue (p, c.id)));
        }
    }
    (void) nan;
}

TEST (State, MigrationAddsChildrenInOrderAndLeavesTheRestAlone)
{
    OrvanthAudioProcessor p;
    juce::ValueTree tree ("PARAMS");
    juce::ValueTree mode ("PARAM");
    mode.setProperty ("id", "stereoMode", nullptr).setProperty ("value", 0.0f, nullptr);
    tree.appendChild (mode, nullptr);
    juce::ValueTree odd ("THING");
    odd.setProperty ("id", "unknownThing", nullptr).setProperty ("value", std::numeric_limits<double>::quiet_NaN(), nullptr);
    tree.appendChild (odd, nullptr);

    // stereoMode 0 with no stereoWidth makes the migration append one PARAM after the existing
    // children, with id before value and value 1. The THING child keeps its NaN because its id
    // names no parameter.
    p.migrateState (tree);
    ASSERT_EQ (tree.getNumChildren(), 3);
    auto added = tree.getChild (2);
    EXPECT_EQ (added.getType().toString(), "PARAM");
    EXPECT_EQ (added.getPropertyName (0).toString(), "id");
    EXPECT_EQ (added.getPropertyName (1).toString(), "value");
    EXPECT_FLOAT_EQ ((float) added.getProperty ("value"), 1.0f);
    EXPECT_TRUE (std::isnan ((double) tree.getChild (1).getProperty ("value"))) << "no parameter of that name: left alone";

    // findChildWithId compares ids with case, so STEREOMODE finds nothing.
    EXPECT_EQ (orvanth::state::findChildWithId (tree, "stereoMode"), mode);
    EXPECT_FALSE (orvanth::state::findChildWithId (tree, "STEREOMODE").isValid());
}

TEST (State, PresetLoadLeavesMapBookkeepingAndNotesAlone)
{
    ProcessorHarness h;
    auto& p = h.processor();
    learn (p, "drive", 21);
    p.setCurrentPreset ("mine", "user:/x.xml");
    p.setActiveView (1);

    // The preset's MIDILEARN and UISTATE children are ignored by loadStateFromXml. It sets drive,
    // clears the dirty flag and keeps the map, name, id and view.
    auto xml = presetXml ("<PARAM id=\"drive\" value=\"5.0\"/>"
                          "<MIDILEARN><MAP cc=\"40\" param=\"legato\"/></MIDILEARN>"
                          "<UISTATE presetName=\"other\" presetSource=\"factory:x.xml\" presetDirty=\"1\" activeView=\"3\"/>");
    // 4800 samples with note 60 on at sample 0, so a voice is held when the preset loads.
    h.render (4800, { ProcessorHarness::noteOn (0, 60) });
    p.loadStateFromXml (*xml);
    h.render (4800);

    EXPECT_FLOAT_EQ (rawValue (p, "drive"), 5.0f);
    EXPECT_EQ (p.getControllerMapping (21), p.parameterIndexOf ("drive"));
    EXPECT_EQ (p.getControllerMapping (40), -1);
    EXPECT_EQ (p.getCurrentPresetName(), "mine");
    EXPECT_EQ (p.getCurrentPresetId(), "user:/x.xml");
    EXPECT_FALSE (p.presetDirty.load());
    EXPECT_EQ (p.getActiveView(), 1);
    EXPECT_EQ (p.getHeldNoteCount(), 1) << "a preset load does not release the note";

    // A restore does, at the next block.
    restoreState (p, saveState (p));
    // The restore only marks the release: the note is still counted until the next 64-sample block
    // is rendered.
    EXPECT_EQ (p.getHeldNoteCount(), 1);
    h.render (64);
    EXPECT_EQ (p.getHeldNoteCount(), 0);
}

TEST (State, APresetSoundsAsDesignedWhateverCameBeforeWhileARestoreKeepsWhatItDoesNotName)
{
    const auto whistle = orvanth::presets::loadPresetXml ("whistle_flute.xml");
    const auto acid = orvanth::presets::loadPresetXml ("acid_diode_squelch.xml");
    ASSERT_NE (whistle, nullptr);
    ASSERT_NE (acid, nullptr);
    OrvanthAudioProcessor fresh;
    fresh.loadStateFromXml (*whistle);

    // Another preset, every parameter turned, the feedback at 19 % and another tempo.
    OrvanthAudioProcessor used;
    used.loadStateFromXml (*acid);
    // A seeded generator scrambles every parameter the same way on each run.
    juce::Random random (7);
    for (auto* param : used.getParameterList())
        param->setValueNotifyingHost (random.nextFloat());
    setReal (used, "feedbackAmount", 0.19f);
    setReal (used, "lfoSyncBpm", 140.0f);

    used.loadStateFromXml (*whistle);
    EXPECT_FALSE (used.presetDirty.load());
    for (auto* param : used.getParameterList())
    {
        const auto id = param->getParameterID();
        // Each parameter must match a fresh load of the same preset, except lfoSyncBpm, which
        // keeps 140.
        const float expected = id == "lfoSyncBpm" ? 140.0f : rawValue (fresh, id);
        EXPECT_FLOAT_EQ (rawValue (used, id), expected) << id << (id == "lfoSyncBpm" ? ": the tempo is the performance's" : "");
    }

    // A host's state restore sets only what the state names.
    setReal (used, "feedbackAmount", 0.19f);
    // Unlike a preset load, this restore names only drive, so feedbackAmount stays at 0.19 and the
    // tempo stays at 140.
    restoreState (used, blobOf (*presetXml ("<PARAM id=\"drive\" value=\"5.0\"/>")));
    EXPECT_FLOAT_EQ (rawValue (used, "drive"), 5.0f);
    EXPECT_FLOAT_EQ (rawValue (used, "feedbackAmount"), 0.19f);
    EXPECT_FLOAT_EQ (rawValue (used, "lfoSyncBpm"), 140.0f);
}

TEST (State, IgnoresBlobsThatAreNotFramedXml)
{
    OrvanthAudioProcessor p;
    learn (p, "drive", 21);
    setReal (p, "filterCutoff", 1234.0f);
    p.setCurrentPreset ("kept", "user:/kept.xml");
    const auto before = Snapshot::of (p);

    const auto good = saveState (p);
    std::vector<juce::MemoryBlock> bad;
    // Each bad blob is restored in turn onto the same processor, and the Snapshot must stay equal
    // to the one taken before.
    bad.emplace_back (good.getData(), 7);                             // truncated inside the header
    bad.emplace_back (good.getData(), good.getSize() / 2);            // truncated XML text
    bad.emplace_back ("<PARAMS><PARAM id=\"drive\" value=\"3\"/></PARAMS>", 44); // XML without the framing
    juce::Random random (7);
    juce::MemoryBlock noise (4096);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt (256);
    bad.push_back (noise);
    // The final byte is a UTF-8 lead byte with no continuation bytes after it.
    bad.push_back (framed ("<PARAMS><PARAM id=\"drive\" value=\"3\"/></PARAMS>\xf0"));   // broken UTF-8
    bad.push_back (framed (""));

    for (const auto& blob : bad)
    {
        restoreState (p, blob);
        EXPECT_TRUE (Snapshot::of (p) == before) << "blob of " << blob.getSize() << " bytes";
    }

    // A null pointer with a non-zero size, and valid data with a size of zero, must both change
    // nothing.
    p.setStateInformation (nullptr, 100);
    p.setStateInformation (good.getData(), 0);
    EXPECT_TRUE (Snapshot::of (p) == before);
}

TEST (State, ForeignRootKeepsEveryParameter)
{
    OrvanthAudioProcessor p;
    setReal (p, "filterCutoff", 1234.0f);
    auto xml = juce::parseXML ("<SOMETHING_ELSE><child a=\"1\"/></SOMETHING_ELSE>");
    // A root other than PARAMS leaves the parameters as they were, and the next save still carries
    // the cutoff.
    restoreState (p, blobOf (*xml));
    EXPECT_NEAR (rawValue (p, "filterCutoff"), 1234.0f, 0.01f);

    OrvanthAudioProcessor q;
    restoreState (q, saveState (p));
    EXPECT_NEAR (rawValue (q, "filterCutoff"), 1234.0f, 0.01f);
}

TEST (State, UnknownChildrenAndDuplicatesSurviveAndDoNoHarm)
{
    OrvanthAudioProcessor p;
    // Only the later drive value takes effect. PARAMs without an id or with an unknown id set
    // nothing. A PARAM with no value takes the default, and text that is no number reads as 0.
    // EXTRA and the stray text are kept in the tree.
    auto xml = presetXml ("<PARAM id=\"drive\" value=\"3.0\"/><PARAM id=\"drive\" value=\"4.0\"/>"
                          "<PARAM value=\"1\"/><PARAM id=\"ghost\" value=\"2\"/><PARAM id=\"legato\"/>"
                          "<EXTRA note=\"kept\"/>junk text<PARAM id=\"osc1Level\" value=\"loud\"/>");
    p.loadStateFromXml (*xml);
    EXPECT_FLOAT_EQ (rawValue (p, "drive"), 4.0f) << "the later duplicate wins";
    EXPECT_FLOAT_EQ (rawValue (p, "legato"), 0.0f) << "a PARAM without value takes the default";
    EXPECT_FLOAT_EQ (rawValue (p, "osc1Level"), 0.0f) << "text that is no number reads as 0";

    auto saved = blobXml (saveState (p));
    // The unknown EXTRA child is written back on save.
    EXPECT_NE (saved->getChildByName ("EXTRA"), nullptr);
    OrvanthAudioProcessor q;
    restoreState (q, saveState (p));
    EXPECT_FLOAT_EQ (rawValue (q, "drive"), 4.0f);
}

TEST (State, SurvivesThousandsOfMutatedBlobs)
{
    OrvanthAudioProcessor source;
    learn (source, "drive", 21);
    learn (source, "filterCutoff", 74);
    const auto good = saveState (source);
    // The good blob's XML as text, used by the odd rounds for text-level edits.
    const auto text = blobXml (good)->toString().toStdString();

    juce::Random random (99);
    OrvanthAudioProcessor p;
    LogCapture quiet;
    // Even rounds change 1 to 6 random bytes of a real blob, framing included. Odd rounds edit its
    // XML text and frame it again, and also apply that text as a preset whenever it parses. The
    // LogCapture keeps the many refusal messages out of the output.
    for (int round = 0; round < 2000; ++round)
    {
        juce::MemoryBlock blob;
        if (round % 2 == 0)
        {
            blob = good;
            const int edits = 1 + random.nextInt (6);
            for (int e = 0; e < edits; ++e)
                blob[(size_t) random.nextInt ((int) blob.getSize())] = (char) random.nextInt (256);
        }
        else
        {
            auto mutated = text;
            const int edits = 1 + random.nextInt (6);
            for (int e = 0; e < edits && ! mutated.empty(); ++e)
            {
                const auto at = (size_t) random.nextInt ((int) mutated.size());
                if (random.nextBool())
                    mutated[at] = "<>\"=/ 0123456789.-naife"[random.nextInt (23)];
                else
                    mutated.erase (at, (size_t) random.nextInt (30));
            }
            blob = framed (mutated);

            // The same text as a preset applied by the editor.
            if (auto preset = juce::parseXML (mutated))
                p.loadStateFromXml (*preset);
        }

        restoreState (p, blob);
        for (auto* param : p.getParameterList())
        {
            const float v = p.parameterTree.getRawParameterValue (param->getParameterID())->load();
            ASSERT_TRUE (std::isfinite (v)) << param->getParameterID() << " round " << round;
            const auto& range = param->getNormalisableRange();
            ASSERT_GE (v, range.start) << param->getParameterID();
            ASSERT_LE (v, range.end) << param->getParameterID();
        }
        for (int cc = 0; cc < 128; ++cc)
            ASSERT_LT (p.getControllerMapping (cc), (int) p.getParameterList().size());
    }

    // After 2000 damaged restores, the good blob still restores controller 74's binding.
    restoreState (p, good);
    EXPECT_EQ (p.getControllerMapping (74), p.parameterIndexOf ("filterCutoff"));
}

TEST (State, HostileStatesAreRefusedWithTheReasonLoggedAndNothingChanged)
{
    OrvanthAudioProcessor p;
    learn (p, "drive", 21);
    setReal (p, "drive", 7.0f);
    p.setCurrentPreset ("kept", "user:/kept.xml");
    const auto before = Snapshot::of (p);

    struct Case
    {
        juce::String name;
        juce::MemoryBlock blob;
    };

    std::vector<Case> cases;
    // The XML inside the blob: each one hangs, crashes or bloats the framework's reader,
    // or (a repeated attribute) would be used with one value and saved with another.
    for (const char* name : { "pi_after_params.xml", "base64_large_size.xml", "base64_negative_size.xml",
                              "doctype_entity.xml", "charref_cut_off.xml", "charref_before_zero_byte.xml",
                              "zero_byte_then_broken_utf8.xml", "ill_formed_utf8.xml", "deep_nesting.xml",
                              "duplicate_attribute.xml" })
    {
        const auto text = fixtureBytes (juce::String ("untrusted/state/") + name);
        cases.push_back ({ name, framedBytes (text.getData(), text.getSize()) });
    }

    // Blobs as a host stores them.
    for (const char* name : { "pi_after_params.bin", "base64_negative_size.bin", "doctype_entity.bin" })
        cases.push_back ({ name, fixtureBytes (juce::String ("untrusted/blob/") + name) });

    // Enough nesting to overflow an 8 MB stack in the framework's recursive reader.
    const auto deep = juce::String::repeatedString ("<a>", 31000).toStdString();
    cases.push_back ({ "31000 levels", framedBytes (deep.data(), deep.size()) });

    for (const auto& c : cases)
    {
        LogCapture log;
        restoreState (p, c.blob);
        EXPECT_TRUE (Snapshot::of (p) == before) << c.name;
        // Each refusal logs exactly one line, which begins with the blob's byte count and is
        // followed by the reason.
        EXPECT_EQ (log.count ("state: ignored a saved state of " + juce::String ((int) c.blob.getSize()) + " bytes: "), 1)
            << c.name << ":\n" << log.lines.joinIntoString ("\n");
    }
}

TEST (State, OnlyParamElementsSetParameters)
{
    // A damaged state whose MIDILEARN and UISTATE carry "id" and "value" as a PARAM does.
    const auto text = fixtureBytes ("untrusted/state/param_ids_outside_params.xml");

    for (bool asState : { true, false })
    {
        SCOPED_TRACE (asState ? "state" : "preset");
        OrvanthAudioProcessor p;
        LogCapture log;
        if (asState)
            restoreState (p, framedBytes (text.getData(), text.getSize()));
        else
            p.loadStateFromXml (*juce::parseXML (text.toString()));

        // drive 3 and cutoff 500 come from the PARAM elements. The same id and value attributes on
        // MIDILEARN or UISTATE children must set nothing.
        EXPECT_FLOAT_EQ (rawValue (p, "drive"), 3.0f);
        EXPECT_NEAR (rawValue (p, "filterCutoff"), 500.0f, 0.01f);

        OrvanthAudioProcessor q;
        restoreState (q, saveState (p));
        // A restore of the saved blob into another processor gives the same values that p used.
        EXPECT_FLOAT_EQ (rawValue (q, "drive"), 3.0f) << "saved with the value it was used with";
        EXPECT_NEAR (rawValue (q, "filterCutoff"), 500.0f, 0.01f);

        if (asState)
        {
            // In a host restore the map still binds controller 20 to drive, and a single log line
            // reports both stray elements.
            EXPECT_EQ (p.getControllerMapping (20), p.parameterIndexOf ("drive"));
            EXPECT_EQ (log.count ("state: 2 element(s) other than PARAM named a parameter"), 1);
        }
    }
}

TEST (State, ANumberTooSmallForADoubleReadsAsZeroNotAsInfinity)
{
    // "driveMix" = 0.000...1 with 400 digits: the range minimum, not the default 1.
    const auto text = fixtureBytes ("untrusted/state/long_fraction.xml");
    OrvanthAudioProcessor p;
    setReal (p, "driveMix", 0.3f);
    restoreState (p, framedBytes (text.getData(), text.getSize()));
    // The 400-digit fraction underflows to 0, which is driveMix's range minimum. It is not treated
    // as a non-finite value, which would have given the default of 1.
    EXPECT_FLOAT_EQ (rawValue (p, "driveMix"), 0.0f);
}
