/*
 * Tests for ValueChip, a draggable value display bound to a parameter by id, and for BipolarBar, a
 * horizontal −1 to 1 bar that reports edits through callbacks. Both must begin and end each drag
 * gesture exactly once, including when the widget is destroyed or made non-interactive mid-drag.
 * The chip must also take host changes only through the message loop. Rendered images are scanned
 * for theme colours to check the arrows, the text placement and the bar's fill. RecordedBar wires
 * a bar's three callbacks to counters, while the parameter-wired test points them at a real
 * parameter's change gesture.
 */
#include "support/WidgetTestProcessor.h"
#include "widgets/BipolarBar.h"
#include "widgets/ValueChip.h"
#include "widgets/WidgetTheme.h"

#include <gtest/gtest.h>

#include <thread>

using namespace kivrel::widgets;
using widgettest::mouseAt;

// A default chip is 87 × 44, drags in velocity mode at sensitivity 0.25, and takes its accessible
// title from its caption. An upward drag of 25 px in three moves counts as a single gesture.
TEST (WidgetValueChip, DragIsOneGestureAndHostChangesArriveThroughTheMessageLoop)
{
    WidgetTestProcessor proc;
    ParameterRecorder recorder (proc.parameter ("level"));
    ValueChip chip (proc.tree, "level", "glide");
    EXPECT_EQ (chip.getWidth(), 87);
    EXPECT_EQ (chip.getHeight(), 44);
    EXPECT_EQ (chip.getTitle(), "glide");
    EXPECT_TRUE (chip.getVelocityBasedMode());
    EXPECT_DOUBLE_EQ (chip.getVelocitySensitivity(), 0.25);

    widgettest::dragThrough (chip, { 40.0f, 30.0f }, { { 40.0f, 25.0f }, { 40.0f, 15.0f }, { 40.0f, 5.0f } });
    EXPECT_EQ (recorder.begins(), 1);
    EXPECT_EQ (recorder.ends(), 1);
    EXPECT_GT (proc.getReal ("level"), 0.25f) << "an upward drag raises the value";

    // A host write from another thread reaches the chip once runMessages runs, and the text then
    // reads the value to two decimals.
    std::thread host ([&proc] { proc.setReal ("level", 0.1f); });
    host.join();
    widgettest::runMessages();
    EXPECT_NEAR (chip.getValue(), 0.1, 1.0e-6);
    EXPECT_EQ (chip.getValueText(), "0.10");

    // An accessible title overrides the caption; an empty one falls back to it.
    chip.setAccessibleTitle ("glide time");
    EXPECT_EQ (chip.getTitle(), "glide time");
    chip.setAccessibleTitle ({});
    EXPECT_EQ (chip.getTitle(), "glide");
}

// Rebinding from level to pan reads pan's value and writes nothing to level. From then on, level's
// changes no longer move the chip.
TEST (WidgetValueChip, RebindingLeavesThePreviousParameterAlone)
{
    WidgetTestProcessor proc;
    proc.setReal ("level", 0.8f);
    proc.setReal ("pan", -0.5f);
    ParameterRecorder levelRecorder (proc.parameter ("level"));

    ValueChip chip;
    chip.attach (proc.tree, "level");
    EXPECT_NEAR (chip.getValue(), 0.8, 1.0e-6);
    chip.attach (proc.tree, "pan");

    EXPECT_NEAR (chip.getValue(), -0.5, 1.0e-6);
    EXPECT_NEAR (proc.getReal ("level"), 0.8f, 1.0e-6f);
    EXPECT_NEAR (proc.getReal ("pan"), -0.5f, 1.0e-6f);
    EXPECT_EQ (levelRecorder.changes(), 0);

    // Only the new binding moves the chip now.
    proc.setReal ("level", 0.3f);
    widgettest::runMessages();
    EXPECT_NEAR (chip.getValue(), -0.5, 1.0e-6);
}

TEST (WidgetValueChip, DragCutShortByDestructionEndsItsGesture)
{
    WidgetTestProcessor proc;
    ParameterRecorder recorder (proc.parameter ("level"));
    {
        // The chip is destroyed while a drag is under way, with no mouseUp. Its teardown must
        // still send the end that pairs with the begin.
        ValueChip chip (proc.tree, "level", "level");
        chip.mouseDown (mouseAt (chip, { 40.0f, 30.0f }));
        chip.mouseDrag (mouseAt (chip, { 40.0f, 10.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1, { 40.0f, 30.0f }));
        EXPECT_EQ (recorder.begins(), 1);
    }
    EXPECT_EQ (recorder.ends(), 1);
}

// The side inset is 8 px, so width 29 leaves 13 px inside and draws arrows. Width 28 leaves
// exactly 12 and does not.
TEST (WidgetValueChip, ArrowsNeedMoreThanTwelvePixelsOfInnerWidth)
{
    WidgetTestProcessor proc;
    ValueChip chip (proc.tree, "level", "level");
    const auto tertiary = getTheme().colour (textTertiary);

    const struct { int width; bool arrows; } cases[] = { { 87, true }, { 29, true }, { 28, false }, { 10, false } };

    for (const auto& c : cases)
    {
        chip.setSize (c.width, 44);
        EXPECT_EQ (chip.drawsArrows(), c.arrows) << c.width;
    }

    chip.setSize (87, 44);
    // The arrow column is 6 px wide and 24 rows tall from y 10, placed 8 + 7 px in from the right
    // edge.
    const auto arrowArea = juce::Rectangle<int> (87 - 8 - 7, 10, 6, 24);
    EXPECT_GT (widgettest::countPixels (widgettest::render (chip), tertiary, 40, arrowArea, 100), 3);
    // setShowArrows(false) removes the arrows even at full width.
    chip.setShowArrows (false);
    EXPECT_FALSE (chip.drawsArrows());
    EXPECT_EQ (widgettest::countPixels (widgettest::render (chip), tertiary, 40, arrowArea, 100), 0);
}

TEST (WidgetValueChip, ValueWithoutCaptionIsCentredInTheFullHeight)
{
    WidgetTestProcessor proc;
    ValueChip captioned (proc.tree, "level", "level");
    ValueChip bare (proc.tree, "level", "");
    captioned.setShowArrows (false);
    bare.setShowArrows (false);

    // Scans rows 2 to 41 across the inner strip from x 8 to 78 and returns the span of rows
    // holding pixels in the primary text colour, so the value's vertical centre can be read off.
    const auto rowsWithText = [] (ValueChip& chip)
    {
        const auto image = widgettest::render (chip);
        const auto primary = getTheme().colour (textPrimary);
        juce::Range<int> rows;
        for (int y = 2; y < 42; ++y)
            if (widgettest::countPixels (image, primary, 60, { 8, y, 71, 1 }, 60) > 0)
                rows = rows.isEmpty() ? juce::Range<int> (y, y + 1) : rows.getUnionWith ({ y, y + 1 });
        return rows;
    };

    const auto bareRows = rowsWithText (bare);
    const auto captionedRows = rowsWithText (captioned);
    ASSERT_FALSE (bareRows.isEmpty());
    // Without a caption the value is centred on the chip's middle row, 22. With a caption it sits
    // 11 px lower, around y 33, the centre of the lower half.
    EXPECT_NEAR ((bareRows.getStart() + bareRows.getEnd()) / 2.0, 22.0, 2.0);
    EXPECT_NEAR ((captionedRows.getStart() + captionedRows.getEnd()) / 2.0, 22.0 + 11.0, 2.0);
}

namespace
{
// Makes a bar interactive, counts its gesture starts and ends, and keeps every value it reports.
struct RecordedBar
{
    RecordedBar()
    {
        bar.setInteractive (true);
        bar.onGestureStart = [this] { ++starts; };
        bar.onValueChange = [this] (float v) { values.push_back (v); };
        bar.onGestureEnd = [this] { ++ends; };
    }

    BipolarBar bar;
    int starts = 0, ends = 0;
    std::vector<float> values;
};
} // namespace

TEST (WidgetBipolarBar, PressesMapAcrossTheBar)
{
    // A press maps x linearly from −1 at 0 through 0 at 88, clamped at 1: 44 gives −0.5, 132 gives
    // 0.5, and 300 gives 1.
    const struct { float x, value; } cases[] = { { 0.0f, -1.0f }, { 88.0f, 0.5f }, { 44.0f, -0.5f }, { 300.0f, 1.0f }, { 132.0f, 0.5f } };

    for (const auto& c : cases)
    {
        RecordedBar r;
        // Rows whose value is 0.5 start from 0.25 so that the press has to move the value. The 88
        // row reuses that start but expects the centre, 0.
        r.bar.setValue (c.value == 0.5f ? 0.25f : 0.0f);
        r.bar.mouseDown (mouseAt (r.bar, { c.x, 22.0f }));
        r.bar.mouseUp (mouseAt (r.bar, { c.x, 22.0f }));
        const auto expected = c.x == 88.0f ? 0.0f : c.value;
        EXPECT_FLOAT_EQ (r.bar.getValue(), expected) << c.x;
        EXPECT_EQ (r.starts, 1);
        EXPECT_EQ (r.ends, 1);
    }
}

TEST (WidgetBipolarBar, EditsCallTheirCallbacksAndIgnoreNonInteractiveUse)
{
    RecordedBar r;
    // setValue is the owner's refresh and calls no onValueChange.
    r.bar.setValue (0.4f);
    EXPECT_TRUE (r.values.empty()) << "the owner's refresh writes nothing back";

    // A drag that never moves the value reports no change.
    r.bar.setValue (0.0f);
    // A press at the centre plus a 0.2 px move may report at most one value, and it is still one
    // gesture.
    widgettest::dragThrough (r.bar, { 88.0f, 22.0f }, { { 88.0f, 30.0f }, { 88.2f, 30.0f } });
    EXPECT_LE (r.values.size(), 1u);
    EXPECT_EQ (r.starts, 1);
    EXPECT_EQ (r.ends, 1);

    r.values.clear();
    r.bar.setValue (0.5f);
    // A double-click resets the value to 0 wherever it lands.
    r.bar.mouseDoubleClick (mouseAt (r.bar, { 10.0f, 22.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 2));
    EXPECT_FLOAT_EQ (r.bar.getValue(), 0.0f);

    // A wheel deltaY of 0.5 steps the value by 0.05; with isReversed set, the same delta steps it
    // back down.
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.5f;
    r.bar.mouseWheelMove (mouseAt (r.bar, { 10.0f, 22.0f }), wheel);
    EXPECT_NEAR (r.bar.getValue(), 0.05f, 1.0e-6f);
    wheel.isReversed = true;
    r.bar.mouseWheelMove (mouseAt (r.bar, { 10.0f, 22.0f }), wheel);
    EXPECT_NEAR (r.bar.getValue(), 0.0f, 1.0e-6f);
    // There are four gestures: the drag, the double-click and one per wheel move. The three values
    // counted since the clear come from the double-click and the two wheel moves.
    EXPECT_EQ (r.starts, 4);
    EXPECT_EQ (r.ends, 4);
    EXPECT_EQ (r.values.size(), 3u);

    // While the bar is non-interactive, drags, double-clicks and wheel moves start no gesture and
    // leave the value alone.
    r.bar.setInteractive (false);
    widgettest::dragThrough (r.bar, { 0.0f, 22.0f }, { { 170.0f, 22.0f } });
    r.bar.mouseDoubleClick (mouseAt (r.bar, { 0.0f, 22.0f }));
    r.bar.mouseWheelMove (mouseAt (r.bar, { 0.0f, 22.0f }), wheel);
    EXPECT_EQ (r.starts, 4);
    EXPECT_FLOAT_EQ (r.bar.getValue(), 0.0f);
}

TEST (WidgetBipolarBar, DragCutShortByDestructionEndsItsGesture)
{
    int ends = 0;
    {
        // The bar is destroyed after a press with no release, and its teardown still calls
        // onGestureEnd once.
        BipolarBar bar;
        bar.setInteractive (true);
        bar.onGestureEnd = [&ends] { ++ends; };
        bar.mouseDown (mouseAt (bar, { 20.0f, 22.0f }));
    }
    EXPECT_EQ (ends, 1);
}

TEST (WidgetBipolarBar, WheelAndDoubleClickStayInsideTheGestureOfAHeldPress)
{
    // Wired to a parameter as its owner wires it: each edit is the parameter's change gesture.
    WidgetTestProcessor proc;
    // The callbacks drive pan's change gesture, so ParameterRecorder can see whether gestures
    // nest.
    auto& pan = proc.parameter ("pan");
    ParameterRecorder recorder (pan);
    BipolarBar bar;
    bar.setInteractive (true);
    bar.onGestureStart = [&pan] { pan.beginChangeGesture(); };
    bar.onValueChange = [&pan] (float v) { pan.setValueNotifyingHost (pan.convertTo0to1 (v)); };
    bar.onGestureEnd = [&pan] { pan.endChangeGesture(); };
    const juce::ModifierKeys held (juce::ModifierKeys::leftButtonModifier);
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 1.0f;

    // The press at 132 sets 0.5, and the drag to 154 sets 0.75 ((154 − 88) / 88). The wheel during
    // the held press changes nothing, and the whole sequence is one begin and one end.
    bar.mouseDown (mouseAt (bar, { 132.0f, 22.0f }));
    bar.mouseDrag (mouseAt (bar, { 154.0f, 22.0f }, held, 1, { 132.0f, 22.0f }));
    bar.mouseWheelMove (mouseAt (bar, { 154.0f, 22.0f }, held), wheel);
    EXPECT_FLOAT_EQ (bar.getValue(), 0.75f) << "the wheel waits for the release";
    bar.mouseUp (mouseAt (bar, { 154.0f, 22.0f }, held, 1, { 132.0f, 22.0f }));
    EXPECT_EQ (recorder.begins(), 1);
    EXPECT_EQ (recorder.ends(), 1);

    // A double-click as the mouse delivers it: press, release, press, double-click, release.
    const auto at = juce::Point<float> (154.0f, 22.0f);
    // Each press opens its own gesture, and the double-click's reset to 0 falls inside the second
    // press's gesture, making three begins in all. 0 in the middle of pan's range normalises to
    // 0.5, and no gesture ever opens inside another.
    bar.mouseDown (mouseAt (bar, at));
    bar.mouseUp (mouseAt (bar, at));
    bar.mouseDown (mouseAt (bar, at, held, 2));
    bar.mouseDoubleClick (mouseAt (bar, at, held, 2));
    bar.mouseUp (mouseAt (bar, at, held, 2));
    EXPECT_FLOAT_EQ (bar.getValue(), 0.0f);
    EXPECT_FLOAT_EQ (pan.getValue(), 0.5f);
    EXPECT_EQ (recorder.begins(), 3);
    EXPECT_EQ (recorder.ends(), 3);
    EXPECT_EQ (recorder.deepestGesture(), 1);
}

TEST (WidgetBipolarBar, PrintsSignedPercentages)
{
    // Values are rounded to whole percent with an explicit plus sign for positives. Anything that
    // rounds to 0 prints "0 %" without a sign, from either side.
    const struct { float value; const char* text; } cases[] = {
        { 0.35f, "+35 %" }, { -0.2f, "-20 %" }, { 0.004f, "0 %" }, { -0.004f, "0 %" }, { -1.0f, "-100 %" }, { 1.0f, "+100 %" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (BipolarBar::formatValue (c.value), c.text) << c.value;

    BipolarBar bar;
    // setValue clamps to 1, and the bar width never drops below 1.
    bar.setValue (3.0f);
    EXPECT_FLOAT_EQ (bar.getValue(), 1.0f);
    bar.setBarWidth (0);
    EXPECT_EQ (bar.getBarWidth(), 1);
}

TEST (WidgetBipolarBar, FillsFromTheCentre)
{
    // At the default size, −0.5 fills leftward from the centre at x 88 towards x 44 in the middle
    // rows, with nothing right of x 90. 0.25 fills from 88 to 110, with nothing before x 86 or
    // from x 112 on.
    BipolarBar bar;
    const auto accentColour = getTheme().colour (accent);
    bar.setValue (-0.5f);
    auto image = widgettest::render (bar);
    EXPECT_GT (widgettest::countPixels (image, accentColour, 10, { 46, 20, 40, 4 }), 100);
    EXPECT_EQ (widgettest::countPixels (image, accentColour, 10, { 90, 0, 86, 44 }), 0);

    bar.setValue (0.25f);
    image = widgettest::render (bar);
    EXPECT_GT (widgettest::countPixels (image, accentColour, 10, { 90, 20, 18, 4 }), 50);
    EXPECT_EQ (widgettest::countPixels (image, accentColour, 10, { 0, 0, 86, 44 }), 0);
    EXPECT_EQ (widgettest::countPixels (image, accentColour, 10, { 112, 0, 64, 44 }), 0);
}

TEST (WidgetBipolarBar, TurningNonInteractiveMidDragEndsItsGesture)
{
    // Turning interactivity off during a press ends the gesture at once, and the later release
    // adds no second end.
    RecordedBar r;
    r.bar.mouseDown (mouseAt (r.bar, { 20.0f, 22.0f }));
    r.bar.setInteractive (false);
    EXPECT_EQ (r.ends, 1) << "the release that follows is ignored, so the gesture ends now";
    r.bar.mouseUp (mouseAt (r.bar, { 20.0f, 22.0f }));
    EXPECT_EQ (r.starts, 1);
    EXPECT_EQ (r.ends, 1);
}
