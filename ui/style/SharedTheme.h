#pragma once

#include <juce_events/juce_events.h>

namespace orvanth::ui
{
/** The colour theme that every editor window of this process shows. The palette
    itself is process-wide; this object holds the theme's name and tells every
    window that listens when a theme is applied, so that each window restyles
    itself. Held through `juce::SharedResourcePointer`, so it lives while any window
    does. Message thread only. */
class SharedTheme : public juce::ChangeBroadcaster
{
public:
    /** The name of the theme the palette holds ("dark" at start). */
    const juce::String& name() const noexcept { return themeName; }

    /** Records the theme the palette now holds and tells every listening window at once. */
    void applied (const juce::String& newName)
    {
        themeName = newName;
        sendSynchronousChangeMessage();
    }

private:
    juce::String themeName { "dark" };
};
} // namespace orvanth::ui
