#pragma once

#include "support/SilentProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <vector>

/** A silent processor with a small parameter tree for widget tests, so that widgets can be
    bound without the real synthesizer:
    "level" 0..1 (default 0.25), "pan" -1..1 (0), "cutoff" 20..20000 Hz (1000),
    "driveMode" soft / diode / fold, "filterModel" ladder / diode / state / phase,
    "routing" pre / post, "noiseRouting" 0..1 (0), "enabled" bool (true). */
class WidgetTestProcessor : public SilentProcessor
{
public:
    WidgetTestProcessor();

    juce::RangedAudioParameter& parameter (const juce::String& id);
    juce::AudioParameterChoice& choice (const juce::String& id);
    /** Sets a real value as host automation would, from the calling thread. */
    void setReal (const juce::String& id, float realValue);
    float getReal (const juce::String& id);
};

/** Counts what reaches one parameter: every value change and the gesture begins and ends,
    and how deep gestures were ever nested (1 when each end came before the next begin). */
class ParameterRecorder : private juce::AudioProcessorParameter::Listener
{
public:
    explicit ParameterRecorder (juce::AudioProcessorParameter& parameter);
    ~ParameterRecorder() override;

    int begins() const noexcept { return gestureBegins.load(); }
    int ends() const noexcept { return gestureEnds.load(); }
    int changes() const noexcept { return valueChanges.load(); }
    int deepestGesture() const noexcept { return deepest.load(); }
    void reset();

private:
    void parameterValueChanged (int, float) override { ++valueChanges; }
    void parameterGestureChanged (int, bool starting) override;

    juce::AudioProcessorParameter& parameter;
    std::atomic<int> gestureBegins { 0 }, gestureEnds { 0 }, valueChanges { 0 }, deepest { 0 };
};

/** Mouse events and pictures of components, for driving widgets without a window. */
namespace widgettest
{
/** A mouse event at a position in the component, with modifiers and a click count. */
juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position,
                          juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                          int clicks = 1, juce::Point<float> downPosition = { -1.0f, -1.0f });

/** Press at `from`, drag through each point and release at the last one. */
void dragThrough (juce::Component& component, juce::Point<float> from, const std::vector<juce::Point<float>>& points,
                  juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));

/** The component painted into an image of its own size, over a transparent ground. */
juce::Image render (juce::Component& component);

/** Number of pixels whose colour is within `tolerance` of the colour in each channel, counting
    only pixels whose alpha exceeds `minimumAlpha` (the whole image when the area is empty). */
int countPixels (const juce::Image& image, juce::Colour colour, int tolerance = 8,
                 juce::Rectangle<int> area = {}, int minimumAlpha = 200);

/** Runs the message loop for a short while so that posted calls arrive. */
void runMessages (int milliseconds = 50);
} // namespace widgettest
