/*
 * Renders the browser's preset list, sidebar and detail panel into images and checks chosen pixels
 * against the shared Palette, which pins layout and colour rules down pixel by pixel. Text checks
 * first call clearGround, which makes the ground transparent so that inkOf can find drawn text by
 * its most opaque pixel. Each test holds a PaletteScope before this, because clearGround writes
 * the shared Palette. Coordinates come from fixed geometry: list rows are 96 pixels tall from y
 * 84, and sidebar entries are 44 tall from y 84.
 */
#include "support/PaintProbe.h"
#include "support/PaletteScope.h"
#include "support/TestCatalogue.h"
#include "support/WidgetTestProcessor.h"
#include "ui/browser/DetailPanel.h"
#include "ui/browser/PresetList.h"
#include "ui/browser/Sidebar.h"
#include "ui/style/Palette.h"
#include "ui/style/StyleKit.h"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

using namespace orvanth::ui;
using namespace orvanth::ui::views;

namespace
{
// Expected colour of a fill drawn with the veil slot over the ground slot, bgGround by default,
// for the selected and hovered fills below.
juce::Colour over (PaletteSlot veil, PaletteSlot ground = bgGround)
{
    return Palette[ground].overlaidWith (Palette[veil]);
}

/** True when text or lines of this colour are drawn inside the area (the panes are
    painted over a transparent ground for this, so ink is whatever is not clear). */
bool inkOf (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area)
{
    // Nothing painted in the area means no ink at all, whatever the colour.
    if (paint::countPaintedPixels (image, area) == 0)
        return false;
    // Compares only the RGB of the most opaque pixel, with alpha forced to 255 on both sides, so
    // the partly clear edges of text do not decide the result; tolerance 16 allows for blending.
    const auto core = paint::mostOpaquePixel (image, area);
    return paint::near (core.withAlpha ((juce::uint8) 255), colour.withAlpha ((juce::uint8) 255), 16);
}

/** Pixels inside the area that are not the background colour. */
int inkOver (const juce::Image& image, juce::Colour background, juce::Rectangle<int> area)
{
    // Counts each pixel that differs from the background by more than tolerance 8; unlike inkOf it
    // measures against a filled background, not a cleared one.
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += paint::near (image.getPixelAt (x, y), background, 8) ? 0 : 1;
    return count;
}

/** A sidebar of the browser's size listing the catalogue's categories. */
std::unique_ptr<Sidebar> shippedSidebar (const orvanth::presets::Catalogue& catalogue)
{
    auto sidebar = std::make_unique<Sidebar>();
    // The sidebar checks assume these bounds, for example the blank strip from x 173 to the right
    // edge at 204.
    sidebar->setBounds (0, 0, 204, 900);
    sidebar->setEntries (buildSidebarEntries (catalogue));
    return sidebar;
}

/** Clears the ground colour so that only what is drawn on it shows. */
void clearGround()
{
    // Writes the shared Palette, so every later render in the same test draws on transparent
    // black.
    Palette[bgGround] = juce::Colours::transparentBlack;
}

// One category with two presets: a plain one without a signature, and a flagship one with six
// label/value pairs that fill the two-column, three-row signature grid checked below.
const char* const paintManifest = R"(<presetManifest>
  <category id="one" name="ONE" displayCount="2">
    <preset xml="init_clean.xml" displayName="plain" flagship="false"><description>first</description></preset>
    <preset xml="init_shape.xml" displayName="star" flagship="true">
      <description>second</description>
      <signature>
        <pair label="a" value="1"/><pair label="b" value="2"/><pair label="c" value="3"/>
        <pair label="d" value="4"/><pair label="e" value="5"/><pair label="f" value="6"/>
      </signature>
    </preset>
  </category>
</presetManifest>)";
} // namespace

TEST (BrowserPaint, ListRowsAuditionBoxesAndTheBand)
{
    PaletteScope palette;
    const orvanth::presets::Catalogue catalogue;
    PresetList list;
    list.setBounds (0, 0, 660, 900);
    list.setRows (catalogue.allEntries());
    // Row 2's AUDITION box at y 84 + 2 * 96 + 30 = 306 is then tinted with accentPrimary at 18%
    // alpha.
    list.setAuditioning (2);

    const auto image = paint::renderComponent (list);
    // Row 0 (y 84..180) is expected to be drawn selected after setRows alone: its outline at x 24
    // and its fill at y 100.
    EXPECT_TRUE (paint::near (image.getPixelAt (24, 120), Palette[accentSelection], 12)) << "selected row outline";
    EXPECT_TRUE (paint::near (image.getPixelAt (30, 100), over (activeVeil), 4)) << "selected row fill";
    EXPECT_TRUE (paint::near (image.getPixelAt (30, 200), Palette[bgGround])) << "plain row";
    // Row 1's box, at x 486 and y 84 + 96 + 30 = 210.
    EXPECT_TRUE (paint::near (image.getPixelAt (486, 84 + 96 + 30), Palette[bgSurface2], 4)) << "AUDITION box";
    EXPECT_TRUE (paint::near (image.getPixelAt (486, 84 + 192 + 30), Palette[bgGround].overlaidWith (Palette[accentPrimary].withAlpha (0.18f)), 4))
        << "auditioning box";
    // The hairline at y 68 lies above the first row, which starts at 84.
    EXPECT_TRUE (paint::near (image.getPixelAt (0, 68), Palette[borderHair], 4)) << "hairline";

    // Row 8 starts at 852, inside the band that ends at 856; row 9 starts below it.
    EXPECT_TRUE (paint::near (image.getPixelAt (486, 852 + 30), Palette[bgSurface2], 4));
    const auto entries = catalogue.allEntries();
    // With eight rows the list ends at 84 + 8 * 96 = 852, so y 890 must show ground.
    list.setRows ({ entries.begin(), entries.begin() + 8 });
    const auto eight = paint::renderComponent (list);
    EXPECT_TRUE (paint::near (eight.getPixelAt (486, 890), Palette[bgGround])) << "nothing below the last row";
}

TEST (BrowserPaint, HoverVeilsAndTheEmptyList)
{
    PaletteScope palette;
    const orvanth::presets::Catalogue catalogue;
    PresetList list;
    list.setBounds (0, 0, 660, 900);
    list.setRows (catalogue.allEntries());

    // y 220 falls in row 1 (180..276) and x 500 falls in its audition box, so both hover indices
    // become 1.
    list.mouseMove (widgettest::mouseAt (list, { 500.0f, 84.0f + 96.0f + 40.0f }));
    EXPECT_EQ (list.getHoverRow(), 1);
    EXPECT_EQ (list.getHoverAudition(), 1);
    auto image = paint::renderComponent (list);
    EXPECT_TRUE (paint::near (image.getPixelAt (30, 190), over (hoverVeil), 4)) << "hovered row";
    EXPECT_TRUE (paint::near (image.getPixelAt (486, 84 + 96 + 30), Palette[bgSurface2].brighter (0.1f), 4)) << "hovered box";

    // Row 0 is selected, so the active veil must show there, not the hover veil.
    list.mouseMove (widgettest::mouseAt (list, { 100.0f, 100.0f }));
    image = paint::renderComponent (list);
    EXPECT_TRUE (paint::near (image.getPixelAt (30, 100), over (activeVeil), 4)) << "selection wins over hover";

    // Leaving the component resets the hovered row to -1.
    list.mouseExit (widgettest::mouseAt (list, { 700.0f, 100.0f }));
    EXPECT_EQ (list.getHoverRow(), -1);

    clearGround();
    list.setRows ({});
    image = paint::renderComponent (list);
    // With the ground cleared and no rows, the only ink in y 112..142 is the empty-list message in
    // textTertiary.
    EXPECT_TRUE (inkOf (image, Palette[textTertiary], { 0, 112, 660, 30 })) << "No presets match the search.";
}

TEST (BrowserPaint, SidebarSelectionAndCounts)
{
    PaletteScope palette;
    const orvanth::presets::Catalogue catalogue;
    const auto shown = shippedSidebar (catalogue);
    auto& sidebar = *shown;
    // Entry 1 (y 128..172) is selected; the mouse at y 182 hovers entry 2 (172..216).
    sidebar.setSelected (1);
    sidebar.mouseMove (widgettest::mouseAt (sidebar, { 100.0f, 84.0f + 88.0f + 10.0f }));

    const auto image = paint::renderComponent (sidebar);
    // The selection bar is checked at x 25, and the box beside it at x 30.
    EXPECT_TRUE (paint::near (image.getPixelAt (25, 84 + 44 + 5), Palette[accentSelection])) << "selection bar";
    EXPECT_TRUE (paint::near (image.getPixelAt (30, 84 + 44 + 5), Palette[bgSurface])) << "selected box";
    EXPECT_TRUE (paint::near (image.getPixelAt (30, 84 + 88 + 5), over (hoverVeil), 4)) << "hovered box";
    EXPECT_TRUE (paint::near (image.getPixelAt (30, 84 + 5), Palette[bgGround])) << "plain entry";

    clearGround();
    const auto text = paint::renderComponent (sidebar);
    // y 216 is entry 3, neither selected nor hovered; counts sit in x 128..172 and labels start at
    // x 36.
    EXPECT_TRUE (inkOf (text, Palette[textTertiary], { 128, 216, 44, 44 })) << "count of a plain entry";
    EXPECT_TRUE (inkOf (text, Palette[textSecondary], { 36, 216, 68, 44 })) << "label of a plain entry";
    EXPECT_TRUE (inkOf (text, Palette[textPrimary], { 36, 172, 68, 44 })) << "label of the hovered entry";
    // Across eight entries from entry 3 (y 216..568), nothing may be drawn between x 173 and the
    // right edge at 204.
    EXPECT_EQ (paint::countPaintedPixels (text, { 173, 216, 31, 44 * 8 }), 0) << "counts end inside the box";
}

TEST (BrowserPaint, EveryShippedCategoryNameShowsWhole)
{
    PaletteScope palette;
    const orvanth::presets::Catalogue catalogue;
    const auto sidebar = shippedSidebar (catalogue);
    // With no selection, every label uses textSecondary, the colour the reference drawing below
    // uses.
    sidebar->setSelected (-1);
    const auto shown = paint::renderComponent (*sidebar);

    // Each label must look exactly like its whole text drawn with room to spare: no
    // ellipsis, and no count drawn over it.
    const auto font = getFont (FontRole::caption);
    const auto& entries = sidebar->getEntries();
    ASSERT_GT (entries.size(), 1u);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const int y = 84 + 44 * (int) i;
        const auto whole = paint::render (204, 900, [&] (juce::Graphics& g)
        {
            g.fillAll (Palette[bgGround]);
            g.setFont (font);
            g.setColour (Palette[textSecondary]);
            g.drawText (entries[i].label, juce::Rectangle<int> (36, y, 1000, 44), juce::Justification::centredLeft, false);
        });
        // Only the label's own width, rounded up plus 2, is compared, so any elision or overdrawn
        // count inside it shows as a differing pixel.
        const juce::Rectangle<int> label (36, y, (int) std::ceil (font.getStringWidthFloat (entries[i].label)) + 2, 44);
        EXPECT_EQ (paint::countDifferingPixels (shown, whole, label), 0) << entries[i].label;
    }
}

TEST (BrowserPaint, DetailPanelButtonsPreviewAndSignature)
{
    PaletteScope palette;
    const TestCatalogue catalogue (paintManifest);
    DetailPanel detail;
    detail.setBounds (0, 0, 420, 900);
    const auto& entries = catalogue->categories[0].entries;

    // With the first preset shown, LOAD at (30, 440) is filled with accentPrimary and the preview
    // box at y 290 with bgPanel.
    detail.setPreset (&entries[0], "ONE");
    auto image = paint::renderComponent (detail);
    EXPECT_TRUE (paint::near (image.getPixelAt (30, 440), Palette[accentPrimary], 4)) << "LOAD";
    EXPECT_TRUE (paint::near (image.getPixelAt (30, 290), Palette[bgPanel])) << "preview box";
    EXPECT_TRUE (paint::near (image.getPixelAt (24, 250), Palette[borderHair], 24)) << "preview outline";

    // A disabled LOAD keeps its fill; only its text turns disabled.
    detail.getLoadButton().setEnabled (false);
    EXPECT_TRUE (paint::near (paint::renderComponent (detail).getPixelAt (30, 440), Palette[accentPrimary], 4));

    clearGround();
    // A null preset shows the NO SELECTION text in textTertiary.
    detail.setPreset (nullptr, {});
    image = paint::renderComponent (detail);
    EXPECT_TRUE (inkOf (image, Palette[textTertiary], { 150, 440, 120, 20 })) << "NO SELECTION";

    detail.setPreset (&entries[0], "ONE");
    image = paint::renderComponent (detail);
    // Measured against bgPanel because the preview box keeps that fill after clearGround; more
    // than 20 other pixels there mean the NO PREVIEW text is drawn.
    EXPECT_GT (inkOver (image, Palette[bgPanel], { 36, 240, 348, 60 }), 20) << "NO PREVIEW";
    EXPECT_TRUE (inkOf (image, Palette[textSecondary], { 24, 24, 232, 22 })) << "plain caption";
    EXPECT_TRUE (inkOf (image, Palette[textPrimary], { 24, 62, 232, 44 })) << "name";
    // The plain preset has no signature pairs, so y 316..426 must be blank, and the star at (364,
    // 448) holds no accentPrimary.
    EXPECT_EQ (paint::countPaintedPixels (image, { 24, 316, 372, 110 }), 0) << "no signature";
    EXPECT_EQ (widgettest::countPixels (image, Palette[accentPrimary], 8, { 364, 448, 20, 20 }), 0) << "star off";

    // The flagship entry turns its caption to accentPrimary, and setFavourite(true) fills the
    // star.
    detail.setPreset (&entries[1], "ONE");
    detail.setFavourite (true);
    image = paint::renderComponent (detail);
    EXPECT_TRUE (inkOf (image, Palette[accentPrimary], { 24, 24, 232, 22 })) << "flagship caption";
    EXPECT_GT (widgettest::countPixels (image, Palette[accentPrimary], 8, { 364, 448, 20, 20 }), 20) << "star on";
    for (int k = 0; k < 6; ++k)
    {
        // Pairs fill two columns 186 wide in rows 44 apart, with the label above the value: k = 3
        // gives x 210 and y 360, and its value sits at y 382.
        const juce::Rectangle<int> label (24 + 186 * (k % 2), 316 + 44 * (k / 2), 186, 22);
        EXPECT_TRUE (inkOf (image, Palette[textTertiary], label)) << "signature label " << k;
        EXPECT_TRUE (inkOf (image, Palette[textPrimary], label.translated (0, 22))) << "signature value " << k;
    }
}
