#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kivrel::widgets
{

/** The toggle button of one choice: its upper-cased text, or an icon in its place. */
class SegmentCell : public juce::Button
{
public:
    static constexpr int height = 44;
    static constexpr int minimumWidth = 44;
    static constexpr int textPadding = 24;
    static constexpr int iconInset = 8;

    explicit SegmentCell (const juce::String& text);
    ~SegmentCell() override;

    /** Draws the path, fitted into the cell, in place of the text. */
    void setIcon (juce::Path icon, juce::Rectangle<float> viewBox);
    bool hasIcon() const noexcept { return ! icon.isEmpty(); }
    int getIdealWidth() const;
    /** The ideal width of a cell whose upper-cased text measures the given width. */
    static int idealWidthForTextWidth (float textWidth);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    juce::Path icon;
    juce::Rectangle<float> iconViewBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentCell)
};

} // namespace kivrel::widgets
