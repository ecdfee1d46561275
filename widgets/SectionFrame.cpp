/*
 * Paints a rounded panel in a fill colour with an optional border on top. Both colours start from
 * the theme's surface and hair roles, and each setter repaints only when the colour really
 * changes.
 */
#include "SectionFrame.h"

#include "WidgetTheme.h"

namespace kivrel::widgets
{

SectionFrame::SectionFrame()
    : fillColour (getTheme().colour (surface)),
      borderColour (getTheme().colour (hair))
{
    // The frame itself ignores clicks while its children still receive them.
    setInterceptsMouseClicks (false, true);
}

SectionFrame::~SectionFrame() = default;

void SectionFrame::setFillColour (juce::Colour colour)
{
    if (colour == fillColour)
        return;

    fillColour = colour;
    repaint();
}

void SectionFrame::setBorderColour (juce::Colour colour)
{
    if (colour == borderColour)
        return;

    borderColour = colour;
    repaint();
}

void SectionFrame::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();

    // A zero-size or negative-size frame draws nothing.
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    g.setColour (fillColour);
    g.fillRoundedRectangle (area, cornerRadius);

    if (borderWidth > 0.0f && ! borderColour.isTransparent())
    {
        g.setColour (borderColour);
        // Inset by half a pixel and shrunk by one, so the stroke stays inside the bounds. For
        // example, a 100×40 frame strokes the rectangle 0.5, 0.5, 99, 39; jmax keeps a frame under
        // 1 px from getting a negative size.
        g.drawRoundedRectangle (area.getX() + 0.5f, area.getY() + 0.5f,
                                juce::jmax (0.0f, area.getWidth() - 1.0f), juce::jmax (0.0f, area.getHeight() - 1.0f),
                                cornerRadius, borderWidth);
    }
}

} // namespace kivrel::widgets
