#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kivrel::widgets
{

/** A labelled switch on one parameter: two positions, or a continuous sweep of the normalised
    value that names its ends and shows a percentage in between. Each edit is a change gesture
    of its own; a continuous press-drag is one gesture. */
class RouteSwitch : public juce::Component,
                    public juce::SettableTooltipClient
{
public:
    enum Mode : int
    {
        twoPosition = 0,
        continuous = 1
    };

    /** Text and tooltip of one end. */
    struct End
    {
        juce::String label;
        juce::String tooltip;
    };

    static constexpr int defaultWidth = 96;
    static constexpr int defaultHeight = 44;
    static constexpr float wheelStep = 0.04f;
    static constexpr float keyStep = 0.05f;
    static constexpr float endTolerance = 0.005f;

    RouteSwitch (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, int mode, End end0, End end1);
    ~RouteSwitch() override;

    int getPosition() const;
    void setPosition (int position);
    /** The parameter's normalised value limited to 0..1; 0 without a parameter. */
    float getNormalisedValue() const;
    /** The text the switch shows now. */
    juce::String getDisplayText() const;
    void updateTooltip();
    int getMode() const noexcept { return mode; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

private:
    class ParamListener : public juce::AudioProcessorValueTreeState::Listener
    {
    public:
        explicit ParamListener (RouteSwitch& owner);
        void parameterChanged (const juce::String&, float) override;

    private:
        juce::Component::SafePointer<RouteSwitch> owner;
    };

    void writeValue (float value);
    float valueForX (float x) const;
    void writeCompleteGesture (float value);

    juce::AudioProcessorValueTreeState& state;
    juce::String parameterID;
    int mode;
    juce::String label0, tooltip0;
    juce::String label1, tooltip1;
    juce::RangedAudioParameter* parameter;
    std::unique_ptr<ParamListener> listener;
    bool hover = false;
    bool pressed = false;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RouteSwitch)
};

} // namespace kivrel::widgets
