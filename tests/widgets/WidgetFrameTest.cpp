/*
 * Exercises the section-layout widgets by sizing them, reading back the rectangles they give their
 * children, and rendering them to count pixels of theme colours. SectionFrame, SectionHeader and
 * SectionTitle are checked for fill, badge space and mouse handling. FieldBox, SegmentField and
 * KnobRow are checked for where a child or knob lands and for forgetting children destroyed before
 * them. BypassablePanel is checked for dimming its body and badging its title.
 */
#include "support/WidgetTestProcessor.h"
#include "widgets/BypassablePanel.h"
#include "widgets/FieldBox.h"
#include "widgets/KnobRow.h"
#include "widgets/SectionFrame.h"
#include "widgets/SectionHeader.h"
#include "widgets/SegmentField.h"
#include "widgets/WidgetTheme.h"

#include <gtest/gtest.h>

using namespace kivrel::widgets;

// The frame passes clicks to its children but takes none itself. A zero width or height must paint
// nothing: the 10x10 canvas stays free of red although the fill is still red.
TEST (WidgetFrame, PaintsItsFillAndNothingWhenEmpty)
{
    SectionFrame frame;
    EXPECT_EQ (frame.getFillColour(), getTheme().colour (surface));
    EXPECT_EQ (frame.getBorderColour(), getTheme().colour (hair));
    bool selfClicks = true, childClicks = false;
    frame.getInterceptsMouseClicks (selfClicks, childClicks);
    EXPECT_FALSE (selfClicks);
    EXPECT_TRUE (childClicks);

    frame.setFillColour (juce::Colours::red);
    frame.setSize (40, 20);
    const auto image = widgettest::render (frame);
    EXPECT_EQ (image.getPixelAt (20, 10), juce::Colours::red);
    EXPECT_EQ (widgettest::countPixels (image, frame.getBorderColour()), 0) << "frames have no border";

    for (auto size : { juce::Point<int> (0, 20), juce::Point<int> (40, 0) })
    {
        frame.setSize (size.x, size.y);
        juce::Image canvas (juce::Image::ARGB, 10, 10, true);
        juce::Graphics g (canvas);
        frame.paint (g);
        EXPECT_EQ (widgettest::countPixels (canvas, juce::Colours::red, 8, {}, 0), 0);
    }
}

// The title strip is 44 high whatever the component height. Badge text is measured in capitals in
// the caption font, padded by 4 and right-aligned, with a further 4-pixel gap before the title.
// Long text caps the badge at half the width: 150 of 300, leaving 146. At width 6 the badge gets
// 3, and the title's 6 - 3 - 4 = -1 is held at 0.
TEST (WidgetFrame, HeaderBadgeTakesAtMostHalfTheWidthAndLeavesAGap)
{
    SectionHeader header;
    EXPECT_EQ (header.getWidth(), 420);
    EXPECT_EQ (header.getHeight(), 44);
    header.setSize (300, 60);
    header.setTitleText ("oscillator");

    juce::Rectangle<int> badge;
    EXPECT_EQ (header.computeTitleArea (badge), juce::Rectangle<int> (0, 0, 300, 44));
    EXPECT_TRUE (badge.isEmpty());

    header.setBadgeText ("bypassed");
    const auto measured = (int) std::ceil (measureTextWidth (fontForRole (captionFont), "BYPASSED"));
    auto title = header.computeTitleArea (badge);
    EXPECT_EQ (badge, juce::Rectangle<int> (300 - (measured + 4), 0, measured + 4, 44));
    EXPECT_EQ (title.getWidth(), 300 - badge.getWidth() - 4);

    header.setBadgeText ("bypassed bypassed bypassed bypassed bypassed");
    title = header.computeTitleArea (badge);
    EXPECT_EQ (badge.getWidth(), 150);
    EXPECT_EQ (title.getWidth(), 146);

    header.setSize (6, 44);
    title = header.computeTitleArea (badge);
    EXPECT_EQ (badge.getWidth(), 3);
    EXPECT_EQ (title.getWidth(), 0);

    header.setSize (300, 44);
    // Rendering lays the header out, so the stored badge bounds follow width 300.
    widgettest::render (header);
    EXPECT_EQ (header.getBadgeBounds().getWidth(), 150);
}

TEST (WidgetFrame, TitleUsesTheTitleFontAndTakesNoMouse)
{
    SectionTitle title ("osc 1");
    EXPECT_EQ (title.getTitleFontRole(), (int) titleFont);
    EXPECT_EQ (title.getTitleText(), "osc 1");
    bool selfClicks = true, childClicks = true;
    title.getInterceptsMouseClicks (selfClicks, childClicks);
    EXPECT_FALSE (selfClicks);
    EXPECT_FALSE (childClicks);

    title.setSize (200, 44);
    EXPECT_GT (widgettest::countPixels (widgettest::render (title), getTheme().colour (textPrimary), 40), 10);
}

// setChild reparents the child into the box. When not compact, the caption sits at y 30 and is 22
// high, and the child starts at y 52, inset 12 each side, up to 44 high. At 200x70 that leaves 70
// - 52 = 18; at 200x40 the caption shrinks to 10 and the child to nothing; at width 20 the 20 - 24
// width is held at 0. Compact drops the offset and insets.
TEST (WidgetFrame, FieldBoxPlacesCaptionAndChild)
{
    juce::Component child;
    FieldBox box ("wave");
    box.setChild (&child);
    EXPECT_EQ (child.getParentComponent(), &box);

    const struct { int w, h; bool compact; juce::Rectangle<int> caption, childArea; } cases[] = {
        { 200, 120, false, { 0, 30, 200, 22 }, { 12, 52, 176, 44 } },
        { 200, 70, false, { 0, 30, 200, 22 }, { 12, 52, 176, 18 } },
        { 200, 40, false, { 0, 30, 200, 10 }, { 12, 40, 176, 0 } },
        { 20, 120, false, { 0, 30, 20, 22 }, { 12, 52, 0, 44 } },
        { 200, 120, true, { 0, 0, 200, 22 }, { 0, 22, 200, 44 } },
        { 200, 40, true, { 0, 0, 200, 22 }, { 0, 22, 200, 18 } },
    };

    for (const auto& c : cases)
    {
        box.setCompact (c.compact);
        box.setSize (c.w, c.h);
        EXPECT_EQ (box.getCaptionArea(), c.caption) << c.w << "x" << c.h << " compact " << c.compact;
        EXPECT_EQ (child.getBounds(), c.childArea) << c.w << "x" << c.h << " compact " << c.compact;
    }
}

// The box notices that its child was destroyed. The next child is placed for 180x100 at once:
// width 180 - 24 = 156, height min(44, 100 - 52). A third child detaches the second.
TEST (WidgetFrame, FieldBoxForgetsAChildThatDiedFirst)
{
    FieldBox box ("route");
    box.setSize (200, 120);
    auto first = std::make_unique<juce::Component>();
    box.setChild (first.get());
    first.reset();

    EXPECT_EQ (box.getChild(), nullptr);
    box.setSize (180, 100);
    juce::Component second;
    box.setChild (&second);
    EXPECT_EQ (box.getNumChildComponents(), 1);
    EXPECT_EQ (second.getBounds(), juce::Rectangle<int> (12, 52, 156, 44));

    juce::Component third;
    box.setChild (&third);
    EXPECT_EQ (second.getParentComponent(), nullptr);
    EXPECT_EQ (box.getChild(), &third);
}

// The constructor's control becomes the field's child, placed as a 200x120 FieldBox places it.
TEST (WidgetFrame, SegmentFieldHoldsItsControl)
{
    WidgetTestProcessor proc;
    SegmentedControl control (proc.choice ("routing"), { "pre", "post" });
    SegmentField field ("route", &control);
    field.setSize (200, 120);
    EXPECT_EQ (field.getChild(), &control);
    EXPECT_EQ (control.getBounds(), juce::Rectangle<int> (12, 52, 176, 44));
}

// columnsFor splits 200 less two gaps of 12 into columns of 58, 58 and the remaining 60. Each
// 52x96 knob is centred in its column and row, e.g. x = 140 + (60 - 52) / 2 = 144 and y = (120 -
// 96) / 2 = 12. Only 8 of the 10 knobs are taken; the rest are never parented.
TEST (WidgetFrame, KnobRowSharesItsWidthInColumns)
{
    EXPECT_EQ (KnobRow::columnsFor (200, 3, 12),
               (std::vector<juce::Range<int>> { { 0, 58 }, { 70, 128 }, { 140, 200 } }));

    std::vector<std::unique_ptr<Knob>> knobs;
    for (int i = 0; i < 10; ++i)
        knobs.push_back (std::make_unique<Knob> (0, false, false));

    KnobRow row (0);
    row.setSize (200, 120);
    row.setKnobs ({ knobs[0].get(), knobs[1].get(), knobs[2].get() });
    EXPECT_EQ (knobs[0]->getBounds(), juce::Rectangle<int> (3, 12, 52, 96));
    EXPECT_EQ (knobs[1]->getBounds(), juce::Rectangle<int> (73, 12, 52, 96));
    EXPECT_EQ (knobs[2]->getBounds(), juce::Rectangle<int> (144, 12, 52, 96));

    row.setKnobs ({ knobs[0].get(), knobs[1].get(), knobs[2].get(), knobs[3].get(), knobs[4].get(),
                    knobs[5].get(), knobs[6].get(), knobs[7].get(), knobs[8].get(), knobs[9].get() });
    EXPECT_EQ (row.getKnobCount(), 8);
    EXPECT_EQ (row.getNumChildComponents(), 8);
    EXPECT_EQ (knobs[8]->getParentComponent(), nullptr);

    // Narrow columns shrink the knobs; a low row limits their height; null entries stay empty.
    row.setGap (-5);
    EXPECT_EQ (row.getGap(), 0);
    row.setSize (100, 60);
    row.setKnobs ({ knobs[0].get(), nullptr, knobs[2].get() });
    EXPECT_EQ (row.getNumChildComponents(), 2);
    // At width 100 the columns are 33, 33 and 34 wide, starting at 0, 33 and 66.
    EXPECT_EQ (knobs[0]->getBounds(), juce::Rectangle<int> (0, 0, 33, 60));
    EXPECT_EQ (knobs[2]->getBounds(), juce::Rectangle<int> (66, 0, 34, 60));
}

// Size-1 knobs are 56x100. A destroyed knob leaves a null slot that keeps its column: at width 200
// each column is (200 - 12) / 2 = 94, and the second knob is centred in the one starting at 106.
TEST (WidgetFrame, KnobRowForgetsKnobsThatDiedFirst)
{
    auto first = std::make_unique<Knob> (1, false, false);
    Knob second (1, false, false);
    KnobRow row (1);
    row.setSize (300, 120);
    row.setKnobs ({ first.get(), &second });
    first.reset();

    EXPECT_EQ (row.getKnob (0), nullptr);
    row.setSize (200, 120);
    EXPECT_EQ (second.getBounds().getX(), 106 + (94 - 56) / 2);
    row.setKnobs ({ &second });
    EXPECT_EQ (row.getKnobCount(), 1);
}

// Body components are registered apart from being added as children. Switching off shows the
// BYPASSED badge and sets each body alpha to 0.4. Switching off again leaves alphas alone, so
// dimming follows only a change of state. A component registered while off is dimmed at once. One
// destroyed meanwhile is skipped when alphas return to 1.
TEST (WidgetFrame, BypassablePanelDimsItsBodyAndShowsTheBadge)
{
    BypassablePanel panel ("filter");
    panel.setSize (300, 200);
    EXPECT_EQ (panel.getTitle().getBounds(), juce::Rectangle<int> (20, 8, 212, 22));
    EXPECT_EQ (panel.getTitle().getTitleText(), "filter");

    juce::Component a;
    auto b = std::make_unique<juce::Component>();
    panel.addAndMakeVisible (a);
    panel.addAndMakeVisible (*b);
    panel.addBodyComponent (&a);
    panel.addBodyComponent (b.get());
    EXPECT_FLOAT_EQ (a.getAlpha(), 1.0f);

    panel.setActive (false);
    EXPECT_EQ (panel.getTitle().getBadgeText(), "BYPASSED");
    EXPECT_FLOAT_EQ (a.getAlpha(), 0.4f);
    EXPECT_FLOAT_EQ (b->getAlpha(), 0.4f);

    a.setAlpha (0.9f); // a second switch-off changes nothing
    panel.setActive (false);
    EXPECT_NEAR (a.getAlpha(), 0.9f, 0.01f);

    juce::Component late;
    panel.addBodyComponent (&late);
    EXPECT_FLOAT_EQ (late.getAlpha(), 0.4f);

    b.reset();
    panel.setActive (true);
    EXPECT_EQ (panel.getTitle().getBadgeText(), "");
    EXPECT_FLOAT_EQ (a.getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ (late.getAlpha(), 1.0f);

    panel.setSize (30, 4);
    EXPECT_EQ (panel.getTitle().getBounds(), juce::Rectangle<int> (20, 4, 0, 0));
}
