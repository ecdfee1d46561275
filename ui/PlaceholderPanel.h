#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvanth::ui
{
/** A panel of the window that is not built yet: a framed surface with its caption and
    an optional line of status text, so that layout and themes can be seen. */
class PlaceholderPanel : public juce::Component
{
public:
    explicit PlaceholderPanel (const juce::String& caption);

    /** A line of text shown under the caption. */
    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }

    void paint (juce::Graphics& g) override;

private:
    juce::String caption, text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaceholderPanel)
};
} // namespace orvanth::ui
