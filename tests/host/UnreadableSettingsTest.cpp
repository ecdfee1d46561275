// A settings file that the framework's properties object cannot load safely, met
// where it is opened in use: at the start of the built standalone program, and
// when a host opens the built plug-in's editor. The user's file is kept aside (or
// its one bad value dropped), and the program or the host goes on.
#include "HostedPlugin.h"
#include "StandaloneSession.h"
#include "support/Fixtures.h"
#include "support/HeadlessDisplay.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

namespace
{
constexpr int startTimeoutMs = 60000;
constexpr int quitTimeoutMs = 60000;

/** Files holding XML with an element after text: the properties object crashes as
    it turns that XML back into text while loading the file. */
const char* const filesSetAside[] {
    "text_before_element_long_attribute.settings",
    "text_before_element_child.settings",
};
const char* const setAsideReason = "the value 'x' holds XML in which the element 'B' follows text inside 'A'";

juce::MemoryBlock settingsFixture (const juce::String& name)
{
    return fixtureBytes ("untrusted/settings/" + name);
}

/** The settings file of the user account that a temporary HOME gives this process,
    where the hosted plug-in looks for it. */
juce::File settingsFileOf (const TemporaryHome& home)
{
    return home.folder().getChildFile (".config/Orvanth/Orvanth.settings");
}

bool install (const juce::MemoryBlock& bytes, const juce::File& settingsFile)
{
    return settingsFile.getParentDirectory().createDirectory()
           && settingsFile.replaceWithData (bytes.getData(), bytes.getSize());
}

/** The editor writes "showTooltips" back as it opens. Started without the key in its
    file, the program has read its settings and opened its editor once it is there. */
bool editorHasOpened (const juce::File& settingsFile)
{
    return settingsFile.loadFileAsString().contains ("name=\"showTooltips\"");
}

/** How one run of the program went. */
struct Run
{
    bool quitByTheTest = false;
    int status = -1;
    juce::String output;
};

/** Starts the program on a settings file without "showTooltips", waits until its editor
    has opened (or it ended), and asks it to quit. */
Run runProgram (const standalone::ProgramHome& home)
{
    standalone::Session program (home);
    Run run;
    if (program.started() && program.waitUntilReady (startTimeoutMs))
    {
        const auto end = juce::Time::currentTimeMillis() + startTimeoutMs;
        while (program.isRunning() && ! editorHasOpened (home.settingsFile()) && juce::Time::currentTimeMillis() < end)
            juce::Thread::sleep (20);

        run.quitByTheTest = program.isRunning();
        if (run.quitByTheTest)
            run.status = program.quit (SIGTERM, quitTimeoutMs);
    }

    if (! run.quitByTheTest)
        run.status = program.endStatus();

    run.output = program.output();
    return run;
}

void expectQuitInOrder (const Run& run)
{
    ASSERT_NE (run.status, -1) << "the program did not start or did not quit; its output:\n" << run.output;
    ASSERT_TRUE (WIFEXITED (run.status)) << "ended by signal " << (WIFSIGNALED (run.status) ? WTERMSIG (run.status) : 0)
                                         << (run.quitByTheTest ? "" : " before it was asked to quit")
                                         << "; its output:\n" << run.output;
    EXPECT_TRUE (run.quitByTheTest) << "it ended before it was asked to quit; its output:\n" << run.output;
    EXPECT_EQ (WEXITSTATUS (run.status), 0) << run.output;
}

/** A new instance of the built plug-in with its editor opened in a window and closed
    again, as a host does; the editor reads the settings file as it opens. */
void openAndCloseEditor()
{
    juce::String error;
    auto instance = hosted::createInstance (48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;

    std::unique_ptr<juce::AudioProcessorEditor> window (instance->createEditor());
    ASSERT_NE (window, nullptr);
    window->addToDesktop (0);
    window->setVisible (true);
    hosted::pumpMessages (300);
    EXPECT_GT (window->getWidth(), 10);
    hosted::closeEditorWindow (window);
}
} // namespace

TEST (StandaloneProgram, StartsWithDefaultsBesideASettingsFileItsFrameworkCannotLoad)
{
    for (const auto* name : filesSetAside)
    {
        SCOPED_TRACE (name);
        standalone::ProgramHome home;
        const auto bytes = settingsFixture (name);
        ASSERT_TRUE (install (bytes, home.settingsFile()));

        const auto run = runProgram (home);
        expectQuitInOrder (run);

        const auto aside = home.settingsFile().getSiblingFile ("Orvanth.settings.broken");
        juce::MemoryBlock kept;
        ASSERT_TRUE (aside.loadFileAsData (kept)) << run.output;
        EXPECT_TRUE (kept == bytes) << "the user's file is kept as it was";
        EXPECT_TRUE (run.output.contains ("settings: " + home.settingsFile().getFullPathName() + " is unusable ("
                                          + setAsideReason + "); kept as " + aside.getFullPathName()))
            << run.output;

        // The program's own settings took the file's place.
        juce::PropertiesFile written (home.settingsFile(), standalone::settingsOptions());
        EXPECT_FALSE (written.containsKey ("x"));
        EXPECT_TRUE (written.containsKey ("filterState")) << "the state saved at the quit";
    }
}

TEST (HostedEditorSettings, TheEditorOpensBesideASettingsFileItsFrameworkCannotLoad)
{
    tolerateMissingWindowManager();

    for (const auto* name : filesSetAside)
    {
        SCOPED_TRACE (name);
        TemporaryHome home;
        const auto settingsFile = settingsFileOf (home);
        const auto bytes = settingsFixture (name);
        ASSERT_TRUE (install (bytes, settingsFile));

        openAndCloseEditor();

        juce::MemoryBlock kept;
        ASSERT_TRUE (settingsFile.getSiblingFile ("Orvanth.settings.broken").loadFileAsData (kept));
        EXPECT_TRUE (kept == bytes) << "the user's file is kept as it was";
        EXPECT_FALSE (juce::PropertiesFile (settingsFile, standalone::settingsOptions()).containsKey ("x"));
    }
}

TEST (HostedEditorSettings, AnAudioSetupStoredAsTextIsDroppedBeforeASaveStoresItAsXmlTheNextOpeningCannotLoad)
{
    tolerateMissingWindowManager();

    // Stored as text, the value loads; the editor's first write stores it as an
    // element, which the next opening could not load.
    TemporaryHome home;
    const auto settingsFile = settingsFileOf (home);
    ASSERT_TRUE (install (settingsFixture ("audio_setup_text_before_element.settings"), settingsFile));

    openAndCloseEditor();
    openAndCloseEditor();

    juce::PropertiesFile written (settingsFile, standalone::settingsOptions());
    EXPECT_FALSE (written.containsKey ("audioSetup"));
    EXPECT_EQ (written.getValue ("themeName"), "custom") << "every other key is kept";
    EXPECT_EQ (written.getValue ("fav_init_clean.xml"), "1");
    EXPECT_FALSE (settingsFile.getSiblingFile ("Orvanth.settings.broken").exists());
}
