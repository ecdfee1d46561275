#pragma once

#include "core/settings/SettingsFile.h"
#include "standalone/QuitSignals.h"
#include "standalone/TitleBarKeeper.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace juce
{
class StandaloneFilterWindow;
}

/** The standalone program: JUCE's plug-in holder and window, given the
    process-wide settings object so that the holder's keys ("audioSetup",
    "filterState", window position) and the editor's keys share one file and
    one object. Every way of quitting (the window, the desktop, SIGTERM, SIGINT,
    SIGHUP) runs the same orderly shutdown, which saves the plug-in state. */
class OrvanthStandaloneApp : public juce::JUCEApplication
{
public:
    OrvanthStandaloneApp();
    ~OrvanthStandaloneApp() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

    /** The properties object the holder writes its keys to. */
    juce::PropertiesFile& getHolderSettings() const noexcept { return settings->properties(); }

private:
    std::unique_ptr<QuitSignals> quitSignals;
    std::unique_ptr<orvanth::SettingsFile> settings;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    std::unique_ptr<orvanth::standalone::TitleBarKeeper> titleBarKeeper;
};
