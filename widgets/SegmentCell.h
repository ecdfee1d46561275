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
    static constexpr float defaultIconInset = 8.0f;

    explicit SegmentCell (const juce::String& text);
    ~SegmentCell() override;

    /** Draws the path, fitted into the cell, in place of the text. */
    void setIcon (juce::Path icon, juce::Rectangle<float> viewBox);
    /** The margin kept free around the icon on every side (8 px unless set); a narrow cell
        draws its icon larger with a smaller one. */
    void setIconInset (float inset);
    float getIconInset() const noexcept { return iconInset; }
    bool hasIcon() const noexcept { return ! icon.isEmpty(); }
    int getIdealWidth() const;
    /** The ideal width of a cell whose upper-cased text measures the given width. */
    static int idealWidthForTextWidth (float textWidth);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    juce::Path icon;
    juce::Rectangle<float> iconViewBox;
    float iconInset = defaultIconInset;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentCell)
};

} // namespace kivrel::widgets
