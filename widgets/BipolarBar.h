#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kivrel::widgets
{

/** A horizontal bar for a value from -1 to +1 that fills from its centre and prints the value
    as a signed percentage. Knows no parameter: edits go out through the three callbacks. */
class BipolarBar : public juce::Component
{
public:
    static constexpr int defaultWidth = 272;
    static constexpr int defaultHeight = 44;
    static constexpr int defaultBarWidth = 176;
    static constexpr float wheelStep = 0.02f;
    static constexpr float wheelScale = 5.0f;

    std::function<void()> onGestureStart;
    std::function<void (float)> onValueChange;
    std::function<void()> onGestureEnd;

    BipolarBar();
    ~BipolarBar() override;

    /** Shows a value from the owner's parameter; calls no callback. */
    void setValue (float newValue);
    float getValue() const noexcept { return value; }
    void setBarWidth (int width);
    int getBarWidth() const noexcept { return barWidth; }
    void setInteractive (bool shouldBeInteractive);
    bool isInteractive() const noexcept { return interactive; }
    void setShowValueText (bool shouldShow);
    /** The value that a mouse at x (component coordinates) points at. */
    float valueForX (float x) const;
    /** The printed text of a value: "+35 %", "-20 %", "0 %". */
    static juce::String formatValue (float value);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;

private:
    void changeValue (float newValue);

    float value = 0.0f;
    int barWidth = defaultBarWidth;
    bool showValueText = true;
    bool interactive = false;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BipolarBar)
};

} // namespace kivrel::widgets
