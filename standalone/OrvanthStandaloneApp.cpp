#include "standalone/OrvanthStandaloneApp.h"

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
constexpr int quitRetryMs = 100;
}

OrvanthStandaloneApp::OrvanthStandaloneApp() = default;
OrvanthStandaloneApp::~OrvanthStandaloneApp() = default;

const juce::String OrvanthStandaloneApp::getApplicationName() { return juce::CharPointer_UTF8 (JucePlugin_Name); }
const juce::String OrvanthStandaloneApp::getApplicationVersion() { return JucePlugin_VersionString; }

void OrvanthStandaloneApp::initialise (const juce::String&)
{
    settings = std::make_unique<orvanth::SettingsFile>();

    const auto background = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    mainWindow = std::make_unique<juce::StandaloneFilterWindow> (getApplicationName(), background,
                                                                 &settings->properties(), false);
    mainWindow->setVisible (true);
}

void OrvanthStandaloneApp::shutdown()
{
    mainWindow = nullptr;

    if (settings != nullptr)
        settings->saveIfNeeded();

    settings = nullptr;
}

void OrvanthStandaloneApp::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->pluginHolder->savePluginState();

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
