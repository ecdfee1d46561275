#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orvanth::ui
{
/** The editor's plain panel box: the area filled with bg.panel (corner 2) and a
    1-pixel border.hair outline drawn half a pixel inside its edge. */
void drawPanelBox (juce::Graphics& g, juce::Rectangle<int> area);

/** The same box over a rectangle that does not lie on whole pixels. */
void drawPanelBox (juce::Graphics& g, juce::Rectangle<float> area);
} // namespace orvanth::ui
