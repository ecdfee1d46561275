#include "support/WidgetTestProcessor.h"

#include "support/MessagePump.h"

namespace
{
juce::AudioProcessorValueTreeState::ParameterLayout createTestLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    auto addFloat = [&layout] (const char* id, juce::NormalisableRange<float> range, float defaultValue)
    {
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, id, range, defaultValue));
    };
    auto addChoice = [&layout] (const char* id, juce::StringArray choices)
    {
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, id, choices, 0));
    };

    addFloat ("level", { 0.0f, 1.0f }, 0.25f);
    addFloat ("pan", { -1.0f, 1.0f }, 0.0f);
    addFloat ("cutoff", { 20.0f, 20000.0f, 0.0f, 0.25f }, 1000.0f);
    addChoice ("driveMode", { "soft", "diode", "fold" });
    addChoice ("filterModel", { "ladder", "diode", "state", "phase" });
    addChoice ("routing", { "pre", "post" });
    addFloat ("noiseRouting", { 0.0f, 1.0f }, 0.0f);
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "enabled", 1 }, "enabled", true));
    return layout;
}
} // namespace

WidgetTestProcessor::WidgetTestProcessor() : SilentProcessor ("WidgetTest", createTestLayout())
{
}

juce::RangedAudioParameter& WidgetTestProcessor::parameter (const juce::String& id)
{
    auto* p = tree.getParameter (id);
    jassert (p != nullptr);
    return *p;
}

juce::AudioParameterChoice& WidgetTestProcessor::choice (const juce::String& id)
{
    return *dynamic_cast<juce::AudioParameterChoice*> (&parameter (id));
}

void WidgetTestProcessor::setReal (const juce::String& id, float realValue)
{
    auto& p = parameter (id);
    p.setValueNotifyingHost (p.convertTo0to1 (realValue));
}

float WidgetTestProcessor::getReal (const juce::String& id)
{
    auto& p = parameter (id);
    return p.convertFrom0to1 (p.getValue());
}

ParameterRecorder::ParameterRecorder (juce::AudioProcessorParameter& p) : parameter (p)
{
    parameter.addListener (this);
}

ParameterRecorder::~ParameterRecorder()
{
    parameter.removeListener (this);
}

void ParameterRecorder::reset()
{
    gestureBegins = 0;
    gestureEnds = 0;
    valueChanges = 0;
    deepest = 0;
}

void ParameterRecorder::parameterGestureChanged (int, bool starting)
{
    ++(starting ? gestureBegins : gestureEnds);
    deepest = juce::jmax (deepest.load(), gestureBegins.load() - gestureEnds.load());
}

namespace widgettest
{
juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods,
                          int clicks, juce::Point<float> downPosition)
{
    const auto now = juce::Time::getCurrentTime();
    const auto down = downPosition.x < 0.0f ? position : downPosition;
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, down, now, clicks, position != down);
}

void dragThrough (juce::Component& component, juce::Point<float> from, const std::vector<juce::Point<float>>& points,
                  juce::ModifierKeys mods)
{
    component.mouseDown (mouseAt (component, from, mods));

    for (auto p : points)
        component.mouseDrag (mouseAt (component, p, mods, 1, from));

    component.mouseUp (mouseAt (component, points.empty() ? from : points.back(), mods, 1, from));
}

juce::Image render (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

int countPixels (const juce::Image& image, juce::Colour colour, int tolerance, juce::Rectangle<int> area, int minimumAlpha)
{
    if (area.isEmpty())
        area = image.getBounds();

    area = area.getIntersection (image.getBounds());
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);

            if (c.getAlpha() > minimumAlpha
                && std::abs (c.getRed() - colour.getRed()) <= tolerance
                && std::abs (c.getGreen() - colour.getGreen()) <= tolerance
                && std::abs (c.getBlue() - colour.getBlue()) <= tolerance)
                ++count;
        }

    return count;
}

void runMessages (int milliseconds)
{
    messagepump::run (milliseconds);
}
} // namespace widgettest
