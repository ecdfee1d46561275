/*
 * Tests for the segmented choice control, its cells and the tab button, driven through choice
 * parameters of a WidgetTestProcessor. A SegmentedControl binds a choice parameter to one toggle
 * cell per label. The tests check radio-group numbering, how the width is split among the cells,
 * and the gesture counts seen by ParameterRecorder. They also check that host-side parameter
 * changes reach the cells only once widgettest::runMessages drains the message loop. The painting
 * tests render buttons into images through paintedButton and compare pixels against theme colours.
 */
#include "support/WidgetTestProcessor.h"
#include "widgets/SegmentedControl.h"
#include "widgets/Tab.h"
#include "widgets/WidgetTheme.h"

#include <gtest/gtest.h>

#include <thread>

using namespace kivrel::widgets;

// Radio group ids are handed out in construction order. The first control's id lies above
// firstRadioGroupBase, the next control takes the following number, and its cells carry that same
// id.
TEST (WidgetSegment, EachControlTakesTheNextRadioGroup)
{
    WidgetTestProcessor proc;
    SegmentedControl first (proc.choice ("routing"), { "pre", "post" });
    SegmentedControl second (proc.choice ("driveMode"), { "soft", "diode", "fold" });
    EXPECT_GT (first.getRadioGroupId(), SegmentedControl::firstRadioGroupBase);
    EXPECT_EQ (second.getRadioGroupId(), first.getRadioGroupId() + 1);
    EXPECT_EQ (second.getCell (2).getRadioGroupId(), second.getRadioGroupId());
}

TEST (WidgetSegment, CellsShareTheWidthLeftByTheGaps)
{
    // Each row holds the total width, the cell count, the gap and the expected widths. The count −
    // 1 gaps come off first and the rest is split evenly, with the remainder going to the leading
    // cells. For example, 101 px with three cells and a gap of 2 leaves 97: 32 each, plus one for
    // the first cell. 104 leaves 100, giving 34, 33, 33. When the gaps use up everything (3 px
    // less two gaps of 2), every cell is 0, and zero cells give an empty list.
    const struct { int width, count, gap; std::vector<int> widths; } cases[] = {
        { 100, 3, 2, { 32, 32, 32 } }, { 101, 3, 2, { 33, 32, 32 } }, { 104, 3, 2, { 34, 33, 33 } },
        { 3, 3, 2, { 0, 0, 0 } }, { 90, 2, 0, { 45, 45 } }, { 50, 0, 2, {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SegmentedControl::cellWidthsFor (c.width, c.count, c.gap), c.widths) << c.width << " " << c.count;

    WidgetTestProcessor proc;
    SegmentedControl control (proc.choice ("driveMode"), { "soft", "diode", "fold" });
    control.setGap (2);
    control.setSize (101, 44);
    // Cells run left to right with the gap between them: 0 + 33 + 2 puts the second cell at 35,
    // and 35 + 32 + 2 puts the third at 69, which ends exactly at 101. Each cell takes the full
    // height.
    EXPECT_EQ (control.getCell (0).getBounds(), juce::Rectangle<int> (0, 0, 33, 44));
    EXPECT_EQ (control.getCell (1).getBounds(), juce::Rectangle<int> (35, 0, 32, 44));
    EXPECT_EQ (control.getCell (2).getBounds(), juce::Rectangle<int> (69, 0, 32, 44));
}

TEST (WidgetSegment, CellWidthFollowsItsUpperCasedText)
{
    // The cases fit the text width rounded up plus 24, with a floor of 44: 40.2 gives 41 + 24 = 65
    // and 21 gives 45, while 10 and 20 both land on 44.
    EXPECT_EQ (SegmentCell::idealWidthForTextWidth (10.0f), 44);
    EXPECT_EQ (SegmentCell::idealWidthForTextWidth (40.2f), 65);
    EXPECT_EQ (SegmentCell::idealWidthForTextWidth (20.0f), 44);
    EXPECT_EQ (SegmentCell::idealWidthForTextWidth (21.0f), 45);

    // A cell measures its caption upper-cased in the heading font and sizes itself from that, yet
    // keeps its title as given.
    SegmentCell cell ("diode");
    const auto measured = measureTextWidth (fontForRole (headingFont), "DIODE");
    EXPECT_EQ (cell.getWidth(), SegmentCell::idealWidthForTextWidth (measured));
    EXPECT_EQ (cell.getHeight(), 44);
    EXPECT_EQ (cell.getTitle(), "diode");

    WidgetTestProcessor proc;
    SegmentedControl control (proc.choice ("driveMode"), { "soft", "diode", "fold" });
    const auto& widths = control.getCellWidths();
    ASSERT_EQ (widths.size(), 3u);
    // By default the control is as wide as its cells laid end to end with no gap. A gap of 4 is
    // added twice for three cells, 8 px in all.
    EXPECT_EQ (control.getWidth(), widths[0] + widths[1] + widths[2]);
    control.setGap (4);
    EXPECT_EQ (control.getWidth(), widths[0] + widths[1] + widths[2] + 8);
    EXPECT_EQ (control.getHeight(), 44);

    // With no labels there are no cells, and the control has zero width.
    SegmentedControl empty (proc.choice ("routing"), {});
    EXPECT_EQ (empty.getWidth(), 0);
}

// The first choice is lit at the start. Clicking the already lit cell sends no gesture and no
// change. Clicking another cell writes its index in exactly one begin, change and end, and the lit
// state moves with it.
TEST (WidgetSegment, ClickOnAnotherCellIsOneGestureAndOnTheLitCellNothing)
{
    WidgetTestProcessor proc;
    ParameterRecorder recorder (proc.parameter ("driveMode"));
    SegmentedControl control (proc.choice ("driveMode"), { "soft", "diode", "fold" });
    EXPECT_TRUE (control.getCell (0).getToggleState());

    control.getCell (0).triggerClick();
    // Messages are pumped so that anything the click posts to the message loop has run before the
    // counts are read.
    widgettest::runMessages();
    EXPECT_EQ (recorder.begins(), 0);
    EXPECT_EQ (recorder.changes(), 0);

    control.getCell (2).triggerClick();
    widgettest::runMessages();
    EXPECT_EQ (proc.choice ("driveMode").getIndex(), 2);
    EXPECT_EQ (recorder.begins(), 1);
    EXPECT_EQ (recorder.ends(), 1);
    EXPECT_EQ (recorder.changes(), 1);
    EXPECT_TRUE (control.getCell (2).getToggleState());
    EXPECT_FALSE (control.getCell (0).getToggleState());
}

// A parameter set from another thread must not touch the cells directly. Right after the join the
// old cell is still lit, and only after runMessages does cell 3 light.
TEST (WidgetSegment, HostChangesRelightTheCellsOnlyThroughTheMessageLoop)
{
    WidgetTestProcessor proc;
    ParameterRecorder recorder (proc.parameter ("filterModel"));
    SegmentedControl control (proc.choice ("filterModel"), { "ladder", "diode", "state", "phase" });

    std::thread host ([&proc] { proc.setReal ("filterModel", 3.0f); });
    host.join();
    EXPECT_TRUE (control.getCell (0).getToggleState());
    EXPECT_FALSE (control.getCell (3).getToggleState());

    widgettest::runMessages();
    EXPECT_FALSE (control.getCell (0).getToggleState());
    EXPECT_TRUE (control.getCell (3).getToggleState());
    EXPECT_EQ (recorder.changes(), 1) << "relighting writes nothing back";

    // A refresh that arrives after the control is gone is dropped.
    auto doomed = std::make_unique<SegmentedControl> (proc.choice ("filterModel"), juce::StringArray { "a", "b", "c", "d" });
    // The set queues a refresh for the doomed control as well. Destroying that control before the
    // queue runs must leave its refresh with nothing to reach, while the surviving control still
    // follows to index 1.
    proc.setReal ("filterModel", 1.0f);
    doomed.reset();
    widgettest::runMessages();
    EXPECT_TRUE (control.getCell (1).getToggleState());
}

namespace
{
// Renders a Tab or a SegmentCell into a transparent ARGB image of the button's size by calling its
// paintButton directly with the given highlight and down flags. Any other button type comes back
// as a blank image.
juce::Image paintedButton (juce::Button& button, bool highlighted, bool down)
{
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    juce::Graphics g (image);
    if (auto* tab = dynamic_cast<Tab*> (&button))
        tab->paintButton (g, highlighted, down);
    else if (auto* cell = dynamic_cast<SegmentCell*> (&button))
        cell->paintButton (g, highlighted, down);
    return image;
}
} // namespace

// A Tab defaults to 96 × 44 and toggles itself on each click. Its top border appears only while it
// is selected.
TEST (WidgetSegment, TabBorderShowsOnlyWhenSelected)
{
    const auto& theme = getTheme();
    Tab tab ("legato");
    EXPECT_EQ (tab.getWidth(), 96);
    EXPECT_EQ (tab.getHeight(), 44);
    EXPECT_TRUE (tab.getClickingTogglesState());

    // The top edge strip is row 0 from x 10, 76 px long: the tab's width less 10 px on each side.
    const auto edge = juce::Rectangle<int> (10, 0, 76, 1);
    // Hover alone draws no border, so the top row keeps the ground colour.
    auto off = paintedButton (tab, true, false);
    EXPECT_EQ (off.getPixelAt (48, 0), theme.colour (ground)) << "no border on an unselected tab under the mouse";
    EXPECT_EQ (widgettest::countPixels (off, theme.colour (focus), 10, edge), 0);

    // Once the tab is selected, the whole edge is drawn: in the focus colour under the mouse and
    // in the hair colour otherwise. It sits over a surface2 fill, with text in the accent colour.
    tab.setToggleState (true, juce::dontSendNotification);
    auto onHover = paintedButton (tab, true, false);
    EXPECT_EQ (widgettest::countPixels (onHover, theme.colour (focus), 10, edge), 76);
    auto onPlain = paintedButton (tab, false, false);
    EXPECT_EQ (widgettest::countPixels (onPlain, theme.colour (hair), 10, edge), 76);
    EXPECT_EQ (onPlain.getPixelAt (48, 10), theme.colour (surface2));
    EXPECT_GT (widgettest::countPixels (onPlain, theme.colour (accent), 40), 10) << "text in the accent colour";
}

// A 60 × 44 cell is painted unlit, lit, disabled and with an icon, and each state is checked by
// its fill and text colours.
TEST (WidgetSegment, CellPaintsItsStates)
{
    const auto& theme = getTheme();
    SegmentCell cell ("fold");
    cell.setSize (60, 44);

    auto off = paintedButton (cell, false, false);
    EXPECT_EQ (off.getPixelAt (30, 5), theme.colour (surface2));
    // The band {2, 0, 56, 2} is the top two rows inside a 2 px side margin. Unlit, none of it is
    // accent; lit, all 56 × 2 = 112 pixels are, so the bar fills the band.
    EXPECT_EQ (widgettest::countPixels (off, theme.colour (accent), 10, { 2, 0, 56, 2 }), 0);
    EXPECT_GT (widgettest::countPixels (off, theme.colour (textTertiary), 40), 10);

    cell.setToggleState (true, juce::dontSendNotification);
    auto on = paintedButton (cell, false, false);
    EXPECT_EQ (on.getPixelAt (30, 5), theme.colour (surface));
    EXPECT_EQ (widgettest::countPixels (on, theme.colour (accent), 10, { 2, 0, 56, 2 }), 112) << "top bar";
    EXPECT_GT (widgettest::countPixels (on, theme.colour (textPrimary), 40), 10);

    cell.setToggleState (false, juce::dontSendNotification);
    // Disabled, the caption switches to the disabled text colour, and no tertiary-coloured text
    // remains.
    cell.setEnabled (false);
    auto disabled = paintedButton (cell, false, false);
    EXPECT_GT (widgettest::countPixels (disabled, theme.colour (textDisabled), 20, { 4, 4, 52, 36 }), 10);
    EXPECT_EQ (widgettest::countPixels (disabled, theme.colour (textTertiary), 40, { 4, 4, 52, 36 }), 0);

    // An icon replaces the text.
    cell.setEnabled (true);
    // A 10 × 10 square, given with its own bounds, is scaled into the cell. Its sides show bright
    // at x 15 and 44, while the centre pixel keeps the unlit fill, so no caption is drawn over it.
    juce::Path square;
    square.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);
    cell.setIcon (square, { 0.0f, 0.0f, 10.0f, 10.0f });
    auto icon = paintedButton (cell, true, false);
    EXPECT_GT (icon.getPixelAt (15, 20).getBrightness(), theme.colour (surface2).getBrightness() + 0.2f)
        << "the square's left side, fitted into the cell 8 px in";
    EXPECT_GT (icon.getPixelAt (44, 20).getBrightness(), theme.colour (surface2).getBrightness() + 0.2f);
    EXPECT_EQ (icon.getPixelAt (30, 22), theme.colour (surface2)) << "no text inside the icon";
}
