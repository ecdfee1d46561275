#pragma once

#include "Knob.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace kivrel::widgets
{

/** A compact field with a caption and a value, changed by a slow vertical drag. Bound to its
    parameter by an owned slider attachment. */
class ValueChip : public juce::Slider
{
public:
    static constexpr int defaultWidth = 87;
    static constexpr int defaultHeight = 44;
    static constexpr double velocitySensitivity = 0.25;
    static constexpr int innerInset = 8;
    static constexpr int arrowSpace = 12;
    static constexpr int captionHeight = 22;

    ValueChip (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, const juce::String& caption);
    ValueChip();
    ~ValueChip() override;

    /** Binds the chip to another parameter; the previous binding is released first. */
    void attach (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID);
    void setAccessibleTitle (const juce::String& text);
    void setShowArrows (bool shouldShow);
    void setValueToText (std::function<juce::String (double)> function);
    const juce::String& getCaption() const noexcept { return caption; }
    bool getShowArrows() const noexcept { return showArrows; }
    juce::String getValueText() const { return valueToText (getValue()); }
    /** True when the chip is wide enough for its arrows. */
    bool drawsArrows() const noexcept;

    void paint (juce::Graphics&) override;

protected:
    void startedDragging() override { valueDragActive = true; }
    void stoppedDragging() override { valueDragActive = false; }

private:
    void configure();
    void updateTitle();

    juce::String caption;
    juce::String accessibleTitle;
    std::function<juce::String (double)> valueToText = defaultValueToText;
    bool showArrows = true;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    bool valueDragActive = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueChip)
};

} // namespace kivrel::widgets
