#include "SliderDrag.h"

namespace kivrel::widgets
{

void finishSliderDrag (juce::Slider& slider)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent release (juce::Desktop::getInstance().getMainMouseSource(), {},
                                    juce::ModifierKeys(), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                    &slider, &slider, now, {}, now, 1, false);
    slider.juce::Slider::mouseUp (release);
}

} // namespace kivrel::widgets
