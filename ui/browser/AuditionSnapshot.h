#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class OrvanthAudioProcessor;

namespace orvanth::ui::views
{
/** What the browser's auditions stand in for: the sound, the current preset's name and
    identifier and its changed mark as they were before the first audition. The browser
    puts them back when it closes without a load; a load keeps the auditioned sound. */
class AuditionSnapshot
{
public:
    explicit AuditionSnapshot (OrvanthAudioProcessor& processor);

    /** Takes the processor's current sound and preset, unless an earlier audition
        already did. */
    void take();
    /** Gives the processor back what was taken (as a preset load does, so the host sees
        the values change) and lets it go; nothing when nothing was taken, or when another
        preset has become current since (a state the host restored). */
    void restore();
    /** Lets what was taken go: the auditioned sound stays. */
    void forget();
    bool isHeld() const noexcept { return parameters != nullptr; }

private:
    OrvanthAudioProcessor& processor;
    std::unique_ptr<juce::XmlElement> parameters;
    juce::String name, identifier;
    bool changed = false;

    JUCE_DECLARE_NON_COPYABLE (AuditionSnapshot)
};
} // namespace orvanth::ui::views
