/*
 * Ends slider drags by sending a synthesised mouse release. finishSliderDragsWithin walks a
 * component tree depth first and releases every slider whose thumb is still being dragged.
 */
#include "SliderDrag.h"

namespace kivrel::widgets
{

void finishSliderDrag (juce::Slider& slider)
{
    const auto now = juce::Time::getCurrentTime();
    // The release comes from the main mouse source at the slider's origin, with no modifiers and a
    // click count of 1.
    const juce::MouseEvent release (juce::Desktop::getInstance().getMainMouseSource(), {},
                                    juce::ModifierKeys(), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                    &slider, &slider, now, {}, now, 1, false);
    // The qualified call runs Slider's own mouseUp, not a subclass override.
    slider.juce::Slider::mouseUp (release);
}

void finishSliderDragsWithin (juce::Component& root)
{
    if (auto* slider = dynamic_cast<juce::Slider*> (&root))
        if (slider->getThumbBeingDragged() >= 0)
            finishSliderDrag (*slider);

    for (auto* child : root.getChildren())
        finishSliderDragsWithin (*child);
}

} // namespace kivrel::widgets
