#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kivrel::widgets
{

/** Finishes a value drag of the slider that is still under way, as a release would: the slider
    tells its listeners that the drag ended, so an attachment closes its change gesture. Used by
    sliders that are destroyed in the middle of a drag. */
void finishSliderDrag (juce::Slider& slider);

/** Finishes the value drag of every slider in `root` and its descendants that is still under
    way. An owner that holds the attachments of its sliders calls it before releasing them, so
    that each drag closes its change gesture while the attachment still listens. */
void finishSliderDragsWithin (juce::Component& root);

} // namespace kivrel::widgets
