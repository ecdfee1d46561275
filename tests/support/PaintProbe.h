#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Painting into images and reading their pixels, shared by the GUI tests. */
namespace paint
{
/** An ARGB image of the given size, cleared to the colour, painted by the function. */
juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& painter,
                    juce::Colour background = juce::Colours::transparentBlack);

/** The component painted into an image of its size (its children included). */
juce::Image renderComponent (juce::Component& component);

/** True when every channel of a and b (alpha included) differs by at most tolerance. */
bool near (juce::Colour a, juce::Colour b, int tolerance = 2);

/** The colour of the most opaque pixel inside area (the solid core of drawn text). */
juce::Colour mostOpaquePixel (const juce::Image& image, juce::Rectangle<int> area);

/** Number of pixels inside area whose alpha is above zero. */
int countPaintedPixels (const juce::Image& image, juce::Rectangle<int> area);

/** The most common colour inside area: the ground that text or lines are drawn on. */
juce::Colour commonestPixel (const juce::Image& image, juce::Rectangle<int> area);

/** The pixel inside area farthest from the ground colour: the solid core of text drawn
    on an opaque ground (the ground itself when nothing is drawn there). */
juce::Colour inkPixel (const juce::Image& image, juce::Rectangle<int> area, juce::Colour ground);

/** The contrast ratio of two opaque colours from their relative luminance (sRGB):
    1 for equal colours, 21 for black on white. */
double contrastRatio (juce::Colour a, juce::Colour b);

/** Number of pixels inside area whose colours in a and b differ. */
int countDifferingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area);
} // namespace paint

/** Gtest printing of colours as AARRGGBB. */
namespace juce
{
inline void PrintTo (const Colour& colour, std::ostream* os)
{
    *os << colour.toDisplayString (true).toStdString();
}
} // namespace juce
