#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsFileCheck.h"
#include "support/Fixtures.h"
#include "support/LogCapture.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>


namespace
{
/** Each test sees a user account of its own, with no settings yet. */
class SettingsFileTest : public ::testing::Test
{
protected:
    /** The settings file, holding a copy of the fixture. */
    juce::File installFixture (const juce::String& name)
    {
        const auto file = orvanth::SettingsFile::getFile();
        EXPECT_TRUE (file.getParentDirectory().createDirectory());
        EXPECT_TRUE (fixtureFile ("untrusted/settings/" + name).copyFileTo (file));
        return file;
    }

    TemporaryHome temporaryHome;
    const juce::File& home = temporaryHome.folder();
};
} // namespace

TEST_F (SettingsFileTest, LivesInTheOrvanthFolderOfTheUsersConfiguration)
{
    EXPECT_EQ (orvanth::SettingsFile::getFile(), home.getChildFile (".config/Orvanth/Orvanth.settings"));
    EXPECT_EQ (orvanth::getUserDataFolder(), home.getChildFile (".config/Orvanth"));

    const auto options = orvanth::SettingsFile::getOptions();
    EXPECT_EQ (options.applicationName, "Orvanth");
    EXPECT_EQ (options.filenameSuffix, "settings");
    EXPECT_FALSE (options.commonToAllUsers);
    EXPECT_FALSE (options.ignoreCaseOfKeyNames);
    EXPECT_EQ (options.millisecondsBeforeSaving, 3000);
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);

    {
        orvanth::SettingsFile settings;
        EXPECT_FALSE (settings.properties().getFile().exists()) << "a fresh account has no file yet";
        EXPECT_DOUBLE_EQ (settings->getDoubleValue ("displayScale", 1.0), 1.0);
        settings->setValue ("showTooltips", true);
        EXPECT_TRUE (settings.saveIfNeeded());
    }

    auto xml = juce::parseXML (orvanth::SettingsFile::getFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PROPERTIES"));
    auto* value = xml->getChildByName ("VALUE");
    ASSERT_NE (value, nullptr);
    EXPECT_EQ (value->getStringAttribute ("name"), "showTooltips");
    EXPECT_EQ (value->getStringAttribute ("val"), "1");
}

TEST_F (SettingsFileTest, EveryWriterSharesOneObjectSoNoneUndoesAnother)
{
    {
        orvanth::SettingsFile editor, browser, holder;
        EXPECT_EQ (&editor.properties(), &browser.properties());
        EXPECT_EQ (&editor.properties(), &holder.properties());

        // The holder's window position first, then the editor's scale, then the
        // browser's favourite, each saved by its own writer.
        holder->setValue ("windowX", 40);
        editor->setValue ("displayScale", 1.25);
        editor.saveIfNeeded();
        browser->setValue ("fav_init_clean.xml", true);
        browser.saveIfNeeded();
        holder->setValue ("windowY", 80);
        holder.saveIfNeeded();
    }

    juce::PropertiesFile reader (orvanth::SettingsFile::getFile(), orvanth::SettingsFile::getOptions());
    EXPECT_DOUBLE_EQ (reader.getDoubleValue ("displayScale"), 1.25);
    EXPECT_TRUE (reader.getBoolValue ("fav_init_clean.xml"));
    EXPECT_EQ (reader.getIntValue ("windowX"), 40);
    EXPECT_EQ (reader.getIntValue ("windowY"), 80);

    // A new handle after all were gone reads what the last one left.
    orvanth::SettingsFile later;
    EXPECT_DOUBLE_EQ (later->getDoubleValue ("displayScale"), 1.25);
}

TEST_F (SettingsFileTest, FailedWritesAreLogged)
{
    // A plain file where the folder should be makes every write fail.
    ASSERT_TRUE (home.getChildFile (".config").createDirectory());
    ASSERT_TRUE (home.getChildFile (".config/Orvanth").replaceWithText ("in the way"));

    LogCapture log;
    {
        orvanth::SettingsFile settings;
        settings->setValue ("displayScale", 1.5);
        EXPECT_FALSE (settings.saveIfNeeded());
        EXPECT_EQ (log.count ("settings: could not write " + orvanth::SettingsFile::getFile().getFullPathName()), 1);
        EXPECT_TRUE (settings.saveIfNeeded() == false);
    }
    EXPECT_GE (log.count ("settings: could not write"), 3) << "the final write on release is reported too";
}

TEST_F (SettingsFileTest, UnreadableFileGivesDefaults)
{
    ASSERT_TRUE (orvanth::SettingsFile::getFile().create());
    ASSERT_TRUE (orvanth::SettingsFile::getFile().replaceWithText ("<PROPERTIES><VALUE name=\"displayScale\" val=\"big\"/>"));
    orvanth::SettingsFile settings;
    EXPECT_TRUE (settings->getBoolValue ("showTooltips", true));
    EXPECT_EQ (settings->getValue ("themeName", "dark"), "dark");
}

TEST_F (SettingsFileTest, ABrokenFileIsKeptAsideAndTheSettingsStartFromDefaults)
{
    struct Case
    {
        const char* fixture;
        const char* reason;
    };

    // Each is no settings file the framework's reader may open: it would hang the
    // reader, send it past its buffer or crash the writer it turns values back into
    // text with, or it is another kind of file.
    const Case cases[] {
        { "ill_formed_utf8.settings", "ill-formed UTF-8 at offset" },
        { "pi_after_text.settings", "a processing instruction after the XML declaration" },
        { "binary_format.settings", "a zero byte at offset" },
        { "wrong_root.settings", "the root element is 'SETTINGS', not 'PROPERTIES'" },
        { "text_before_element_long_attribute.settings", "the value 'x' holds XML in which the element 'B' follows text inside 'A'" },
        { "text_before_element_child.settings", "the value 'x' holds XML in which the element 'B' follows text inside 'A'" },
    };

    const auto file = orvanth::SettingsFile::getFile();
    const auto aside = file.getSiblingFile ("Orvanth.settings.broken");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fixture);
        const auto bytes = fixtureBytes (juce::String ("untrusted/settings/") + c.fixture);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        ASSERT_TRUE (aside.deleteFile());

        LogCapture log;
        {
            orvanth::SettingsFile settings;
            EXPECT_EQ (settings->getAllProperties().size(), 0) << "defaults only";
            EXPECT_DOUBLE_EQ (settings->getDoubleValue ("displayScale", 1.0), 1.0);
        }

        juce::MemoryBlock kept;
        ASSERT_TRUE (aside.loadFileAsData (kept));
        EXPECT_TRUE (kept == bytes) << "kept as it was";
        ASSERT_EQ (log.lines.size(), 1) << log.lines.joinIntoString ("\n");
        EXPECT_TRUE (log.lines[0].startsWith ("settings: " + file.getFullPathName() + " is unusable (")) << log.lines[0];
        EXPECT_TRUE (log.lines[0].contains (c.reason)) << log.lines[0];
        EXPECT_TRUE (log.lines[0].endsWith ("kept as " + aside.getFullPathName() + ", starting with default settings"));
    }

    // A second broken file keeps the first one aside as well.
    ASSERT_TRUE (file.replaceWithText ("<PROPERTIES>"));
    {
        LogCapture log;
        orvanth::SettingsFile settings;
    }
    EXPECT_TRUE (aside.existsAsFile());
    EXPECT_EQ (file.getSiblingFile ("Orvanth.settings(2).broken").loadFileAsString(), "<PROPERTIES>");
}

TEST_F (SettingsFileTest, AValueTheFrameworkCannotReadIsRefusedAloneAndEveryOtherKeyKept)
{
    struct Case
    {
        const char* fixture;
        const char* key;
        const char* reason;
    };

    // Each would hand the standalone wrapper a number or a block size that overflows,
    // or XML its reader must not take; the favourites, the theme and the audio set-up
    // beside it are the user's and stay.
    const Case cases[] {
        { "window_position_digits.settings", "windowX", "it is not a plain number" },
        { "plugin_state_negative_size.settings", "filterState", "its byte count is not a plain number" },
        { "audio_setup_pi.settings", "audioSetup", "a processing instruction after the XML declaration (at offset 13)" },
        { "audio_setup_text_before_element.settings", "audioSetup", "the element 'MIDIINPUT' follows text inside 'DEVICESETUP'" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fixture);
        const auto file = installFixture (c.fixture);

        // What the file holds, as the framework loads it, without the refused value.
        auto kept = juce::PropertiesFile (file, orvanth::SettingsFile::getOptions()).getAllProperties();
        ASSERT_TRUE (kept.containsKey (c.key));
        kept.remove (c.key);

        LogCapture log;
        {
            orvanth::SettingsFile settings;
            EXPECT_FALSE (settings->containsKey (c.key)) << "takes its default";
            EXPECT_EQ (settings->getAllProperties(), kept);
            EXPECT_EQ (settings->getValue ("themeName"), "custom");
            EXPECT_TRUE (orvanth::readSettingsFlag (settings.properties(), "fav_init_clean.xml", false));
        }

        EXPECT_FALSE (file.getSiblingFile ("Orvanth.settings.broken").exists()) << "the file stays where it is";
        EXPECT_EQ (juce::PropertiesFile (file, orvanth::SettingsFile::getOptions()).getAllProperties(), kept)
            << "the next save writes every other key back";
        ASSERT_EQ (log.lines.size(), 1) << log.lines.joinIntoString ("\n");
        EXPECT_EQ (log.lines[0], "settings: the value of '" + juce::String (c.key) + "' in " + file.getFullPathName()
                                     + " is refused (" + c.reason + "); it takes its default");
    }
}

TEST_F (SettingsFileTest, RefusesAValueStoredAsXmlWithAnElementAfterTextAsTheLoaderWritesIt)
{
    struct Case
    {
        const char* content; // of the one VALUE element of the file
        bool refused;
        bool crashesTheLoader;
        const char* name = "x";
    };

    // As it loads, the framework turns a named value's first child element into text
    // in its single-line format; text before that element is kept alone, and spaces
    // between elements are no text to its reader.
    const Case cases[] {
        { "<A>t<B><C/></B></A>", true, true },
        { "<A><![CDATA[]]><B><C/></B></A>", true, true }, // a CDATA section is text, even empty
        { "<A><B><C>t<D a=\"0123456789012345678901234567890123456789012345678901234567890123\" b=\"1\"/></C></B></A>", true, true },
        { "<A>t<B/></A>", true, false },
        { "<A><B><C/></B>t</A>", false, false },
        { "<A>\n  <B><C/></B>\n</A>", false, false },
        { "t<A><B><C/></B></A>", false, false },
        { "<A/>t<B><C/></B>", false, false },
        { "<A>t<B><C/></B></A>", false, false, "" },
    };

    GTEST_FLAG_SET (death_test_style, "threadsafe");
    const auto file = orvanth::SettingsFile::getFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.content);
        const auto text = juce::String ("<PROPERTIES><VALUE name=\"") + c.name + "\">" + c.content + "</VALUE></PROPERTIES>";
        const auto problem = orvanth::findSettingsFileProblem (text.toRawUTF8(), text.getNumBytesAsUTF8());
        EXPECT_EQ (problem.isNotEmpty(), c.refused) << problem;
        ASSERT_TRUE (file.replaceWithText (text));

        // The framework's own loader on the same file, in a child process where it crashes.
        const auto load = [&file] { juce::PropertiesFile (file, orvanth::SettingsFile::getOptions()); };
        if (c.crashesTheLoader)
            EXPECT_DEATH (load(), "");
        else
            load();
    }
}

TEST_F (SettingsFileTest, AValueStoredAsTextIsCheckedAsTheElementTheNextSaveMakesOfIt)
{
    // The audio setup stored as text holds an element after text: the framework's
    // save stores it as an element, and its load would crash on it at the next start.
    const auto file = installFixture ("audio_setup_text_before_element.settings");

    LogCapture log;
    {
        orvanth::SettingsFile settings;
        settings->setValue ("displayScale", 1.5);
        EXPECT_TRUE (settings.saveIfNeeded());
    }
    {
        orvanth::SettingsFile nextStart;
        EXPECT_DOUBLE_EQ (nextStart->getDoubleValue ("displayScale"), 1.5);
        EXPECT_EQ (nextStart->getValue ("themeName"), "custom");
        EXPECT_FALSE (nextStart->containsKey ("audioSetup"));
    }

    EXPECT_FALSE (file.getSiblingFile ("Orvanth.settings.broken").exists());
    EXPECT_EQ (log.count ("settings: the value of 'audioSetup'"), 1) << log.lines.joinIntoString ("\n");
}

TEST_F (SettingsFileTest, AHandEditedLongRunOfDigitsReadsAsTheNumberItIs)
{
    const auto file = installFixture ("hand_edited_digits.settings");

    LogCapture log;
    orvanth::SettingsFile settings;
    EXPECT_DOUBLE_EQ (orvanth::readSettingsNumber (settings.properties(), "displayScale", 0.5), 1.0);
    EXPECT_FALSE (orvanth::readSettingsFlag (settings.properties(), "showTooltips", true));
    EXPECT_TRUE (orvanth::readSettingsFlag (settings.properties(), "fav_init_clean.xml", false));
    EXPECT_EQ (settings->getValue ("themeName"), "custom");
    EXPECT_FALSE (file.getSiblingFile ("Orvanth.settings.broken").exists());
    EXPECT_EQ (log.lines.size(), 0) << log.lines.joinIntoString ("\n");
}

TEST (SettingsValues, NumbersAndFlagsReadWithoutOverflowAndMissingKeysTakeTheirFallback)
{
    struct Case
    {
        const char* text;
        double number;
        bool flag;
    };
    const Case cases[] {
        { "1.0000000000", 1.0, true },
        { "0.0000000000", 0.0, false },
        { "99999999999999999999", 1.0e20, true },
        { "-2147483648", -2147483648.0, true },
        { "0.5", 0.5, false }, // a flag is its whole part, as the framework reads it
        { "big", 7.0, false }, // no number: the fallback
        { "nan", 7.0, false },
    };

    juce::PropertySet values;
    for (const auto& c : cases)
    {
        values.setValue ("key", c.text);
        EXPECT_DOUBLE_EQ (orvanth::readSettingsNumber (values, "key", 7.0), c.number) << c.text;
        EXPECT_EQ (orvanth::readSettingsFlag (values, "key", ! c.flag), c.flag) << c.text;
    }

    EXPECT_DOUBLE_EQ (orvanth::readSettingsNumber (values, "missing", 7.0), 7.0);
    EXPECT_TRUE (orvanth::readSettingsFlag (values, "missing", true));
}

TEST_F (SettingsFileTest, FilesTheSystemWritesPassTheCheck)
{
    const auto file = installFixture ("good.settings");

    LogCapture log;
    {
        orvanth::SettingsFile settings;
        EXPECT_DOUBLE_EQ (settings->getDoubleValue ("displayScale", 1.0), 1.25);
        EXPECT_FALSE (settings->getBoolValue ("showTooltips", true));
        auto setup = settings->getXmlValue ("audioSetup");
        ASSERT_NE (setup, nullptr);
        EXPECT_EQ (setup->getIntAttribute ("audioDeviceBufferSize"), 512);

        // What the framework writes itself: an XML value, a block, a long text.
        juce::MemoryBlock state;
        state.setSize (3000);
        for (size_t i = 0; i < state.getSize(); ++i)
            state[i] = (char) (i * 7);
        juce::XmlElement devices ("DEVICESETUP");
        devices.setAttribute ("audioDeviceRate", 96000.0);
        devices.setAttribute ("audioOutputDeviceName", juce::String::fromUTF8 ("Sortie \xc3\xa9 <1>"));
        settings->setValue ("audioSetup", &devices);
        settings->setValue ("filterState", state.toBase64Encoding());
        settings->setValue ("lastStateFile", "/home/someone/projects/2026-12-14 take 12345678901234.xml");
        settings->setValue ("windowX", -2000);
        EXPECT_TRUE (settings.saveIfNeeded());
    }

    orvanth::SettingsFile again;
    juce::MemoryBlock state;
    EXPECT_TRUE (state.fromBase64Encoding (again->getValue ("filterState")));
    EXPECT_EQ (state.getSize(), 3000u);
    EXPECT_EQ (again->getIntValue ("windowX"), -2000);
    EXPECT_FALSE (file.getSiblingFile ("Orvanth.settings.broken").exists());
    EXPECT_EQ (log.lines.size(), 0) << log.lines.joinIntoString ("\n");
}
