#pragma once

// The built VST3 bundle as a host holds it: its instances, the message loop that
// carries its windows' events, and a careful close of its editor window.
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace hosted
{
/** The bundle's description, read once through JUCE's VST3 hosting; null when the
    bundle holds no plug-in. */
const juce::PluginDescription* bundleDescription();

/** A new instance of the bundle's plug-in; null (with the reason in `error`) on failure. */
std::unique_ptr<juce::AudioPluginInstance> createInstance (double rate, int block, juce::String& error);

/** Runs the message loop for a while so that the plug-in's posted calls and the
    window system's events arrive. */
void pumpMessages (int milliseconds);

/** Dispatches every message and window-system event that is ready now. */
void drainMessages();

/** Closes a hosted plug-in window the way a careful host does. JUCE 7.0.5's X11
    embedding posts a call holding a raw pointer to itself for every configure event
    of the embedded window; one still queued when the window is deleted runs on freed
    memory. Detaching the plug-in's window first stops new posts, and draining the
    queue runs the pending ones while their target still exists. */
void closeEditorWindow (std::unique_ptr<juce::AudioProcessorEditor>& window);

/** The plug-in's own state inside the host's state blob; null when there is none. */
std::unique_ptr<juce::XmlElement> pluginStateOf (const juce::MemoryBlock& hostState);

/** The host's state blob with the plug-in's own state replaced. */
juce::MemoryBlock withPluginState (const juce::MemoryBlock& hostState, const juce::XmlElement& pluginState);
} // namespace hosted
