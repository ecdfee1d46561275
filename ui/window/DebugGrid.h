#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orvanth::ui
{
/** Environment variable that turns the layout grid on at start-up. */
inline constexpr const char* debugGridVariable = "ORVANTH_DEBUG_GRID";

/** Draws the 12 x 8 layout grid of 96-pixel cells with 12-pixel gutters, in logical
    pixels under the given scale, in the palette's debug colours. */
void paintDebugGrid (juce::Graphics& g, float scale);
} // namespace orvanth::ui
