#include "ui/style/PanelBox.h"

#include "ui/style/Palette.h"

namespace orvanth::ui
{
namespace
{
constexpr float panelCorner = 2.0f;
constexpr float outlineThickness = 1.0f;
} // namespace

void drawPanelBox (juce::Graphics& g, juce::Rectangle<int> area)
{
    const auto box = area.toFloat();
    g.setColour (Palette[bgPanel]);
    g.fillRoundedRectangle (box, panelCorner);

    g.setColour (Palette[borderHair]);
    g.drawRoundedRectangle (box.getX() + 0.5f, box.getY() + 0.5f, juce::jmax (0.0f, box.getWidth() - 1.0f),
                            juce::jmax (0.0f, box.getHeight() - 1.0f), panelCorner, outlineThickness);
}
} // namespace orvanth::ui
