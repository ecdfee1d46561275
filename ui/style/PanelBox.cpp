/*
 * Paints a flat panel as a rounded fill in the panel colour plus a one-pixel hairline outline. The
 * integer overload converts its area to float and delegates.
 */
#include "ui/style/PanelBox.h"

#include "ui/style/Palette.h"

namespace orvanth::ui
{
namespace
{
constexpr float panelCornerSize = 2.0f;
constexpr float panelOutlineThickness = 1.0f;
} // namespace

void drawPanelBox (juce::Graphics& g, juce::Rectangle<int> area)
{
    drawPanelBox (g, area.toFloat());
}

void drawPanelBox (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (Palette[bgPanel]);
    g.fillRoundedRectangle (area, panelCornerSize);

    // Moving in half a pixel and shrinking by one centres the 1-pixel stroke on the outermost
    // pixels. A 10-wide box is stroked from 0.5 to 9.5, and a box under one pixel gets a zero-size
    // outline.
    const juce::Rectangle<float> outline (area.getX() + 0.5f, area.getY() + 0.5f,
                                          juce::jmax (0.0f, area.getWidth() - 1.0f),
                                          juce::jmax (0.0f, area.getHeight() - 1.0f));
    g.setColour (Palette[borderHair]);
    g.drawRoundedRectangle (outline, panelCornerSize, panelOutlineThickness);
}
} // namespace orvanth::ui
