/*
 * Paints a translucent layout overlay in logical pixels under a scale transform that is undone on
 * return. It fills the grid area, then for each of the 12 x 8 cells draws a 2 x 2 set of small
 * squares and a cell frame. It numbers the columns along the top row and outlines the whole area
 * last.
 */
#include "ui/window/DebugGrid.h"

#include "ui/style/Palette.h"

namespace orvanth::ui
{
namespace
{
constexpr int gridMargin = 24;
constexpr int gridColumns = 12;
constexpr int gridRows = 8;
// Cell size plus a 12-pixel gutter.
constexpr int cellPitch = 108;
constexpr int cellSize = 96;
constexpr int squareSize = 44;
// A 44-pixel square plus an 8-pixel gap, so two squares span 52 + 44 = 96, one full cell.
constexpr int squarePitch = 52;
constexpr int numberRowHeight = 22;
constexpr float numberFontHeight = 10.0f;
// 12 x 108 - 12 = 1284 and 8 x 108 - 12 = 852: the cells without the trailing gutter.
const juce::Rectangle<int> gridArea { gridMargin, gridMargin, 1284, 852 };
} // namespace

void paintDebugGrid (juce::Graphics& g, float scale)
{
    // Restores the transform, colour and font when the function returns.
    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::scale (scale));

    const auto frame = Palette[debugCyan].withAlpha (0.54f);
    const auto square = Palette[debugPink].withAlpha (0.36f);
    const auto number = Palette[debugText].withAlpha (0.72f);

    g.setColour (Palette[debugYellow].withAlpha (0.12f));
    g.fillRect (gridArea);
    g.setFont (numberFontHeight);

    for (int r = 0; r < gridRows; ++r)
    {
        for (int c = 0; c < gridColumns; ++c)
        {
            const int x = gridMargin + cellPitch * c;
            const int y = gridMargin + cellPitch * r;

            g.setColour (square);
            for (auto [dx, dy] : { std::pair { 0, 0 }, { squarePitch, 0 }, { 0, squarePitch }, { squarePitch, squarePitch } })
                g.drawRect (x + dx, y + dy, squareSize, squareSize, 1);

            g.setColour (frame);
            g.drawRect (x, y, cellSize, cellSize, 2);

            // Numbers only the first row, in a 22-pixel strip at the top of each cell.
            if (r == 0)
            {
                g.setColour (number);
                g.drawText (juce::String (c + 1), x, y, cellSize, numberRowHeight, juce::Justification::centred);
            }
        }
    }

    // Drawn last so that it lies over the frames of the edge cells.
    g.setColour (Palette[debugCyan].withAlpha (0.7f));
    g.drawRect (gridArea, 2);
}
} // namespace orvanth::ui
