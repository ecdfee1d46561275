/*
 * Tests the Knob slider: its size variants and how drags, double-clicks, resets and pastes reach a
 * parameter. It also covers the context menu and its result ids, modulation drops, depth drags on
 * the ring, centre snapping, the flash and MIDI-learn timer, and painting. BoundKnob binds a fresh
 * knob to one parameter of a WidgetTestProcessor through a SliderAttachment, and a
 * ParameterRecorder counts gesture begins, ends and changes. Mouse events come from mouseAt and
 * are fed to the knob directly.
 */
#include "support/WidgetTestProcessor.h"
#include "widgets/Knob.h"
#include "widgets/WidgetTheme.h"

#include <gtest/gtest.h>

#include <thread>

using namespace kivrel::widgets;
using widgettest::mouseAt;

namespace
{
const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);

/** A knob bound to one parameter of the test tree, as a card binds it. */
struct BoundKnob
{
    // proc is declared first, so its tree exists before the attachment reads it; initialisers run
    // in declaration order, so the knob exists before the attachment binds to it.
    explicit BoundKnob (const juce::String& id, bool bipolar = false, bool modulated = false)
        : knob (std::make_unique<Knob> (1, bipolar, modulated)),
          attachment (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (proc.tree, id, *knob)),
          recorder (proc.parameter (id)),
          parameterID (id)
    {
    }

    // The attachment goes before the knob so it never refers to a destroyed slider; the other
    // members then go in reverse order, proc last.
    ~BoundKnob()
    {
        attachment.reset();
        knob.reset();
    }

    float real() { return proc.getReal (parameterID); }
    // The angle is in radians clockwise from the top, since screen y grows downward: 0 gives the
    // ring point straight above the dial centre.
    juce::Point<float> ringPoint (float angle) const
    {
        const auto c = knob->getDialCentre();
        const auto r = knob->getRingRadius();
        return { c.x + r * std::sin (angle), c.y - r * std::cos (angle) };
    }

    WidgetTestProcessor proc;
    std::unique_ptr<Knob> knob;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    ParameterRecorder recorder;
    juce::String parameterID;
};

struct MenuEntry
{
    int id;
    juce::String text;
    bool separator, header, hasSubMenu;
};

// Collects top-level items only; a submenu shows up as hasSubMenu and must be walked on its own.
std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        entries.push_back ({ item.itemID, item.text, item.isSeparator, item.isSectionHeader, item.subMenu != nullptr });
    }

    return entries;
}
} // namespace

// Variants 0 to 3 have their own sizes; 7 and -1 fall back to the size of variant 1.
TEST (WidgetKnob, SizeVariantsSetTheComponentSize)
{
    const struct { int variant, width, height; } cases[] = {
        { 0, 52, 96 }, { 1, 56, 100 }, { 2, 64, 108 }, { 3, 96, 132 }, { 7, 56, 100 }, { -1, 56, 100 },
    };

    for (const auto& c : cases)
    {
        Knob knob (c.variant, false, false);
        EXPECT_EQ (knob.getWidth(), c.width) << "variant " << c.variant;
        EXPECT_EQ (knob.getHeight(), c.height) << "variant " << c.variant;
    }
}

// The upward drag opens exactly one gesture and lifts the value above its 0.25 default.
// Double-click, alt-click, the reset item and a paste each set the value outright: they report
// changes but no begin or end.
TEST (WidgetKnob, ValueDragIsOneGestureAndResetsAreNone)
{
    BoundKnob b ("level");
    auto& knob = *b.knob;

    widgettest::dragThrough (knob, { 28.0f, 28.0f }, { { 28.0f, 20.0f }, { 28.0f, 10.0f }, { 30.0f, 0.0f } });
    EXPECT_EQ (b.recorder.begins(), 1);
    EXPECT_EQ (b.recorder.ends(), 1);
    EXPECT_GT (b.real(), 0.25f);

    b.recorder.reset();
    knob.mouseDoubleClick (mouseAt (knob, { 28.0f, 28.0f }, leftButton, 2));
    EXPECT_FLOAT_EQ (b.real(), 0.25f);

    b.proc.setReal ("level", 0.8f);
    knob.mouseDown (mouseAt (knob, { 28.0f, 28.0f }, leftButton.withFlags (juce::ModifierKeys::altModifier)));
    knob.mouseUp (mouseAt (knob, { 28.0f, 28.0f }, leftButton.withFlags (juce::ModifierKeys::altModifier)));
    EXPECT_FLOAT_EQ (b.real(), 0.25f);

    b.proc.setReal ("level", 0.8f);
    knob.handleMenuResult (Knob::resetItem);
    EXPECT_FLOAT_EQ (b.real(), 0.25f);

    knob.pasteValue ("0.6");
    EXPECT_NEAR (b.real(), 0.6f, 1.0e-6f);

    EXPECT_EQ (b.recorder.begins(), 0);
    EXPECT_EQ (b.recorder.ends(), 0);
    EXPECT_GT (b.recorder.changes(), 0);
}

// showContextMenu is overridden to count calls instead of opening a popup. A right press, drag and
// release opens the menu once and leaves value and recorder untouched. The attachment sits in an
// inner scope so it goes before the knob.
TEST (WidgetKnob, RightClickOpensTheMenuAndNeverChangesTheValue)
{
    struct MenuCountingKnob : Knob
    {
        MenuCountingKnob() : Knob (1, false, false) {}
        void showContextMenu() override { ++menusShown; }
        int menusShown = 0;
    };

    WidgetTestProcessor proc;
    MenuCountingKnob knob;
    ParameterRecorder recorder (proc.parameter ("level"));
    {
        juce::AudioProcessorValueTreeState::SliderAttachment attachment (proc.tree, "level", knob);
        const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
        knob.mouseDown (mouseAt (knob, { 28.0f, 28.0f }, right));
        knob.mouseDrag (mouseAt (knob, { 28.0f, 0.0f }, right, 1, { 28.0f, 28.0f }));
        knob.mouseUp (mouseAt (knob, { 28.0f, 0.0f }, right, 1, { 28.0f, 28.0f }));
        EXPECT_EQ (knob.menusShown, 1);
        EXPECT_FLOAT_EQ (proc.getReal ("level"), 0.25f);
        EXPECT_EQ (recorder.begins(), 0);
        EXPECT_EQ (recorder.changes(), 0);

        // Not even after an ordinary drag, whose press state the slider keeps.
        widgettest::dragThrough (knob, { 28.0f, 28.0f }, { { 28.0f, 20.0f } });
        const auto afterDrag = proc.getReal ("level");
        recorder.reset();
        knob.mouseDown (mouseAt (knob, { 28.0f, 28.0f }, right));
        knob.mouseDrag (mouseAt (knob, { 28.0f, 0.0f }, right, 1, { 28.0f, 28.0f }));
        knob.mouseUp (mouseAt (knob, { 28.0f, 0.0f }, right, 1, { 28.0f, 28.0f }));
        EXPECT_FLOAT_EQ (proc.getReal ("level"), afterDrag);
        EXPECT_EQ (recorder.changes(), 0);
        EXPECT_EQ (recorder.begins(), 0);
    }
}

// Parsing skips leading spaces, takes the leading number, ignores trailing text and clamps to the
// range. No number, or a non-finite one, reads as 0 before clamping: "abc" in 20..200 gives 20,
// "NaN" in 0.5..1 gives 0.5, and "1e999" overflows a double to infinity and gives 0.
TEST (WidgetKnob, PastedTextWithoutAFiniteNumberReadsAsZeroWithinTheRange)
{
    const struct { const char* text; double min, max, expected; } cases[] = {
        { "0.7", 0.0, 1.0, 0.7 },   { "5", 0.0, 1.0, 1.0 },     { "-3", -1.0, 1.0, -1.0 },
        { "abc", -1.0, 1.0, 0.0 },  { "abc", 20.0, 200.0, 20.0 }, { "nan", -1.0, 1.0, 0.0 },
        { "NaN", 0.5, 1.0, 0.5 },   { "inf", -1.0, 1.0, 0.0 },  { "-inf", 0.5, 1.0, 0.5 },
        { "1e999", -1.0, 1.0, 0.0 }, { "1e99999999999", -1.0, 1.0, 0.0 }, { "-1e-99999999999", -1.0, 1.0, 0.0 },
        { "+0.5", 0.0, 1.0, 0.5 },  { "  .25 dB", 0.0, 1.0, 0.25 }, { "", 0.5, 1.0, 0.5 },
    };

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (Knob::valueFromPastedText (c.text, c.min, c.max), c.expected) << c.text;

    // On a bound knob: it settles on a finite value and the call returns.
    BoundKnob b ("cutoff");
    for (auto text : { "nan", "inf", "-inf" })
    {
        b.knob->pasteValue (text);
        EXPECT_TRUE (std::isfinite (b.knob->getValue())) << text;
        // Each non-finite paste lands on 20 for this parameter.
        EXPECT_FLOAT_EQ (b.real(), 20.0f) << text;
    }
    EXPECT_EQ (b.recorder.begins(), 0);
}

// The value travels through the system clipboard, so a copy from one processor's knob lands on a
// knob bound to another, with no gesture.
TEST (WidgetKnob, CopyAndPasteGoThroughTheClipboard)
{
    BoundKnob from ("level"), to ("pan");
    from.proc.setReal ("level", 0.75f);
    from.knob->handleMenuResult (Knob::copyItem);
    to.knob->handleMenuResult (Knob::pasteItem);
    EXPECT_NEAR (to.real(), 0.75f, 1.0e-6f);
    EXPECT_EQ (to.recorder.begins(), 0);
}

// With no callbacks only reset (3), copy (4) and paste (5) appear. With all set, the order is:
// modulation header, source submenu, Remove modulation (8), separator, MIDI learn (2), the three
// value items, separator, Reveal in matrix (7), separator, then the owner's items.
TEST (WidgetKnob, ContextMenuListsItsItemsWithTheirIds)
{
    Knob knob (1, false, false);
    auto plain = entriesOf (knob.createContextMenu());
    ASSERT_EQ (plain.size(), 3u);
    EXPECT_EQ (plain[0].id, 3);
    EXPECT_EQ (plain[0].text, "Reset to default");
    EXPECT_EQ (plain[1].id, 4);
    EXPECT_EQ (plain[1].text, "Copy value");
    EXPECT_EQ (plain[2].id, 5);
    EXPECT_EQ (plain[2].text, "Paste value");

    juce::String description = "LFO 1 -> CUTOFF";
    knob.setModulationSources ({ "Velocity", "Key", "Mod wheel" }, [] (int) {});
    knob.setModulationMenuCallbacks ([&description] { return description; }, [] {});
    knob.setMidiLearnCallback ([] {});
    knob.setRevealInMatrixCallback ([] {});
    knob.setExtraMenuItems ([] (juce::PopupMenu& m) { m.addItem (900, "Owner item"); });

    auto full = entriesOf (knob.createContextMenu());
    ASSERT_EQ (full.size(), 12u);
    EXPECT_TRUE (full[0].header);
    EXPECT_EQ (full[0].text, description);
    EXPECT_TRUE (full[1].hasSubMenu);
    EXPECT_EQ (full[1].text, "Modulate from");
    EXPECT_EQ (full[2].id, 8);
    EXPECT_EQ (full[2].text, "Remove modulation");
    EXPECT_TRUE (full[3].separator);
    EXPECT_EQ (full[4].id, 2);
    EXPECT_EQ (full[4].text, "MIDI learn");
    EXPECT_EQ (full[5].id, 3);
    EXPECT_TRUE (full[8].separator);
    EXPECT_EQ (full[9].id, 7);
    EXPECT_EQ (full[9].text, "Reveal in matrix");
    EXPECT_TRUE (full[10].separator);
    EXPECT_EQ (full[11].id, 900);

    // Stepping twice reaches the submenu entry; its items are numbered 100 plus the one-based
    // source index.
    const auto menu = knob.createContextMenu();
    juce::PopupMenu::MenuItemIterator it (menu);
    it.next();
    it.next();
    std::vector<int> subIds;
    for (juce::PopupMenu::MenuItemIterator sub (*it.getItem().subMenu); sub.next();)
        subIds.push_back (sub.getItem().itemID);
    EXPECT_EQ (subIds, (std::vector<int> { 101, 102, 103 }));

    // No current modulation: the submenu sits straight above MIDI learn.
    description.clear();
    knob.setMidiLearnActive (true);
    auto bare = entriesOf (knob.createContextMenu());
    ASSERT_GE (bare.size(), 2u);
    EXPECT_TRUE (bare[0].hasSubMenu);
    EXPECT_EQ (bare[1].id, 2);
    // With learn active, id 2 is labelled to cancel; an empty description drops both the header
    // and the remove item.
    EXPECT_EQ (bare[1].text, "Cancel MIDI learn");
    for (const auto& e : bare)
        EXPECT_NE (e.id, 8);
}

// A result of 100 + n passes source n to the pick callback and marks the knob modulated; 103 is
// past the two names and is ignored. The remove item calls its callback and clears the flag. 0, a
// dismissed menu, and 900, an owner item, reach neither the learn nor the reveal callback.
TEST (WidgetKnob, MenuResultsReachTheOwnerAndTrackModulation)
{
    Knob knob (1, false, false);
    int picked = 0, removed = 0, learned = 0, revealed = 0;
    knob.setModulationSources ({ "Velocity", "Key" }, [&] (int s) { picked = s; });
    knob.setModulationMenuCallbacks ([] { return juce::String ("x"); }, [&] { ++removed; });
    knob.setMidiLearnCallback ([&] { ++learned; });
    knob.setRevealInMatrixCallback ([&] { ++revealed; });

    knob.handleMenuResult (102);
    EXPECT_EQ (picked, 2);
    EXPECT_TRUE (knob.isModulated());

    knob.handleMenuResult (103); // past the names: ignored
    EXPECT_EQ (picked, 2);

    knob.handleMenuResult (Knob::removeModulationItem);
    EXPECT_EQ (removed, 1);
    EXPECT_FALSE (knob.isModulated());

    knob.handleMenuResult (Knob::midiLearnItem);
    knob.handleMenuResult (Knob::revealItem);
    knob.handleMenuResult (0);
    knob.handleMenuResult (900);
    EXPECT_EQ (learned, 1);
    EXPECT_EQ (revealed, 1);
}

// sourceFromDescription accepts integers 1 to 7, int64 ones within the int range included, and
// seven exact, case-sensitive names. Doubles, numeric strings and void give 0. Interest follows
// exactly these descriptions, and only once drops are switched on.
TEST (WidgetKnob, TakesDropsOfSourcesOneToSevenOnly)
{
    Knob knob (1, false, false);
    std::vector<int> dropped;
    knob.setModulationDropCallback ([&] (int s) { dropped.push_back (s); return s != 4; });

    const auto details = [&knob] (const juce::var& v) { return juce::DragAndDropTarget::SourceDetails (v, &knob, {}); };
    EXPECT_FALSE (knob.isInterestedInDragSource (details (1))) << "drops are off until the owner turns them on";
    knob.setAcceptsModulationDrops (true);

    const struct { juce::var description; int source; bool accepted; } cases[] = {
        { 1, 1, true }, { 7, 7, true }, { juce::int64 (3), 3, true }, { 0, 0, false }, { 8, 8, false },
        { -1, -1, false }, { "velocity", 1, true }, { "key", 2, true }, { "modwheel", 3, true },
        { "aftertouch", 4, true }, { "lfo1", 5, true }, { "dcw1Env", 6, true }, { "dcw2Env", 7, true },
        { "Velocity", 0, false }, { "LFO1", 0, false }, { "filterEnv", 0, false }, { "3", 0, false },
        { 2.0, 0, false }, { juce::var(), 0, false },
        // A 64-bit number beyond the int range names no source, however its low bits read.
        { juce::int64 (0x100000001), 0, false }, { -juce::int64 (0xfffffffb), 0, false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (Knob::sourceFromDescription (c.description), c.source) << c.description.toString();
        EXPECT_EQ (knob.isInterestedInDragSource (details (c.description)), c.accepted) << c.description.toString();
    }

    knob.itemDragEnter (details ("lfo1"));
    EXPECT_TRUE (knob.isDropHover());
    knob.itemDragExit (details ("lfo1"));
    EXPECT_FALSE (knob.isDropHover());

    // A drop naming no source never reaches the callback. Aftertouch (4) does, but the callback
    // returns false, so the knob stays plain. The accepted lfo1 drop marks it modulated and ends
    // the hover.
    knob.itemDropped (details (8));
    knob.itemDropped (details ("aftertouch"));
    EXPECT_FALSE (knob.isModulated()) << "a refused modulation leaves the knob plain";
    knob.itemDragEnter (details ("lfo1"));
    knob.itemDropped (details ("lfo1"));
    EXPECT_TRUE (knob.isModulated());
    EXPECT_FALSE (knob.isDropHover());
    EXPECT_EQ (dropped, (std::vector<int> { 4, 5 }));
}

// Modulated, with all four depth callbacks, a press at the ring's top starts a depth drag. Depth
// moves 1 per 100 pixels upward, a quarter of that with shift: 0.5 dragged 100 down gives -0.5.
// The result is clamped to -1..1 even without movement, so 3.0 ends at 1. Each press brings one
// begin and one end; the parameter stays at 0.25.
TEST (WidgetKnob, DepthDragOnTheRingMovesTheDepthNotTheValue)
{
    BoundKnob b ("level", false, true);
    auto& knob = *b.knob;
    float depth = 0.0f;
    int begins = 0, ends = 0;
    knob.setModulationDepthCallbacks ([&] { return depth; }, [&] { ++begins; }, [&] (float d) { depth = d; }, [&] { ++ends; });

    const auto top = b.ringPoint (0.0f);
    const struct { float startDepth, dy; bool shift; float expected; } cases[] = {
        { 0.0f, -100.0f, false, 1.0f }, { 0.0f, -100.0f, true, 0.25f }, { 0.5f, 100.0f, false, -0.5f },
        { 0.0f, -400.0f, false, 1.0f }, { 0.0f, 400.0f, false, -1.0f }, { 3.0f, 0.0f, false, 1.0f },
    };

    for (const auto& c : cases)
    {
        depth = c.startDepth;
        const auto mods = c.shift ? leftButton.withFlags (juce::ModifierKeys::shiftModifier) : leftButton;
        knob.mouseDown (mouseAt (knob, top, leftButton));
        EXPECT_TRUE (knob.isDepthDragging());
        knob.mouseDrag (mouseAt (knob, top.translated (0.0f, c.dy), mods, 1, top));
        knob.mouseUp (mouseAt (knob, top.translated (0.0f, c.dy), mods, 1, top));
        EXPECT_NEAR (depth, c.expected, 1.0e-5f) << c.startDepth << " " << c.dy;
    }

    EXPECT_EQ (begins, 6);
    EXPECT_EQ (ends, 6);
    EXPECT_FALSE (knob.isDepthDragging());
    EXPECT_FLOAT_EQ (b.real(), 0.25f);
    EXPECT_EQ (b.recorder.begins(), 0);
}

// A ring press is an ordinary value drag on an unmodulated knob, and on a modulated one lacking
// setter and end callbacks; the depth begin callback never runs.
TEST (WidgetKnob, PressOnTheRingIsAValueDragWithoutModulationOrDepthCallbacks)
{
    for (int setup = 0; setup < 2; ++setup)
    {
        BoundKnob b ("level", false, setup == 1);
        int depthBegins = 0;

        if (setup == 1) // modulated, but no way to set the depth
            b.knob->setModulationDepthCallbacks ([] { return 0.0f; }, [&] { ++depthBegins; }, nullptr, nullptr);

        const auto top = b.ringPoint (0.0f);
        widgettest::dragThrough (*b.knob, top, { top.translated (0.0f, -40.0f) });
        EXPECT_EQ (depthBegins, 0);
        EXPECT_EQ (b.recorder.begins(), 1);
        EXPECT_GT (b.real(), 0.25f);
    }
}

// A knob destroyed mid depth drag still calls the depth end callback once.
TEST (WidgetKnob, DragsCutShortByDestructionAreEnded)
{
    int depthEnds = 0;
    {
        Knob knob (1, false, true);
        knob.setModulationDepthCallbacks ([] { return 0.0f; }, [] {}, [] (float) {}, [&] { ++depthEnds; });
        const auto c = knob.getDialCentre();
        knob.mouseDown (mouseAt (knob, c.translated (0.0f, -knob.getRingRadius())));
        ASSERT_TRUE (knob.isDepthDragging());
    }
    EXPECT_EQ (depthEnds, 1);

    // In a base-class destructor the dynamic type is already the base, so the cast to Knob
    // succeeds only if the drag is ended before the Slider part is torn down.
    struct DragCounter : juce::Slider::Listener
    {
        void sliderValueChanged (juce::Slider*) override {}
        void sliderDragStarted (juce::Slider*) override { ++started; }
        void sliderDragEnded (juce::Slider* s) override
        {
            ++ended;
            endedOnWholeKnob = dynamic_cast<Knob*> (s) != nullptr;
        }
        int started = 0, ended = 0;
        bool endedOnWholeKnob = false;
    } counter;
    {
        Knob knob (1, false, false);
        knob.addListener (&counter);
        knob.mouseDown (mouseAt (knob, { 28.0f, 28.0f }));
        knob.mouseDrag (mouseAt (knob, { 28.0f, 10.0f }, leftButton, 1, { 28.0f, 28.0f }));
    }
    EXPECT_EQ (counter.started, 1);
    EXPECT_EQ (counter.ended, 1);
    EXPECT_TRUE (counter.endedOnWholeKnob) << "the drag ends before the knob is taken apart";
}

// With zone 0.1, values of size up to and including 0.1 snap to 0 during a drag; 0.15 is kept, and
// nothing snaps when not dragging.
TEST (WidgetKnob, CentreSnapActsOnlyWhileDraggingARangeThatSpansZero)
{
    BoundKnob bipolar ("pan", true);
    auto& knob = *bipolar.knob;
    knob.setCentreSnap (true, 0.1);

    EXPECT_DOUBLE_EQ (knob.snapValue (0.08, juce::Slider::absoluteDrag), 0.0);
    EXPECT_DOUBLE_EQ (knob.snapValue (-0.1, juce::Slider::absoluteDrag), 0.0);
    EXPECT_DOUBLE_EQ (knob.snapValue (0.15, juce::Slider::absoluteDrag), 0.15);
    EXPECT_DOUBLE_EQ (knob.snapValue (0.08, juce::Slider::notDragging), 0.08);

    // Shift at the press narrows the zone to a fifth.
    const auto shift = leftButton.withFlags (juce::ModifierKeys::shiftModifier);
    knob.mouseDown (mouseAt (knob, { 28.0f, 28.0f }, shift));
    EXPECT_TRUE (knob.isFineDrag());
    // The fine zone is 0.1 / 5 = 0.02: 0.08 now stays, and 0.02 is on the boundary and snaps.
    EXPECT_DOUBLE_EQ (knob.snapValue (0.08, juce::Slider::absoluteDrag), 0.08);
    EXPECT_DOUBLE_EQ (knob.snapValue (0.02, juce::Slider::absoluteDrag), 0.0);
    knob.mouseUp (mouseAt (knob, { 28.0f, 28.0f }, shift));

    BoundKnob unipolar ("level");
    unipolar.knob->setCentreSnap (true, 0.1);
    // The level range does not span zero, so enabling snap changes nothing here.
    EXPECT_DOUBLE_EQ (unipolar.knob->snapValue (0.05, juce::Slider::absoluteDrag), 0.05);

    knob.setCentreSnap (false, 0.1);
    EXPECT_DOUBLE_EQ (knob.snapValue (0.05, juce::Slider::absoluteDrag), 0.05);
}

// A value set from another thread reaches the knob only once the message loop runs; until then it
// still shows 0.25.
TEST (WidgetKnob, FollowsHostAutomationThroughThePostedRefresh)
{
    BoundKnob b ("level");
    std::thread host ([&b] { b.proc.setReal ("level", 0.9f); });
    host.join();
    EXPECT_NEAR (b.knob->getValue(), 0.25, 1.0e-6);
    widgettest::runMessages();
    EXPECT_NEAR (b.knob->getValue(), 0.9, 1.0e-6);
    EXPECT_EQ (b.knob->getValueText(), "0.90");
}

namespace
{
/** Runs the message loop until the knob's flash is over; returns the milliseconds it took. */
juce::uint32 waitForFlashToEnd (Knob& knob, juce::uint32 start)
{
    while (knob.isFlashing() && juce::Time::getMillisecondCounter() - start < 5000)
        widgettest::runMessages (10);

    return juce::Time::getMillisecondCounter() - start;
}
} // namespace

// flash starts a 1000 / 30 = 33 ms timer and lasts at least a second. Turning learn off mid-flash
// keeps the timer; after the flash, active learn alone keeps it, and turning learn off stops it
// and zeroes the pulse phase.
TEST (WidgetKnob, FlashRunsAThirtyHertzTimerForOneSecondAndLearnKeepsItPulsing)
{
    Knob knob (1, false, false);
    const auto start = juce::Time::getMillisecondCounter();
    knob.flash();
    EXPECT_TRUE (knob.isFlashing());
    EXPECT_TRUE (knob.isTimerRunning());
    EXPECT_EQ (knob.getTimerInterval(), 1000 / 30);

    knob.setMidiLearnActive (true);
    knob.setMidiLearnActive (false); // still flashing: the timer keeps running
    EXPECT_TRUE (knob.isTimerRunning());
    knob.setMidiLearnActive (true);

    EXPECT_GE (waitForFlashToEnd (knob, start), 1000u);
    EXPECT_FALSE (knob.isFlashing());
    EXPECT_TRUE (knob.isTimerRunning()) << "MIDI learn keeps the pulse going after the flash";

    knob.setMidiLearnActive (false);
    EXPECT_FALSE (knob.isTimerRunning());
    EXPECT_FLOAT_EQ (knob.getPulsePhase(), 0.0f);

    knob.setMidiLearnActive (true);
    // Each tick adds 1/30 to the phase: 15 ticks give 0.5, and 31 in all give 31/30, which wraps
    // to 1/30.
    for (int i = 0; i < 15; ++i)
        knob.timerCallback();
    EXPECT_NEAR (knob.getPulsePhase(), 0.5f, 1.0e-5f);
    for (int i = 0; i < 16; ++i)
        knob.timerCallback();
    EXPECT_NEAR (knob.getPulsePhase(), 1.0f / 30.0f, 1.0e-4f) << "one pulse per second";
    knob.setMidiLearnActive (false);
}

TEST (WidgetKnob, FlashWithoutLearnStopsItsTimer)
{
    Knob knob (1, false, false);
    const auto start = juce::Time::getMillisecondCounter();
    knob.flash();
    EXPECT_GE (waitForFlashToEnd (knob, start), 1000u);
    EXPECT_FALSE (knob.isFlashing());
    EXPECT_FALSE (knob.isTimerRunning());
}

// A bipolar knob at its centre draws no arc; at -1 only the left half is lit, up to just past the
// dial centre. Modulation adds a ring and live dot in the mod-ring colour, and a flash lights that
// ring on a plain knob.
TEST (WidgetKnob, PaintsArcsRingAndTextRows)
{
    const auto& theme = getTheme();
    const auto accentPixels = [&theme] (Knob& k) { return widgettest::countPixels (widgettest::render (k), theme.colour (accent), 30); };

    BoundKnob bipolar ("pan", true);
    EXPECT_EQ (accentPixels (*bipolar.knob), 0) << "a bipolar knob at its centre shows no arc";
    bipolar.proc.setReal ("pan", -1.0f);
    widgettest::runMessages();
    const auto image = widgettest::render (*bipolar.knob);
    const auto centre = bipolar.knob->getDialCentre().toInt();
    EXPECT_GT (widgettest::countPixels (image, theme.colour (accent), 30, { 0, 0, centre.x, 56 }), 20);
    EXPECT_EQ (widgettest::countPixels (image, theme.colour (accent), 30, { centre.x + 2, 0, 56, 56 }), 0)
        << "from the start to the top only";

    BoundKnob plain ("level");
    const auto unlit = widgettest::render (*plain.knob);
    EXPECT_EQ (widgettest::countPixels (unlit, theme.colour (modRing), 60, {}, 1), 0);
    plain.knob->setModulated (true);
    EXPECT_GT (widgettest::countPixels (widgettest::render (*plain.knob), theme.colour (modRing), 60, {}, 1), 60)
        << "ring and live dot";
    plain.knob->setModulated (false);
    plain.knob->flash();
    EXPECT_GT (widgettest::countPixels (widgettest::render (*plain.knob), theme.colour (modRing), 30), 40)
        << "the flash lights the ring at full strength";

    // The label row starts at y 56 and the value row at y 78. A value-to-text function replaces
    // the two-decimal default until it is set back to null.
    plain.knob->setLabel ("cutoff");
    plain.knob->setValueToText ([] (double v) { return juce::String (juce::roundToInt (v * 100)) + "%"; });
    EXPECT_EQ (plain.knob->getValueText(), "25%");
    EXPECT_EQ (plain.knob->getTitle(), "cutoff");
    const auto rows = widgettest::render (*plain.knob);
    EXPECT_GT (widgettest::countPixels (rows, theme.colour (textTertiary), 40, { 0, 56, 56, 22 }), 5) << "label row";
    EXPECT_GT (widgettest::countPixels (rows, theme.colour (textPrimary), 40, { 0, 78, 56, 22 }), 5) << "value row";
    plain.knob->setValueToText (nullptr);
    EXPECT_EQ (plain.knob->getValueText(), "0.25");
}
