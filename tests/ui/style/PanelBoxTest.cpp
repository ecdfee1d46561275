/*
 * Renders drawPanelBox into small images through the PaintProbe helpers and checks single pixels.
 * Inside is the panel colour, a hairline in the border colour runs along the outermost row and
 * column, the rounded corner is partly transparent, and nothing is painted outside. A second test
 * expects zero-size and sub-pixel boxes to leave the image blank.
 */
#include "support/PaintProbe.h"
#include "ui/style/Palette.h"
#include "ui/style/PanelBox.h"

#include <gtest/gtest.h>

using orvanth::ui::Palette;

TEST (PanelBox, FillsWithThePanelColourInsideAHairline)
{
    // The 40 by 30 box at (10, 5) covers columns 10 to 49 and rows 5 to 34, so (49, 20) is its
    // right edge and row 35 lies just below it.
    const auto image = paint::render (60, 40, [] (juce::Graphics& g) { orvanth::ui::drawPanelBox (g, juce::Rectangle<int> (10, 5, 40, 30)); });

    EXPECT_TRUE (paint::near (image.getPixelAt (30, 20), Palette[orvanth::ui::bgPanel])) << "inside";
    // The hairline lies on the outermost pixel row and column.
    EXPECT_TRUE (paint::near (image.getPixelAt (30, 5), Palette[orvanth::ui::borderHair], 24)) << "top edge";
    EXPECT_TRUE (paint::near (image.getPixelAt (10, 20), Palette[orvanth::ui::borderHair], 24)) << "left edge";
    EXPECT_TRUE (paint::near (image.getPixelAt (49, 20), Palette[orvanth::ui::borderHair], 24)) << "right edge";
    EXPECT_TRUE (paint::near (image.getPixelAt (30, 6), Palette[orvanth::ui::bgPanel])) << "just inside the edge";
    EXPECT_EQ (image.getPixelAt (9, 20).getAlpha(), 0) << "outside";
    EXPECT_EQ (image.getPixelAt (30, 35).getAlpha(), 0) << "below";
    EXPECT_LT (image.getPixelAt (10, 5).getAlpha(), 255) << "rounded corner";
}

TEST (PanelBox, ATinyOrEmptyBoxDrawsWithoutTrouble)
{
    const auto image = paint::render (10, 10, [] (juce::Graphics& g)
                                      {
                                          orvanth::ui::drawPanelBox (g, juce::Rectangle<int> (2, 2, 0, 0));
                                          orvanth::ui::drawPanelBox (g, juce::Rectangle<float> (2.0f, 2.0f, 0.5f, 0.5f));
                                      });
    EXPECT_EQ (paint::countPaintedPixels (image, { 5, 5, 5, 5 }), 0);
}
