/*
 * Tests the modulation matrix's routing rows, and the slide-out that stacks them, against a real
 * processor's parameter tree. The fixture sets parameters as a host would, without gestures, and
 * reads them back as choice indexes or real values. A ParameterRecorder counts the gestures a
 * row's controls produce. The tests cover which parameter each control writes, how clearing
 * differs from choosing OFF, and updates that arrive from another thread or after a row is gone.
 * They also cover layout at wide and narrow sizes, and hover reports that flash wired knobs
 * through the shared ModulationContext. Row refreshes arrive as posted messages, so most checks
 * follow a run of the message loop.
 */
#include "core/processor/OrvanthAudioProcessor.h"
#include "support/HeadlessDisplay.h"
#include "support/PaletteScope.h"
#include "support/WidgetTestProcessor.h"
#include "ui/style/ChoiceWriter.h"
#include "ui/modulation/MatrixSlideOut.h"
#include "ui/modulation/ModulationContext.h"
#include "ui/modulation/ModulationSourceNames.h"
#include "ui/style/Themes.h"
#include "widgets/Knob.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using orvanth::ui::widgets::MatrixSlideOut;
using orvanth::ui::widgets::RoutingRow;

namespace
{
class MatrixSlideOutTest : public ::testing::Test
{
protected:
    // Returns the parameter with that id from the processor's tree.
    juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor.parameterTree.getParameter (id); }

    /** Sets a choice as host automation does: no gesture. */
    void hostSetsChoice (const juce::String& id, int index)
    {
        auto& p = parameter (id);
        // No begin or end of a gesture is sent, as with host automation. convertTo0to1 maps the
        // choice index to the normalised value.
        p.setValueNotifyingHost (p.convertTo0to1 ((float) index));
    }

    int choiceIndex (const juce::String& id) { return orvanth::ui::widgets::getChoiceIndex (processor.parameterTree, id); }
    // Reads the real, unnormalised value straight from the tree's atomic.
    float realValue (const juce::String& id) { return processor.parameterTree.getRawParameterValue (id)->load(); }

    /** Runs the action of a source menu item. */
    static void pickFromSourceMenu (RoutingRow& row, int source)
    {
        // Builds the row's menu and runs the action of the item whose text is the source's short
        // label, as a pick by the user would.
        auto menu = row.createSourceMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == orvanth::ui::widgets::modSourceShortLabels()[source])
                it.getItem().action();
    }

    PaletteScope palette;
    OrvanthAudioProcessor processor;
    // Built from the processor, which is declared above it and so is built first.
    orvanth::ui::ModulationContext modulation { processor };
};
} // namespace

TEST_F (MatrixSlideOutTest, EachControlWritesItsSlotParameterInItsOwnGesture)
{
    RoutingRow row (processor.parameterTree, 2);
    row.setSize (1252, 88);
    // Moves slot 2 away from every value the cases write, so each case is a real change.
    hostSetsChoice ("mod2Source", 5);
    hostSetsChoice ("mod2Dest", 4);
    widgettest::runMessages (30);

    struct Case
    {
        const char* name;
        const char* parameterId;
        std::function<void()> act;
        int gestures;
    };
    // Combo box ids are index + 1, so selecting id 2 writes destination index 1. The three-move
    // drag must form a single gesture, not one per move.
    const std::vector<Case> cases {
        { "source menu", "mod2Source", [&row] { pickFromSourceMenu (row, 8); }, 1 },
        { "destination dropdown", "mod2Dest", [&row] { row.getDestinationDropdown().getComboBox().setSelectedId (2, juce::sendNotificationSync); }, 1 },
        { "amount drag", "mod2Amount", [&row] { widgettest::dragThrough (row.getAmountBar(), { 100.0f, 22.0f }, { { 200.0f, 22.0f }, { 300.0f, 22.0f }, { 400.0f, 22.0f } }); }, 1 },
        { "amount double-click", "mod2Amount", [&row] { row.getAmountBar().mouseDoubleClick (widgettest::mouseAt (row.getAmountBar(), { 50.0f, 22.0f })); }, 1 },
        { "curve cell", "matrix2Curve", [&row] { row.getCurveControl()->getCell (1).triggerClick(); widgettest::runMessages (30); }, 1 },
    };

    for (const auto& c : cases)
    {
        // A fresh recorder for each case counts only that case's gestures and changes.
        ParameterRecorder recorder (parameter (c.parameterId));
        c.act();
        EXPECT_EQ (recorder.begins(), c.gestures) << c.name;
        EXPECT_EQ (recorder.ends(), c.gestures) << c.name;
        EXPECT_GE (recorder.changes(), 1) << c.name;
    }

    EXPECT_EQ (choiceIndex ("mod2Source"), 8);
    EXPECT_EQ (choiceIndex ("mod2Dest"), 1);
    EXPECT_FLOAT_EQ (realValue ("mod2Amount"), 0.0f) << "the double-click sets 0";
    EXPECT_EQ (choiceIndex ("matrix2Curve"), 1);
}

TEST_F (MatrixSlideOutTest, ClearingASlotKeepsDestinationAndCurve)
{
    RoutingRow row (processor.parameterTree, 3);
    // Slot 3 is set from the host to source 6, destination 14, curve 1 and amount −0.6 before the
    // clear.
    hostSetsChoice ("mod3Source", 6);
    hostSetsChoice ("mod3Dest", 14);
    hostSetsChoice ("matrix3Curve", 1);
    parameter ("mod3Amount").setValueNotifyingHost (parameter ("mod3Amount").convertTo0to1 (-0.6f));
    widgettest::runMessages (30);
    ASSERT_FALSE (row.getSourcePill().isOff);
    ASSERT_TRUE (row.getAmountBar().isVisible());

    ParameterRecorder source (parameter ("mod3Source")), amount (parameter ("mod3Amount")), dest (parameter ("mod3Dest")),
        curve (parameter ("matrix3Curve"));
    row.getClearButton().triggerClick();
    widgettest::runMessages (30);

    EXPECT_EQ (choiceIndex ("mod3Source"), 0);
    EXPECT_FLOAT_EQ (realValue ("mod3Amount"), 0.0f);
    EXPECT_EQ (choiceIndex ("mod3Dest"), 14);
    EXPECT_EQ (choiceIndex ("matrix3Curve"), 1);
    EXPECT_EQ (source.begins(), 1);
    EXPECT_EQ (amount.begins(), 1);
    // The clear writes only the source and the amount, each in one gesture. Destination and curve
    // see no change at all.
    EXPECT_EQ (dest.changes() + curve.changes(), 0);

    EXPECT_TRUE (row.getSourcePill().isOff);
    EXPECT_EQ (row.getSourcePill().label, "OFF");
    EXPECT_FALSE (row.getAmountBar().isVisible());
    // Id 15 is destination index 14 + 1.
    EXPECT_EQ (row.getDestinationDropdown().getSelectedId(), 15) << "the dropdown still shows the old destination";
}

TEST_F (MatrixSlideOutTest, ChoosingOffHidesTheBarButKeepsTheAmount)
{
    RoutingRow row (processor.parameterTree, 1);
    ASSERT_TRUE (row.getAmountBar().isVisible()) << "slot 1 starts routed from velocity";
    const float amount = realValue ("mod1Amount");
    ASSERT_NE (amount, 0.0f);
    // Unlike the clear button, choosing OFF from the menu writes the source alone, so the amount
    // keeps its value.
    pickFromSourceMenu (row, 0);
    widgettest::runMessages (30);
    EXPECT_FALSE (row.getAmountBar().isVisible());
    EXPECT_EQ (row.getSourcePill().label, "OFF");
    EXPECT_FLOAT_EQ (realValue ("mod1Amount"), amount);
}

TEST_F (MatrixSlideOutTest, SourceMenuListsTheShortLabelsWithTheCurrentTicked)
{
    RoutingRow row (processor.parameterTree, 4);
    // No messages run before the menu is built, so the tick reflects the parameter's value at
    // build time.
    hostSetsChoice ("mod4Source", 11);
    auto menu = row.createSourceMenu();

    juce::StringArray texts;
    int ticked = -1, index = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next(); ++index)
    {
        texts.add (it.getItem().text);
        if (it.getItem().isTicked)
            ticked = index;
    }
    EXPECT_EQ (texts, orvanth::ui::widgets::modSourceShortLabels());
    EXPECT_EQ (ticked, 11);
}

TEST_F (MatrixSlideOutTest, HostAutomationFromAnotherThreadUpdatesTheRow)
{
    orvanth::ui::applyThemeRecord (orvanth::ui::builtinThemes[0]);
    RoutingRow row (processor.parameterTree, 3);

    // The thread changes parameters without gestures, and the row hears of it through listener
    // callbacks. After the join, running the loop delivers the refresh the row posted to the
    // message thread.
    std::thread automation ([this]
    {
        hostSetsChoice ("mod3Source", 8);
        parameter ("mod3Amount").setValueNotifyingHost (parameter ("mod3Amount").convertTo0to1 (-0.4f));
    });
    automation.join();
    widgettest::runMessages (50);

    // Source 8 shows its short label and colour, and the amount bar shows the real value within
    // 1e-4.
    EXPECT_EQ (row.getSourcePill().label, "FENV");
    EXPECT_EQ (row.getSourcePill().colour(), orvanth::ui::widgets::sourceColourForIndex (8));
    EXPECT_TRUE (row.getAmountBar().isVisible());
    EXPECT_NEAR (row.getAmountBar().getValue(), -0.4f, 1.0e-4f);
}

TEST_F (MatrixSlideOutTest, ARefreshPostedBeforeTheRowIsDestroyedDoesNothing)
{
    // Refreshes are posted from parameter listeners that may run on the audio thread;
    // one that arrives after its row is gone must not touch it (an address-sanitised
    // build reports the use after free otherwise).
    for (int round = 0; round < 20; ++round)
    {
        auto row = std::make_unique<RoutingRow> (processor.parameterTree, 2);
        // 1 + round % 12 gives sources 1 to 12, so consecutive rounds always differ. The amount is
        // written in normalised form, from 0 up to 0.95.
        hostSetsChoice ("mod2Source", 1 + round % 12);
        parameter ("mod2Amount").setValueNotifyingHost ((float) round / 20.0f);
        // The row is destroyed before the loop runs, so any refresh it posted arrives after it is
        // gone.
        row.reset();
        widgettest::runMessages (5);
    }
    // The test passes by finishing; its check is the absence of a crash or a sanitiser report.
    SUCCEED();
}

TEST_F (MatrixSlideOutTest, RowLayoutAtTheSlideOutsWidthAndWhenNarrow)
{
    RoutingRow row (processor.parameterTree, 1);
    row.setSize (1252, 88);
    // At 1252 wide the controls sit left to right with 8-pixel gaps: pill 72–204, dropdown
    // 212–388, bar 396–1088, curve 1096–1184 and clear 1192–1236, 16 pixels from the right edge.
    EXPECT_EQ (row.getSourcePill().getBounds(), juce::Rectangle<int> (72, 16, 132, 56));
    EXPECT_EQ (row.getDestinationDropdown().getBounds(), juce::Rectangle<int> (212, 16, 176, 56));
    EXPECT_EQ (row.getAmountBar().getBounds(), juce::Rectangle<int> (396, 22, 692, 44));
    // The drawn bar is narrower than its component: 596 of its 692 pixels.
    EXPECT_EQ (row.getAmountBar().getBarWidth(), 596);
    EXPECT_EQ (row.getCurveControl()->getBounds(), juce::Rectangle<int> (1096, 22, 88, 44));
    EXPECT_EQ (row.getClearButton().getBounds(), juce::Rectangle<int> (1192, 22, 44, 44));

    // Narrower than 832 the bar keeps 272 pixels and overlaps its neighbours.
    row.setSize (704, 88);
    // At 704 wide the bar's 272 pixels end at 604, overlapping the curve control, which starts at
    // 548.
    EXPECT_EQ (row.getAmountBar().getBounds(), juce::Rectangle<int> (332, 22, 272, 44));
    EXPECT_EQ (row.getCurveControl()->getBounds(), juce::Rectangle<int> (548, 22, 88, 44));
    EXPECT_EQ (row.getClearButton().getBounds(), juce::Rectangle<int> (644, 22, 44, 44));
}

TEST_F (MatrixSlideOutTest, SlideOutRowsShrinkFromTheLast)
{
    MatrixSlideOut slideOut (modulation);
    slideOut.setSize (1284, 460);
    // 1284 − 16 − 44 = 1224; the title fills the rest of the row from 16.
    EXPECT_EQ (slideOut.getCloseButton().getBounds(), juce::Rectangle<int> (1224, 16, 44, 44));
    EXPECT_EQ (slideOut.getTitleLabel().getBounds(), juce::Rectangle<int> (16, 16, 1208, 44));
    for (int slot = 1; slot <= 4; ++slot)
        EXPECT_EQ (slideOut.getRow (slot).getBounds(), juce::Rectangle<int> (16, 68 + 96 * (slot - 1), 1252, 88)) << slot;

    slideOut.setSize (1284, 300);
    // At 300 the last usable line is 284. Row 3 starts at 260 and keeps 24 pixels; row 4 starts at
    // 356 and keeps none.
    const int heights[] { 88, 88, 24, 0 };
    for (int slot = 1; slot <= 4; ++slot)
        EXPECT_EQ (slideOut.getRow (slot).getHeight(), heights[slot - 1]) << slot;

    int closes = 0;
    slideOut.onClose = [&closes] { ++closes; };
    slideOut.getCloseButton().triggerClick();
    widgettest::runMessages (30);
    EXPECT_EQ (closes, 1);
}

TEST_F (MatrixSlideOutTest, HoverFlashesTheKnobsOfTheDestinationAndCallsTheHook)
{
    tolerateMissingWindowManager();
    juce::Component window;
    window.setSize (1332, 900);
    MatrixSlideOut slideOut (modulation);
    window.addAndMakeVisible (slideOut);
    slideOut.setBounds (24, 308, 1284, 460);
    window.addToDesktop (0);
    window.setVisible (true);
    widgettest::runMessages (50);
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);

    juce::Array<int> hooked;
    // The hook records every destination number it is called with.
    modulation.onDestinationFlash = [&hooked] (int d) { hooked.add (d); };

    struct Case
    {
        int destination;
        bool cutoffFlashes, driveFlashes;
        bool hookCalled;
    };
    float x = 250.0f;
    for (const auto& c : { Case { 0, false, false, false }, Case { 3, false, false, true }, Case { 1, true, false, true },
                           Case { 2, false, true, true } })
    {
        // New knobs each round, so a flash left over from an earlier case cannot pass a later
        // check.
        kivrel::widgets::Knob cutoff { 1, false, false }, drive { 1, false, false };
        window.addAndMakeVisible (cutoff);
        window.addAndMakeVisible (drive);
        // filterCutoff is wired to destination 1 and drive to 2, so choosing 1 or 2 for slot 2
        // flashes only that knob. Choosing 3 flashes neither knob but still calls the hook, and 0
        // does neither.
        modulation.wireKnob (cutoff, "filterCutoff", 1);
        modulation.wireKnob (drive, "drive", 2);

        hooked.clear();
        hostSetsChoice ("mod2Dest", c.destination);

        // Over the destination dropdown of row 2: the relay hears moves over every child.
        x += 7.0f;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { x, 500.0f }, {}, 0.0f, 0.0f,
                                juce::Time::currentTimeMillis());
        EXPECT_EQ (cutoff.isFlashing(), c.cutoffFlashes) << c.destination;
        EXPECT_EQ (drive.isFlashing(), c.driveFlashes) << c.destination;
        EXPECT_EQ (hooked.contains (c.destination), c.hookCalled) << c.destination;

        // The knobs are removed before they go out of scope at the end of each round.
        window.removeChildComponent (&cutoff);
        window.removeChildComponent (&drive);
    }

    // The window leaves the desktop before it is destroyed.
    window.removeFromDesktop();
}

TEST_F (MatrixSlideOutTest, ARowDestroyedUnderTheMouseReportsNothingMore)
{
    // The row takes its hover relay off its mouse listeners before the relay goes; the
    // fake mouse moves posted while it is taken down then reach nothing of it (an
    // address-sanitised build reports any use of the relay after it is freed).
    tolerateMissingWindowManager();
    juce::Component window;
    window.setSize (800, 200);
    int reports = 0;
    auto row = std::make_unique<RoutingRow> (processor.parameterTree, 1);
    // Counts each report of a hover over the row's routed destination.
    row->onHoverDestination = [&reports] (int) { ++reports; };
    row->setBounds (0, 0, 704, 88);
    window.addAndMakeVisible (*row);
    window.addToDesktop (0);
    window.setVisible (true);
    widgettest::runMessages (50);
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);

    auto moveTo = [peer] (float x)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { x, 40.0f }, {}, 0.0f, 0.0f,
                                juce::Time::currentTimeMillis());
    };
    // Two moves, so the second is a move within the row even if the first only enters it.
    moveTo (250.0f);
    moveTo (255.0f);
    EXPECT_GE (reports, 1) << "slot 1 starts routed to amp";

    const int before = reports;
    row.reset();
    // Messages left by the teardown run before and after the next move, which must add no report.
    widgettest::runMessages (50);
    moveTo (260.0f);
    widgettest::runMessages (20);
    EXPECT_EQ (reports, before);

    window.removeFromDesktop();
}
