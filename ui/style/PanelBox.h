#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orvanth::ui
{
/** The editor's plain panel box: the rectangle filled with bg.panel (corner 2) and a
    1-pixel border.hair outline on the rectangle inset by half a pixel. */
void drawPanelBox (juce::Graphics& g, juce::Rectangle<int> area);
} // namespace orvanth::ui
