/*
 * Runs the plug-in as a desktop program. initialise builds four things in order: the quit-signal
 * handling, the settings object, JUCE's standalone window (which is handed that object's
 * properties) and the title bar keeper on that window. shutdown tears them down in reverse order,
 * saving the plug-in state and then the settings. Signals and desktop quit requests both go
 * through systemRequestedQuit, which waits for modal components to close before calling quit.
 */
#include "standalone/OrvanthStandaloneApp.h"

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
// Delay between attempts to quit while modal components are still being dismissed.
constexpr int quitRetryMs = 100;
}

OrvanthStandaloneApp::OrvanthStandaloneApp() = default;
OrvanthStandaloneApp::~OrvanthStandaloneApp() = default;

const juce::String OrvanthStandaloneApp::getApplicationName() { return juce::CharPointer_UTF8 (JucePlugin_Name); }
const juce::String OrvanthStandaloneApp::getApplicationVersion() { return JucePlugin_VersionString; }

void OrvanthStandaloneApp::initialise (const juce::String&)
{
    // First, so that a signal from here on is a quit through shutdown().
    quitSignals = std::make_unique<QuitSignals> ([this] (int signalNumber)
    {
        juce::Logger::writeToLog ("Orvanth: " + QuitSignals::describe (signalNumber) + " received, saving and quitting");
        // Sends a signal down the same path as a quit request from the desktop, so modal
        // components are closed before quit and shutdown runs.
        systemRequestedQuit();
    });

    // Created before the window, which keeps a pointer to this object's properties; shutdown
    // destroys the window first for the same reason.
    settings = std::make_unique<orvanth::SettingsFile>();

    const auto background = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    // The final false is JUCE's takeOwnershipOfSettings, so the window never deletes the
    // properties owned by settings.
    mainWindow = std::make_unique<juce::StandaloneFilterWindow> (getApplicationName(), background,
                                                                 &settings->properties(), false);
    mainWindow->setVisible (true);
    titleBarKeeper = std::make_unique<orvanth::standalone::TitleBarKeeper> (*mainWindow);
}

void OrvanthStandaloneApp::shutdown()
{
    // Destroyed first because it holds a reference to the window and listens to it.
    titleBarKeeper = nullptr;

    // The window's close button saves the state before quitting; every other
    // way of quitting arrives here alone.
    if (mainWindow != nullptr)
        mainWindow->pluginHolder->savePluginState();

    mainWindow = nullptr; // writes the window position and the audio setup

    // Runs after the window is gone, so the keys the window wrote while being destroyed reach the
    // file.
    if (settings != nullptr)
        settings->saveIfNeeded();

    settings = nullptr;
    quitSignals = nullptr;
}

void OrvanthStandaloneApp::systemRequestedQuit()
{
    // cancelAllModalComponents returns true when it dismissed something. The check then runs again
    // 100 ms later and repeats until nothing modal is left. The callback looks up the application
    // instance when it fires, so it does nothing once no instance exists.
    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        juce::Timer::callAfterDelay (quitRetryMs, []
        {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
    }
    else
    {
        quit();
    }
}

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new OrvanthStandaloneApp();
}
