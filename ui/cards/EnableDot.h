#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace orvanth::ui::widgets
{
/** A round on/off toggle of one boolean parameter: a click, Space or Return flips it in one
    change gesture; it polls the parameter to follow changes from anywhere, and shows the
    keyboard focus as a ring. */
class EnableDot : public juce::Component,
                  private juce::Timer
{
public:
    static constexpr int dotSize = 13;
    static constexpr int discSize = 21;

    EnableDot (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID, const juce::String& title,
               const juce::String& helpText, int timerHz);
    ~EnableDot() override;

    /** True without a parameter, else while the parameter is on. */
    bool isOn() const;
    /** Flips the parameter in one change gesture; nothing without a parameter. */
    void toggle();
    /** The state the dot last painted. */
    bool isShownOn() const noexcept { return shownOn; }

    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

private:
    void timerCallback() override;

    juce::AudioParameterBool* parameter = nullptr;
    bool shownOn = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnableDot)
};
} // namespace orvanth::ui::widgets
