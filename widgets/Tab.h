#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kivrel::widgets
{

/** A free-standing toggle button in the segment style; the owner groups tabs and reacts to them. */
class Tab : public juce::Button
{
public:
    static constexpr int defaultWidth = 96;
    static constexpr int defaultHeight = 44;

    explicit Tab (const juce::String& text);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tab)
};

} // namespace kivrel::widgets
