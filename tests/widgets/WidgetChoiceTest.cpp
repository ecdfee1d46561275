/*
 * Exercises three widgets bound to parameters of WidgetTestProcessor. ChoiceDropdown fills a combo
 * box from a choice parameter, writes selections back as one gesture each, follows host changes
 * once messages run, and computes an ideal width. HeaderChoice is a compact dropdown flagged under
 * two property names. RouteSwitch maps a horizontal position, wheel and arrow keys onto a
 * continuous or two-position parameter, wrapping each edit in its own begin/end gesture and naming
 * its two Ends in text and tooltip. ParameterRecorder counts those gestures and changes.
 */
#include "support/WidgetTestProcessor.h"
#include "widgets/ChoiceDropdown.h"
#include "widgets/HeaderChoice.h"
#include "widgets/RouteSwitch.h"
#include "widgets/WidgetTheme.h"

#include <gtest/gtest.h>

#include <thread>

using namespace kivrel::widgets;
using widgettest::mouseAt;

TEST (WidgetChoice, BoundDropdownListsUpperCasedChoicesAndFollowsTheParameter)
{
    WidgetTestProcessor proc;
    ParameterRecorder recorder (proc.parameter ("driveMode"));
    ChoiceDropdown dropdown (proc.tree, "driveMode", "Drive mode");
    auto& combo = dropdown.getComboBox();

    ASSERT_EQ (combo.getNumItems(), 3);
    const char* texts[] = { "SOFT", "DIODE", "FOLD" };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (combo.getItemText (i), texts[i]);
        // Item IDs are the choice index plus one, so index 0 is ID 1, since a combo box reserves
        // ID 0 for no selection.
        EXPECT_EQ (combo.getItemId (i), i + 1);
    }

    EXPECT_EQ (dropdown.getSelectedId(), 1);
    EXPECT_EQ (combo.getHelpText(), "Choose drive mode.");
    EXPECT_EQ (combo.getTitle(), "Drive mode");
    EXPECT_EQ (combo.getTooltip(), "Drive mode");
    EXPECT_EQ (combo.getJustificationType().getFlags(), 33);
    EXPECT_FALSE (dropdown.isCompact());

    // ID 3 is the third choice, index 2, written as a single begin/end gesture.
    dropdown.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (proc.choice ("driveMode").getIndex(), 2);
    EXPECT_EQ (recorder.begins(), 1);
    EXPECT_EQ (recorder.ends(), 1);

    // The value is set from another thread, as a host would, so the dropdown only shows ID 2 after
    // the message loop has run.
    std::thread host ([&proc] { proc.setReal ("driveMode", 1.0f); });
    host.join();
    widgettest::runMessages();
    EXPECT_EQ (dropdown.getSelectedId(), 2);

    dropdown.setSize (120, 30);
    EXPECT_EQ (combo.getBounds(), juce::Rectangle<int> (0, 0, 120, 30));
}

TEST (WidgetChoice, WheelNeverChangesTheSelection)
{
    WidgetTestProcessor proc;
    ChoiceDropdown dropdown (proc.tree, "filterModel", "Filter model");
    EXPECT_EQ (dropdown.getComboBox().getHelpText(), "Choose filter model.");
    juce::MouseWheelDetails wheel {};

    for (auto delta : { 1.0f, -1.0f })
    {
        wheel.deltaY = delta;
        // Both wheel directions go straight to the combo box and leave the selection and the
        // parameter at their first choice.
        dropdown.getComboBox().mouseWheelMove (mouseAt (dropdown.getComboBox(), { 5.0f, 5.0f }, {}), wheel);
        EXPECT_EQ (dropdown.getSelectedId(), 1);
    }

    EXPECT_EQ (proc.choice ("filterModel").getIndex(), 0);
}

TEST (WidgetChoice, IdealWidthsOfNormalAndCompactDropdowns)
{
    // Compact gives jmax(56, 28 + ceil(widest)) and normal gives jmax(88, 42 + ceil(widest)): 28.2
    // rounds up to 29, giving 57, and 10 gives 52, which the minimum lifts to 88.
    const struct { bool compact; float widest; int width; } cases[] = {
        { true, 20.0f, 56 }, { true, 28.0f, 56 }, { true, 28.2f, 57 }, { false, 60.0f, 102 }, { false, 10.0f, 88 }, { false, 46.5f, 89 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ChoiceDropdown::idealWidthFor (c.compact, c.widest), c.width) << c.compact << " " << c.widest;

    ChoiceDropdown dropdown ("Sub wave");
    EXPECT_EQ (dropdown.getComboBox().getNumItems(), 0);
    dropdown.addItem ("A long sub wave name", 1);
    dropdown.addItem ("Short", 2);
    // The normal width is measured in the value font, and the compact width below in the caption
    // font, so switching to compact changes both the formula and the text width it uses.
    const auto widestValue = std::ceil (measureTextWidth (fontForRole (valueFont), "A long sub wave name"));
    EXPECT_EQ (dropdown.getIdealWidth(), juce::jmax (88, 42 + (int) widestValue));
    dropdown.setCompact (true);
    const auto widestCaption = std::ceil (measureTextWidth (fontForRole (captionFont), "A long sub wave name"));
    EXPECT_EQ (dropdown.getIdealWidth(), juce::jmax (56, 28 + (int) widestCaption));
}

TEST (WidgetChoice, HeaderChoiceIsCompactUnderBothPropertyNames)
{
    WidgetTestProcessor proc;
    HeaderChoice choice (proc.tree, "filterModel", "Filter model");
    const auto& properties = choice.getComboBox().getProperties();
    EXPECT_TRUE ((bool) properties["kivrel.compactChoice"]);
    EXPECT_TRUE ((bool) properties["orvanth.compactChoice"]);
    // Index 3 shows that filterModel has at least four choices, listed upper-cased like
    // ChoiceDropdown items.
    EXPECT_EQ (choice.getComboBox().getItemText (3), "PHASE");

    choice.setCompact (false);
    EXPECT_FALSE ((bool) properties["kivrel.compactChoice"]);
    EXPECT_FALSE ((bool) properties["orvanth.compactChoice"]);

    ChoiceDropdown notAChoice (proc.tree, "level", "Level");
    // A parameter that is not a choice produces an empty list instead of an error.
    EXPECT_EQ (notAChoice.getComboBox().getNumItems(), 0);
}

namespace
{
// Each End pairs the short display text with the longer tooltip shown when the switch sits at that
// end.
RouteSwitch::End pre { "pre", "Before the drive" };
RouteSwitch::End post { "post", "After the drive" };
} // namespace

TEST (WidgetRouteSwitch, ContinuousTextNamesTheEndsAndShowsPercentInBetween)
{
    WidgetTestProcessor proc;
    RouteSwitch routeSwitch (proc.tree, "noiseRouting", RouteSwitch::continuous, pre, post);
    // The switch sizes itself on construction; the 96 px width is what the drag and two-position
    // tests compute positions from.
    EXPECT_EQ (routeSwitch.getWidth(), 96);
    EXPECT_EQ (routeSwitch.getHeight(), 44);

    const struct { float value; const char* text; } cases[] = {
        { 0.0f, "pre" }, { 0.004f, "pre" }, { 0.005f, "pre" }, { 0.37f, "37%" }, { 0.5f, "50%" }, { 0.996f, "post" }, { 1.0f, "post" },
    };

    for (const auto& c : cases)
    {
        proc.setReal ("noiseRouting", c.value);
        EXPECT_EQ (routeSwitch.getDisplayText(), c.text) << c.value;
    }
}

TEST (WidgetRouteSwitch, ContinuousPressDragIsOneGesture)
{
    WidgetTestProcessor proc;
    ParameterRecorder recorder (proc.parameter ("noiseRouting"));
    RouteSwitch routeSwitch (proc.tree, "noiseRouting", RouteSwitch::continuous, pre, post);

    // x maps to x / 95 across the 96 px width, so the press at 10 and the moves to 47.5 and 95
    // give about 0.105, 0.5 and 1.0: three changes inside one gesture.
    widgettest::dragThrough (routeSwitch, { 10.0f, 20.0f }, { { 47.5f, 20.0f }, { 95.0f, 20.0f } });
    EXPECT_FLOAT_EQ (proc.getReal ("noiseRouting"), 1.0f) << "the right edge of 96 px is (95 - 0) / 95";
    EXPECT_EQ (recorder.begins(), 1);
    EXPECT_EQ (recorder.ends(), 1);
    EXPECT_EQ (recorder.changes(), 3);

    // A bare press already sets the value under the pointer and opens a second gesture, which
    // mouseUp closes.
    routeSwitch.mouseDown (mouseAt (routeSwitch, { 47.5f, 20.0f }));
    EXPECT_FLOAT_EQ (proc.getReal ("noiseRouting"), 0.5f);
    routeSwitch.mouseUp (mouseAt (routeSwitch, { 47.5f, 20.0f }));
    EXPECT_EQ (recorder.ends(), 2);
}

TEST (WidgetRouteSwitch, WheelAndKeysAreCompleteGestures)
{
    WidgetTestProcessor proc;
    ParameterRecorder recorder (proc.parameter ("noiseRouting"));
    RouteSwitch routeSwitch (proc.tree, "noiseRouting", RouteSwitch::continuous, pre, post);

    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.0f;
    // A wheel step adds 0.04 even at deltaY 0, and a negative delta subtracts it, clamping at 0;
    // each step is a gesture of its own.
    routeSwitch.mouseWheelMove (mouseAt (routeSwitch, { 5.0f, 5.0f }), wheel);
    EXPECT_NEAR (proc.getReal ("noiseRouting"), 0.04f, 1.0e-6f);
    wheel.deltaY = -1.0f;
    wheel.isReversed = true; // not consulted
    routeSwitch.mouseWheelMove (mouseAt (routeSwitch, { 5.0f, 5.0f }), wheel);
    EXPECT_NEAR (proc.getReal ("noiseRouting"), 0.0f, 1.0e-6f);

    EXPECT_TRUE (routeSwitch.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_TRUE (routeSwitch.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    // Up and Right each add 0.05 and Left and Down each subtract it, giving 0.1 and then 0.0; the
    // two wheel steps and four keys make six gestures.
    EXPECT_NEAR (proc.getReal ("noiseRouting"), 0.1f, 1.0e-6f);
    EXPECT_TRUE (routeSwitch.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_TRUE (routeSwitch.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_NEAR (proc.getReal ("noiseRouting"), 0.0f, 1.0e-6f);
    EXPECT_EQ (recorder.begins(), 6);
    EXPECT_EQ (recorder.ends(), 6);

    // Home, End and letters are not handled, so they return false and leave the gesture count at
    // six.
    EXPECT_FALSE (routeSwitch.keyPressed (juce::KeyPress (juce::KeyPress::homeKey)));
    EXPECT_FALSE (routeSwitch.keyPressed (juce::KeyPress (juce::KeyPress::endKey)));
    EXPECT_FALSE (routeSwitch.keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (recorder.begins(), 6);
}

TEST (WidgetRouteSwitch, WheelAndKeysChangeNothingWhileAPressDragIsHeld)
{
    WidgetTestProcessor proc;
    ParameterRecorder recorder (proc.parameter ("noiseRouting"));
    RouteSwitch routeSwitch (proc.tree, "noiseRouting", RouteSwitch::continuous, pre, post);
    const juce::ModifierKeys held (juce::ModifierKeys::leftButtonModifier);
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 1.0f;

    routeSwitch.mouseDown (mouseAt (routeSwitch, { 38.0f, 20.0f }));
    // The press at 38 gives 0.4 and the drag to 57 gives 0.6, which the wheel and arrows must not
    // disturb while the button is held.
    routeSwitch.mouseDrag (mouseAt (routeSwitch, { 57.0f, 20.0f }, held, 1, { 38.0f, 20.0f }));
    routeSwitch.mouseWheelMove (mouseAt (routeSwitch, { 57.0f, 20.0f }, held), wheel);
    EXPECT_TRUE (routeSwitch.keyPressed (juce::KeyPress (juce::KeyPress::upKey))) << "arrows are still taken";
    EXPECT_TRUE (routeSwitch.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_FLOAT_EQ (proc.getReal ("noiseRouting"), 0.6f) << "the drag's value holds";
    routeSwitch.mouseUp (mouseAt (routeSwitch, { 57.0f, 20.0f }, held, 1, { 38.0f, 20.0f }));
    EXPECT_EQ (recorder.begins(), 1);
    EXPECT_EQ (recorder.ends(), 1);
    // A depth of 1 shows the wheel and keys did not open gestures nested inside the drag's.
    EXPECT_EQ (recorder.deepestGesture(), 1);

    // Released, both edit again, each in a gesture of its own.
    routeSwitch.mouseWheelMove (mouseAt (routeSwitch, { 57.0f, 20.0f }, {}), wheel);
    EXPECT_TRUE (routeSwitch.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    // After release, the wheel adds 0.04 to 0.6 and Up adds 0.05, giving 0.69 in two more
    // gestures.
    EXPECT_NEAR (proc.getReal ("noiseRouting"), 0.69f, 1.0e-6f);
    EXPECT_EQ (recorder.begins(), 3);
    EXPECT_EQ (recorder.ends(), 3);
    EXPECT_EQ (recorder.deepestGesture(), 1);
}

TEST (WidgetRouteSwitch, TwoPositionSwitchWritesItsChoiceAndSkipsNoOps)
{
    WidgetTestProcessor proc;
    ParameterRecorder recorder (proc.parameter ("driveMode"));
    RouteSwitch routeSwitch (proc.tree, "driveMode", RouteSwitch::twoPosition, pre, post);

    // On the 96 px switch, x 47 lands in position 0 and x 48 in position 1; clicking the position
    // already set writes nothing.
    routeSwitch.mouseDown (mouseAt (routeSwitch, { 47.0f, 20.0f }));
    routeSwitch.mouseUp (mouseAt (routeSwitch, { 47.0f, 20.0f }));
    EXPECT_EQ (recorder.begins(), 0) << "position 0 is already set";

    routeSwitch.mouseDown (mouseAt (routeSwitch, { 48.0f, 20.0f }));
    routeSwitch.mouseUp (mouseAt (routeSwitch, { 48.0f, 20.0f }));
    // Position 1 on a three-choice parameter writes the normalised middle value, 0.5.
    EXPECT_FLOAT_EQ (proc.parameter ("driveMode").getValue(), 0.5f) << "the middle of three choices";
    EXPECT_EQ (routeSwitch.getPosition(), 1);
    EXPECT_EQ (routeSwitch.getDisplayText(), "post");
    EXPECT_EQ (routeSwitch.getTooltip(), "After the drive");
    EXPECT_EQ (recorder.begins(), 1);
    EXPECT_EQ (recorder.ends(), 1);

    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.0f;
    // At position 1 a zero-delta wheel changes nothing, while deltaY -0.2 moves down to 0; the
    // press, the wheel and Right make three gestures.
    routeSwitch.mouseWheelMove (mouseAt (routeSwitch, { 5.0f, 5.0f }), wheel);
    EXPECT_EQ (routeSwitch.getPosition(), 1);
    wheel.deltaY = -0.2f;
    routeSwitch.mouseWheelMove (mouseAt (routeSwitch, { 5.0f, 5.0f }), wheel);
    EXPECT_EQ (routeSwitch.getPosition(), 0);
    EXPECT_TRUE (routeSwitch.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ (routeSwitch.getPosition(), 1);
    EXPECT_EQ (recorder.begins(), 3);

    // Any choice past the first counts as position 1, so the third choice does not move the
    // switch.
    proc.setReal ("driveMode", 2.0f); // the third choice still shows as position 1
    EXPECT_EQ (routeSwitch.getPosition(), 1);

    RouteSwitch boolSwitch (proc.tree, "enabled", RouteSwitch::twoPosition, pre, post);
    // The boolean parameter starts at position 1, and position 0 writes a value below 0.5.
    EXPECT_EQ (boolSwitch.getPosition(), 1);
    boolSwitch.setPosition (0);
    EXPECT_FALSE (proc.parameter ("enabled").getValue() >= 0.5f);
}

TEST (WidgetRouteSwitch, TooltipFollowsHostAutomationAfterThePostedRefresh)
{
    WidgetTestProcessor proc;
    RouteSwitch routeSwitch (proc.tree, "noiseRouting", RouteSwitch::continuous, pre, post);
    EXPECT_EQ (routeSwitch.getTooltip(), "Before the drive");

    std::thread host ([&proc] { proc.setReal ("noiseRouting", 0.7f); });
    host.join();
    // The tooltip is refreshed through a posted message, so it keeps the old End until the loop
    // runs.
    EXPECT_EQ (routeSwitch.getTooltip(), "Before the drive");
    widgettest::runMessages();
    EXPECT_EQ (routeSwitch.getTooltip(), "After the drive");

    auto doomed = std::make_unique<RouteSwitch> (proc.tree, "noiseRouting", RouteSwitch::continuous, pre, post);
    proc.setReal ("noiseRouting", 0.1f);
    // Destroying a switch with a refresh still posted must leave the survivor to update normally
    // when messages run.
    doomed.reset();
    widgettest::runMessages();
    EXPECT_EQ (routeSwitch.getTooltip(), "Before the drive");
}

TEST (WidgetRouteSwitch, MissingParameterLeavesTheSwitchInert)
{
    WidgetTestProcessor proc;
    RouteSwitch routeSwitch (proc.tree, "noSuchParameter", RouteSwitch::continuous, pre, post);
    // With no parameter found, dragging, reading and painting all still run, while the position
    // and value stay at zero.
    widgettest::dragThrough (routeSwitch, { 10.0f, 20.0f }, { { 90.0f, 20.0f } });
    EXPECT_EQ (routeSwitch.getPosition(), 0);
    EXPECT_FLOAT_EQ (routeSwitch.getNormalisedValue(), 0.0f);
    // Arrows are still reported as handled even though there is nothing to write.
    EXPECT_TRUE (routeSwitch.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (routeSwitch.getDisplayText(), "pre");
    widgettest::render (routeSwitch);
}

TEST (WidgetRouteSwitch, DragCutShortByDestructionEndsItsGesture)
{
    WidgetTestProcessor proc;
    ParameterRecorder recorder (proc.parameter ("noiseRouting"));
    {
        RouteSwitch routeSwitch (proc.tree, "noiseRouting", RouteSwitch::continuous, pre, post);
        routeSwitch.mouseDown (mouseAt (routeSwitch, { 30.0f, 20.0f }));
        EXPECT_EQ (recorder.begins(), 1);
    }
    EXPECT_EQ (recorder.ends(), 1);
}
