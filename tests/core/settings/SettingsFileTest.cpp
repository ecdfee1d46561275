#include "core/settings/SettingsFile.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
/** Points HOME at a fresh folder for one test and puts it back afterwards. */
class SettingsFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const char* homeNow = std::getenv ("HOME"))
            previousHome = homeNow;
        if (const char* xdg = std::getenv ("XDG_CONFIG_HOME"))
            previousXdg = xdg;
        home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("orvanth-home", "");
        ASSERT_TRUE (home.createDirectory());
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_CONFIG_HOME");
    }

    void TearDown() override
    {
        setenv ("HOME", previousHome.toRawUTF8(), 1);
        if (previousXdg.isNotEmpty())
            setenv ("XDG_CONFIG_HOME", previousXdg.toRawUTF8(), 1);
        home.deleteRecursively();
    }

    juce::File home;
    juce::String previousHome, previousXdg;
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
