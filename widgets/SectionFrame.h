#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kivrel::widgets
{

/** The rounded panel behind a card. Takes no clicks itself; its children do. The editor sets
    its fill and border colours from its own palette. */
class SectionFrame : public juce::Component
{
public:
    static constexpr float defaultCornerRadius = 4.0f;

    SectionFrame();
    ~SectionFrame() override;

    void setFillColour (juce::Colour colour);
    void setBorderColour (juce::Colour colour);
    juce::Colour getFillColour() const noexcept { return fillColour; }
    juce::Colour getBorderColour() const noexcept { return borderColour; }
    float getCornerRadius() const noexcept { return cornerRadius; }
    float getBorderWidth() const noexcept { return borderWidth; }

    void paint (juce::Graphics&) override;

private:
    juce::Colour fillColour;
    juce::Colour borderColour;
    float cornerRadius = defaultCornerRadius;
    float borderWidth = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionFrame)
};

} // namespace kivrel::widgets
