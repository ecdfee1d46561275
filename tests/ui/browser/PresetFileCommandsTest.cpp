/*
 * Drives PresetFileCommands against a real OrvanthAudioProcessor and factory Catalogue inside a
 * TemporaryHome, checking how presets are named, written, replaced, loaded and stepped through.
 * The fixture wires onDisplayChanged into shown, so each test can read what the display was last
 * told: name, changed mark, factory index and count. Modal questions are answered through the
 * dialogs helpers, and the fixture's destructor dismisses any still open. touch dirties the preset
 * before commands that should clear or keep that mark.
 */
#include "core/processor/OrvanthAudioProcessor.h"
#include "support/HeadlessDisplay.h"
#include "support/LogCapture.h"
#include "support/ModalDialogs.h"
#include "support/TemporaryHome.h"
#include "support/WidgetTestProcessor.h"
#include "ui/browser/PresetFileCommands.h"

#include <gtest/gtest.h>

using orvanth::ui::PresetFileCommands;

namespace
{
class PresetFileCommandsTest : public ::testing::Test
{
protected:
    PresetFileCommandsTest()
    {
        tolerateMissingWindowManager();
        owner.setSize (400, 300);
        // Keeps the last display update for the assertions.
        commands.onDisplayChanged = [this] (const PresetFileCommands::Display& d) { shown = d; };
    }

    ~PresetFileCommandsTest() override { dialogs::dismissAll(); }

    juce::File folder() const { return orvanth::ui::userPresetFolder(); }

    void touch (const juce::String& id)
    {
        auto* p = processor.parameterTree.getParameter (id);
        // Sends the value to the other side of 0.5 (0.8 becomes 0.2, 0.2 becomes 0.8), so the call
        // moves it whatever it was.
        p->setValueNotifyingHost (p->getValue() > 0.5f ? 0.2f : 0.8f);
    }

    // Reads the raw value through the tree's atomic, not the normalised value.
    float real (const juce::String& id) { return processor.parameterTree.getRawParameterValue (id)->load(); }

    // Declared first, so by member order it is built before every other member and outlives them
    // all.
    TemporaryHome home;
    OrvanthAudioProcessor processor;
    orvanth::presets::Catalogue catalogue;
    juce::Component owner;
    // Built from the three members above it, which member order constructs first.
    PresetFileCommands commands { processor, catalogue, owner };
    PresetFileCommands::Display shown;
    LogCapture log;
};
} // namespace

TEST (PresetFileName, UnsafeCharactersBecomeUnderscores)
{
    // Each of / : ? ~ and tab becomes an underscore, surrounding spaces are trimmed, an empty or
    // all-space name becomes preset, and dots and dashes stay.
    for (auto [name, file] : { std::pair { "Bass: Low/Dark", "Bass_ Low_Dark" }, { "A/B", "A_B" }, { "A?B", "A_B" },
                               { "  padded  ", "padded" }, { "", "preset" }, { "   ", "preset" }, { "../x", ".._x" },
                               { "/etc/passwd", "_etc_passwd" }, { "~", "_" }, { "..", ".." }, { "tab\there", "tab_here" },
                               { "dots.and-dashes_ok", "dots.and-dashes_ok" } })
        EXPECT_EQ (orvanth::ui::makeSafePresetFileName (name), file) << name;

    // Whatever the name, the file lies in the folder it was meant for.
    const auto folder = juce::File ("/tmp/orvanth-user");
    // Even .. gives the child ...xml, so once .xml is added every result is a file directly inside
    // the folder.
    for (auto name : { "../x", "/etc/passwd", "~", "..", "../../..", "a/../../b" })
        EXPECT_EQ (folder.getChildFile (orvanth::ui::makeSafePresetFileName (name) + ".xml").getParentDirectory(), folder) << name;
}

TEST_F (PresetFileCommandsTest, TheWrittenFileHasItsExactForm)
{
    // The id starts as factory, but saving writes the file made from the name and switches the id
    // to user: plus its path.
    processor.setCurrentPreset ("Bass: Low/Dark", "factory:init_clean.xml");
    commands.saveCurrentPreset (false);

    const auto file = folder().getChildFile ("Bass_ Low_Dark.xml");
    ASSERT_TRUE (file.existsAsFile());
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const juce::String text = juce::String::fromUTF8 ((const char*) bytes.getData(), (int) bytes.getSize());

    // 0xEF would be the first byte of a UTF-8 byte-order mark.
    EXPECT_NE ((unsigned char) static_cast<const char*> (bytes.getData())[0], 0xef) << "no byte-order mark";
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    int lineFeeds = 0, crlf = 0;
    // Counts line feeds and those preceded by CR; equal counts over more than 100 lines show that
    // every line ends in CR LF.
    for (int i = 0; i < text.length(); ++i)
        if (text[i] == '\n')
        {
            ++lineFeeds;
            crlf += (i > 0 && text[i - 1] == '\r') ? 1 : 0;
        }
    EXPECT_GT (lineFeeds, 100);
    EXPECT_EQ (crlf, lineFeeds) << "every line ends in CR LF";

    auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PARAMS"));
    EXPECT_EQ (xml->getStringAttribute ("displayName"), "Bass: Low/Dark");
    // The root has one child element per processor parameter.
    EXPECT_EQ (xml->getNumChildElements(), (int) processor.getParameterList().size());

    EXPECT_EQ (processor.getCurrentPresetName(), "Bass: Low/Dark");
    EXPECT_EQ (processor.getCurrentPresetId(), "user:" + file.getFullPathName());
    EXPECT_EQ (shown.name, "Bass: Low/Dark");
    EXPECT_FALSE (shown.changed);
    // Only the preset itself remains, so nothing else written along the way is left behind.
    EXPECT_EQ (folder().findChildFiles (juce::File::findFiles, false).size(), 1) << "no temporary file left";
}

TEST_F (PresetFileCommandsTest, NamesOfSavesWithoutAName)
{
    // An empty name saves as untitled.xml with displayName untitled; a blank name gets the file
    // name preset.xml but keeps its blanks as displayName.
    for (auto [current, file, display] : { std::tuple { "", "untitled.xml", "untitled" }, { "   ", "preset.xml", "   " } })
    {
        processor.setCurrentPreset (current, {});
        commands.saveCurrentPreset (false);
        const auto written = folder().getChildFile (file);
        ASSERT_TRUE (written.existsAsFile()) << file;
        EXPECT_EQ (juce::parseXML (written)->getStringAttribute ("displayName"), display);
    }
}

TEST_F (PresetFileCommandsTest, SaveAsAsksForANameAndSavesOnlyANonBlankOne)
{
    processor.setCurrentPreset ("start", {});
    commands.saveCurrentPreset (true);
    auto* alert = dialogs::findAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Save preset");
    // The dialog's name field starts with the current preset name.
    EXPECT_EQ (alert->getTextEditorContents ("name"), "start");

    // Button 1 with a blank name writes nothing, not even preset.xml; button 0 cancels.
    ASSERT_TRUE (dialogs::answerAlert (1, "   "));
    EXPECT_FALSE (folder().getChildFile ("preset.xml").exists()) << "a blank name saves nothing";

    commands.saveCurrentPreset (true);
    ASSERT_TRUE (dialogs::answerAlert (0, "cancelled"));
    EXPECT_FALSE (folder().getChildFile ("cancelled.xml").exists());

    commands.saveCurrentPreset (true);
    // The typed name is trimmed both for the file and for the new current name.
    ASSERT_TRUE (dialogs::answerAlert (1, "  typed  "));
    EXPECT_TRUE (folder().getChildFile ("typed.xml").existsAsFile());
    EXPECT_EQ (processor.getCurrentPresetName(), "typed");
}

TEST_F (PresetFileCommandsTest, SaveAfterRenameWritesANewFileAndKeepsTheOld)
{
    processor.setCurrentPreset ("old name", {});
    commands.saveCurrentPreset (false);
    const auto oldFile = folder().getChildFile ("old name.xml");
    ASSERT_TRUE (oldFile.existsAsFile());
    const auto oldText = oldFile.loadFileAsString();

    // An edit followed by a rename keeps the dirty mark while the display shows the new name.
    touch ("drive");
    commands.renameCurrentPreset ("new name");
    EXPECT_TRUE (shown.changed) << "renaming keeps the changed mark";
    EXPECT_EQ (shown.name, "new name");
    commands.saveCurrentPreset (false);

    EXPECT_TRUE (folder().getChildFile ("new name.xml").existsAsFile());
    // The old file keeps its exact text; the save goes to new name.xml, and the id follows it.
    EXPECT_EQ (oldFile.loadFileAsString(), oldText);
    EXPECT_EQ (processor.getCurrentPresetId(), "user:" + folder().getChildFile ("new name.xml").getFullPathName());
    EXPECT_EQ (dialogs::findAlert(), nullptr) << "no question: the file was new";
}

TEST_F (PresetFileCommandsTest, ReplacingAnotherPresetsFileIsAskedFirst)
{
    processor.setCurrentPreset ("A/B", {});
    commands.saveCurrentPreset (false);
    const auto file = folder().getChildFile ("A_B.xml");
    ASSERT_TRUE (file.existsAsFile());

    // The current preset's own file is replaced without a question, also under a
    // name that maps to it.
    touch ("drive");
    // A?B also maps to A_B.xml, the current preset's own file, so it is replaced without a
    // question and takes the new displayName.
    commands.saveCurrentPreset (true);
    ASSERT_TRUE (dialogs::answerAlert (1, "A?B"));
    EXPECT_EQ (dialogs::findAlert(), nullptr);
    EXPECT_EQ (juce::parseXML (file)->getStringAttribute ("displayName"), "A?B");

    // From a factory preset, saving onto that file asks; Cancel keeps it.
    commands.selectFactoryPreset (5);
    const auto before = file.loadFileAsString();
    // A:B maps to A_B.xml as well, which now belongs to another preset, so saving asks first.
    processor.setCurrentPresetName ("A:B");
    commands.saveCurrentPreset (false);
    auto* question = dialogs::findAlert();
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->getName(), "Replace preset?");
    // Answer 0 keeps the file's text and leaves the factory preset current.
    ASSERT_TRUE (dialogs::answerAlert (0));
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (processor.getCurrentPresetId(), "factory:" + catalogue.allEntries()[4]->xml);

    commands.saveCurrentPreset (false);
    // Answer 1 replaces the file and makes it the current user preset.
    ASSERT_TRUE (dialogs::answerAlert (1));
    EXPECT_EQ (juce::parseXML (file)->getStringAttribute ("displayName"), "A:B");
    EXPECT_EQ (processor.getCurrentPresetId(), "user:" + file.getFullPathName());
}

TEST_F (PresetFileCommandsTest, AFailedWriteKeepsTheCurrentPresetAndTellsTheUser)
{
    processor.setCurrentPreset ("blocked", "factory:init_clean.xml");
    touch ("drive");
    // A folder with something in it lies where the file should go: nothing can replace it.
    ASSERT_TRUE (folder().getChildFile ("blocked.xml/inside").create());

    commands.saveCurrentPreset (false);
    // blocked.xml exists as a folder, so the replace question comes first; answering yes reaches
    // the write, which fails.
    ASSERT_TRUE (dialogs::answerAlert (1)) << "the question about replacing";
    auto* message = dialogs::findAlert();
    ASSERT_NE (message, nullptr) << "the failure is told";
    EXPECT_EQ (message->getName(), "Preset not saved");
    // The failure is logged exactly once.
    EXPECT_EQ (log.count ("could not write"), 1);

    // A failed save leaves name, factory id and dirty mark unchanged, and leaves the folder where
    // it was.
    EXPECT_EQ (processor.getCurrentPresetName(), "blocked");
    EXPECT_EQ (processor.getCurrentPresetId(), "factory:init_clean.xml");
    EXPECT_TRUE (processor.presetDirty.load());
    EXPECT_TRUE (folder().getChildFile ("blocked.xml").isDirectory());
    EXPECT_EQ (folder().findChildFiles (juce::File::findFiles, false).size(), 0) << "no temporary file left";
    // Calling the writer directly fails the same way and returns false.
    EXPECT_FALSE (commands.writeUserPreset (folder(), "blocked"));
}

TEST (PresetFileWrite, AGoodFileIsReplacedWholeOrNotAtAll)
{
    TemporaryHome home;
    const auto file = home.folder().getChildFile ("good.xml");
    ASSERT_TRUE (orvanth::ui::replaceFileSafely (file, "first"));
    EXPECT_EQ (file.loadFileAsString(), "first");
    ASSERT_TRUE (orvanth::ui::replaceFileSafely (file, "second, longer than the first"));
    EXPECT_EQ (file.loadFileAsString(), "second, longer than the first");
    // Going from 29 characters to 1 must leave no old bytes, so the file holds exactly 3.
    ASSERT_TRUE (orvanth::ui::replaceFileSafely (file, "3"));
    EXPECT_EQ (file.loadFileAsString(), "3") << "no tail of the longer text";

    // With a missing parent folder the call returns false and nothing appears beside good.xml.
    EXPECT_FALSE (orvanth::ui::replaceFileSafely (home.folder().getChildFile ("no/such/folder/x.xml"), "text"));
    EXPECT_EQ (home.folder().findChildFiles (juce::File::findFiles, false).size(), 1);
}

TEST_F (PresetFileCommandsTest, LoadNamingRules)
{
    ASSERT_TRUE (folder().createDirectory());
    // Builds the processor's state as XML with displayName set to the given text, or with no
    // displayName when given absent.
    auto presetText = [this] (const juce::String& attribute)
    {
        auto xml = processor.createStateXml();
        xml->removeAttribute ("displayName");
        if (attribute != "absent")
            xml->setAttribute ("displayName", attribute);
        return xml->toString();
    };

    struct Case
    {
        const char* fileName;
        const char* attribute;
        const char* currentName;
        const char* shownName;
    };
    // The name comes from the attribute, otherwise from the file name without .xml; an empty
    // attribute leaves the name empty, and the display then falls back to the catalogue name at
    // factory position 1, init clean.
    for (const auto& c : { Case { "named.xml", "Proper Name", "Proper Name", "Proper Name" },
                           Case { "from file.xml", "absent", "from file", "from file" },
                           Case { "empty.xml", "", "", "init clean" } })
    {
        const auto file = folder().getChildFile (c.fileName);
        ASSERT_TRUE (file.replaceWithText (presetText (c.attribute)));
        // Every load must clear the changed mark that touch sets.
        touch ("drive");

        EXPECT_TRUE (commands.loadUserPresetFile (file));
        EXPECT_EQ (processor.getCurrentPresetName(), c.currentName) << c.fileName;
        EXPECT_EQ (processor.getCurrentPresetId(), "user:" + file.getFullPathName());
        EXPECT_EQ (shown.name, c.shownName) << c.fileName;
        EXPECT_FALSE (shown.changed);
        EXPECT_EQ (shown.index, 1) << "loading a user preset leaves the factory position";
    }
    // An empty File, which a cancelled chooser gives, loads nothing and returns false.
    EXPECT_FALSE (commands.loadUserPresetFile (juce::File())) << "a cancelled choice";
}

TEST_F (PresetFileCommandsTest, AFileThatIsNoPresetChangesNothingAndIsReported)
{
    ASSERT_TRUE (folder().createDirectory());
    processor.setCurrentPreset ("kept", "factory:init_clean.xml");
    // The drive value before any attempt, compared exactly after each one.
    const float drive = real ("drive");

    // The last one would freeze the editor in the framework's reader: text after a processing instruction.
    for (auto [name, text] : { std::pair { "theme.xml", "<theme><PARAM id=\"drive\" value=\"0.9\"/></theme>" },
                               { "garbage.xml", "not xml at all <<<" },
                               { "frozen.xml", "<PARAMS displayName=\"frozen\"><PARAM id=\"drive\" value=\"6\"/><?x?>b</PARAMS>" } })
    {
        const auto file = folder().getChildFile (name);
        ASSERT_TRUE (file.replaceWithText (text));
        // Each bad file returns false and shows Preset not loaded; the alert is dismissed before
        // name, id and drive are checked as unchanged.
        EXPECT_FALSE (commands.loadUserPresetFile (file)) << name;
        auto* message = dialogs::findAlert();
        ASSERT_NE (message, nullptr) << name;
        EXPECT_EQ (message->getName(), "Preset not loaded");
        ASSERT_TRUE (dialogs::answerAlert (0));

        EXPECT_EQ (processor.getCurrentPresetName(), "kept");
        EXPECT_EQ (processor.getCurrentPresetId(), "factory:init_clean.xml");
        EXPECT_FLOAT_EQ (real ("drive"), drive);
    }
}

TEST_F (PresetFileCommandsTest, FactoryStepsStopAtBothEnds)
{
    const auto entries = catalogue.allEntries();
    struct Case
    {
        int request, position;
    };
    // Positions count from 1 and clamp to 1..68: 0 and -5 give 1, while 69 and 500 give 68.
    for (const auto& c : { Case { 0, 1 }, Case { -5, 1 }, Case { 2, 2 }, Case { 68, 68 }, Case { 69, 68 }, Case { 500, 68 } })
    {
        // Dirtying first shows that even a step onto the current preset (69 after 68) reloads it
        // and clears the mark.
        touch ("drive");
        commands.selectFactoryPreset (c.request);
        EXPECT_EQ (commands.getFactoryIndex(), c.position) << c.request;
        // Positions are 1-based, so the expected preset is entries[position - 1].
        EXPECT_EQ (processor.getCurrentPresetName(), entries[(size_t) c.position - 1]->displayName);
        EXPECT_EQ (processor.getCurrentPresetId(), "factory:" + entries[(size_t) c.position - 1]->xml);
        EXPECT_FALSE (processor.presetDirty.load()) << "stepping onto the same preset undoes edits";
        EXPECT_EQ (shown.index, c.position);
        EXPECT_EQ (shown.count, 68);
    }
}

TEST_F (PresetFileCommandsTest, TheBrowsersChoiceBecomesCurrent)
{
    touch ("drive");
    // Choosing by xml file makes the catalogue's displayName current and finds its factory
    // position, 34.
    commands.presetChosen ("tine_ep.xml");
    EXPECT_EQ (processor.getCurrentPresetName(), "tine ep");
    EXPECT_EQ (processor.getCurrentPresetId(), "factory:tine_ep.xml");
    EXPECT_EQ (commands.getFactoryIndex(), 34);
    EXPECT_EQ (shown.index, 34);
    EXPECT_EQ (shown.name, "tine ep");
    EXPECT_FALSE (shown.changed);

    touch ("drive");
    // refreshPresetDisplay reads the processor again: the edit shows as changed, and an empty
    // current name shows the catalogue entry's name.
    commands.refreshPresetDisplay();
    EXPECT_TRUE (shown.changed);
    processor.setCurrentPresetName ({});
    commands.refreshPresetDisplay();
    EXPECT_EQ (shown.name, "tine ep") << "an empty name shows the catalogue's";

    // An xml name missing from the catalogue leaves the factory index at 34.
    commands.setFactoryIndexFromXml ("no_such.xml");
    EXPECT_EQ (commands.getFactoryIndex(), 34);
}

TEST_F (PresetFileCommandsTest, ClosingTheWindowWithADialogOpenIsHarmless)
{
    processor.setCurrentPreset ("pending", {});
    {
        // The commands are destroyed while their Save preset question is open; once messages run,
        // the alert must be gone and pending.xml unwritten.
        PresetFileCommands shortLived (processor, catalogue, owner);
        shortLived.saveCurrentPreset (true);
        ASSERT_NE (dialogs::findAlert(), nullptr);
    }
    widgettest::runMessages (50);
    EXPECT_EQ (dialogs::findAlert(), nullptr) << "the dialog went with its owner";
    EXPECT_FALSE (folder().getChildFile ("pending.xml").exists());

    // The file dialog too: left behind, it would outlive a plug-in removed from its host.
    if (juce::FileChooser::isPlatformDialogAvailable())
        return; // the system's own dialog is another program
    {
        PresetFileCommands shortLived (processor, catalogue, owner);
        // The chooser can only be found after messages have run.
        shortLived.loadPresetFromFile();
        widgettest::runMessages (50);
        ASSERT_NE (dialogs::findFileChooser(), nullptr);
    }
    widgettest::runMessages (50);
    EXPECT_EQ (dialogs::findFileChooser(), nullptr) << "the file dialog went with its owner";
}
