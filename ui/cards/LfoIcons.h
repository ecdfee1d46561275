#pragma once

#include <juce_graphics/juce_graphics.h>

#include <initializer_list>

namespace orvanth::ui::widgets
{
/** Open icon paths of the LFO shapes in a 28 x 9 unit box (y grows downward). The
    square is also the oscillator card's glyph of wave 1. */
juce::Path makeSineIcon();
juce::Path makeTriangleIcon();
juce::Path makeSquareIcon();
juce::Path makeSampleHoldIcon();

/** An open path through the points in order (the icons' and wave glyphs' stroke). */
juce::Path polyline (std::initializer_list<juce::Point<float>> points);
} // namespace orvanth::ui::widgets
