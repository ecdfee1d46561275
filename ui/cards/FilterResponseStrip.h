#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace orvanth::ui::widgets
{
/** A picture of the voice filter's magnitude response on a logarithmic axis from 20 Hz to
    20 kHz, with one handle that sets the cutoff (across) and the resonance (up) at once. The
    cutoff drag is one change gesture; the resonance is written without one. */
class FilterResponseStrip : public juce::Component,
                            private juce::Timer
{
public:
    static constexpr int refreshHz = 15;
    static constexpr int numPoints = 96;
    static constexpr float handleGrabDistance = 8.0f;

    explicit FilterResponseStrip (juce::AudioProcessorValueTreeState& tree);
    ~FilterResponseStrip() override;

    /** Rebuilds the curve and repaints when a parameter moved (or no curve is built yet). */
    void refresh();

    /** The plot's rectangle: the bounds less 8-px margins and the label band below. */
    juce::Rectangle<int> getPlotArea() const noexcept { return plotArea; }
    /** The handle's centre; (0, 0) without a cutoff parameter or plot. */
    juce::Point<float> cutoffHandlePosition() const;
    const juce::Path& getResponsePath() const noexcept { return responsePath; }
    bool isDragging() const noexcept { return dragging; }

    /** Where a frequency and a level lie in the plot. */
    float frequencyToX (double frequency) const noexcept;
    float levelToY (double db) const noexcept;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    class ParamListener : public juce::AudioProcessorValueTreeState::Listener
    {
    public:
        explicit ParamListener (FilterResponseStrip& owner);
        void parameterChanged (const juce::String&, float) override;

    private:
        juce::Component::SafePointer<FilterResponseStrip> owner;
    };

    void timerCallback() override { refresh(); }
    void buildResponsePath (juce::Path& path, float cutoffHz, float resonance, int model) const;
    double xToFrequency (float x) const noexcept;

    juce::AudioProcessorValueTreeState& tree;
    std::unique_ptr<ParamListener> listener;
    juce::RangedAudioParameter* cutoff = nullptr;
    juce::RangedAudioParameter* resonance = nullptr;
    juce::RangedAudioParameter* model = nullptr;
    float cachedCutoff = -1.0f, cachedResonance = -1.0f, cachedModel = -1.0f;
    juce::Path responsePath;
    bool dragging = false;
    juce::Rectangle<int> plotArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterResponseStrip)
};
} // namespace orvanth::ui::widgets
