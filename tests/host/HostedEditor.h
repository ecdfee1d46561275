#pragma once

// The built plug-in's editor open in a host window on the X display, with a user's
// pointer and keyboard on it: for tests that drive the hosted editor by real events.
#include "EditorDrive.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace hosted
{
/** A hosted instance with its editor in a window on the desktop. Open it after the
    test has chosen HOME: the plug-in reads its settings when the editor opens. */
class HostedEditor
{
public:
    HostedEditor();
    ~HostedEditor();

    /** Empty when everything is open, else what failed. */
    const juce::String& error() const noexcept { return failure; }

    juce::AudioPluginInstance& instance() noexcept { return *plugin; }
    juce::AudioProcessorEditor& window() noexcept { return *editorWindow; }
    xdrive::XPointer& pointer() noexcept { return *hands; }

    /** The editor's top-left corner on the screen (root pixels). */
    juce::Point<int> origin();

    /** Closes the editor's window as a careful host does; the instance stays. */
    void closeWindow();

    /** The plug-in's own state as the host would save it. */
    std::unique_ptr<juce::XmlElement> pluginState();

    /** Pumps the message loop until `condition` holds or `timeoutMs` passes; the
        condition's last answer. */
    bool waitFor (const std::function<bool()>& condition, int timeoutMs = 3000);

private:
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editorWindow;
    std::unique_ptr<xdrive::XPointer> hands;
    juce::String failure;
};
} // namespace hosted
