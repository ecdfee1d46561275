/*
 * Checks SourceChip, the source label that assigns its source in the modulation matrix through a
 * destination menu or by being dragged onto a knob. Stand-alone tests build a chip for "lfo1" and
 * check its menu items, the slot writes its menu results make (logged gesture by gesture), and
 * which clicks, drags and keys open the menu. The fixture puts a full Editor on the desktop under
 * a TemporaryHome and sends real mouse events through its peer. Those tests check that a drag
 * carries the source's identifier to a knob, that the editor's timer tick shows routings on rings,
 * and that closing with a menu open writes nothing.
 */
#include "support/ProcessorHarness.h"
#include "core/processor/OrvanthAudioProcessor.h"
#include "support/HeadlessDisplay.h"
#include "support/TemporaryHome.h"
#include "support/WidgetTestProcessor.h"
#include "ui/Editor.h"
#include "ui/modulation/ModulationAssignment.h"
#include "ui/modulation/SourceChip.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace orvanth::ui::widgets;

namespace
{
/** Records every gesture edge and value change of the matrix parameters, in order. */
class MatrixLog : private juce::AudioProcessorParameter::Listener
{
public:
    // Unlike the filtered log in the other test, this one listens to every parameter, so any stray
    // write would show.
    explicit MatrixLog (OrvanthAudioProcessor& p) : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~MatrixLog() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    std::vector<std::string> events;

private:
    std::string idOf (int index) const
    {
        // Parameters without an ID are logged with an empty name.
        auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]);
        return p != nullptr ? p->getParameterID().toStdString() : std::string();
    }
    void parameterValueChanged (int index, float) override { events.push_back ("set " + idOf (index)); }
    void parameterGestureChanged (int index, bool starting) override
    {
        events.push_back ((starting ? "begin " : "end ") + idOf (index));
    }

    OrvanthAudioProcessor& processor;
};

void setReal (OrvanthAudioProcessor& p, const juce::String& id, float value)
{
    // Converts the real value to normalised and notifies the host; the ID must exist, because the
    // pointer is not checked.
    auto* parameter = p.parameterTree.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

int choice (OrvanthAudioProcessor& p, const juce::String& id) { return getChoiceIndex (p.parameterTree, id); }


/** The menu's items as (id, text), the section header first with id 0. */
std::vector<std::pair<int, juce::String>> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<std::pair<int, juce::String>> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.emplace_back (it.getItem().isSectionHeader ? 0 : it.getItem().itemID, it.getItem().text);
    return items;
}
} // namespace

TEST (SourceChip, MenuOffersTwentyDestinations)
{
    SourceChip chip ("lfo1", "LFO");
    const auto items = itemsOf (chip.createAssignMenu());
    // One header plus 20 destination items with ids 101 to 120.
    ASSERT_EQ (items.size(), 21u);
    EXPECT_EQ (items[0], std::make_pair (0, juce::String ("Assign LFO")));
    const std::pair<int, const char*> expected[] {
        { 101, "OSC 1 DCW" },      { 102, "OSC 2 DCW" },     { 103, "OSC 2 detune" },      { 104, "OSC 1 level" },
        { 105, "OSC 2 level" },    { 106, "Filter cutoff" }, { 107, "Filter resonance" },  { 108, "Filter envelope" },
        { 109, "Drive" },          { 110, "Sub level" },     { 111, "Noise level" },       { 112, "LFO 1 rate" },
        { 113, "LFO 1 depth" },    { 114, "Output" },        { 115, "PD morph" },          { 116, "Reese beat" },
        { 117, "Reese spread" },   { 118, "Phase mix" },     { 119, "Phase notch" },       { 120, "Feedback" },
    };
    for (size_t i = 0; i < std::size (expected); ++i)
    {
        EXPECT_EQ (items[i + 1].first, expected[i].first);
        EXPECT_EQ (items[i + 1].second, expected[i].second);
    }
    // A new chip starts at the origin with a size of 156 by 44.
    EXPECT_EQ (chip.getBounds(), juce::Rectangle<int> (0, 0, 156, 44));
    EXPECT_EQ (chip.getTitle(), "LFO");
}

TEST (SourceChip, ChoosingADestinationWritesTheSlotOneGesturePerWrite)
{
    OrvanthAudioProcessor processor;
    SourceChip chip ("lfo1", "LFO");
    chip.setValueTreeState (&processor.parameterTree);

    // Slot 1 holds velocity to amp by default; slot 2 is the first free one.
    MatrixLog log (processor);
    // Item 106 maps to destination 1 and the chip's "lfo1" to source 5; slot 2 gets the default
    // 0.35.
    chip.applyMenuResult (106);   // Filter cutoff
    EXPECT_EQ (choice (processor, "mod2Source"), 5);
    EXPECT_EQ (choice (processor, "mod2Dest"), 1);
    EXPECT_NEAR (realValue (processor, "mod2Amount"), 0.35f, 1.0e-5f);
    const std::vector<std::string> expected { "begin mod2Source", "set mod2Source", "end mod2Source",
                                              "begin mod2Dest",   "set mod2Dest",   "end mod2Dest",
                                              "begin mod2Amount", "set mod2Amount", "end mod2Amount" };
    EXPECT_EQ (log.events, expected);

    // The slot that already targets a destination is reused; its amount stays.
    setReal (processor, "mod3Dest", 19.0f);
    setReal (processor, "mod3Source", 1.0f);
    setReal (processor, "mod3Amount", -0.6f);
    chip.applyMenuResult (114);   // Output
    EXPECT_EQ (choice (processor, "mod3Source"), 5);
    EXPECT_NEAR (realValue (processor, "mod3Amount"), -0.6f, 1.0e-5f);

    // Dismissed, unknown or without a tree: nothing is written.
    log.events.clear();
    // 0 stands for a dismissed menu and 999 for an id outside the menu; the loose chip has no tree
    // at all.
    chip.applyMenuResult (0);
    chip.applyMenuResult (999);
    SourceChip loose ("lfo1", "LFO");
    loose.applyMenuResult (101);
    EXPECT_TRUE (log.events.empty());

    // A full matrix takes nothing.
    setReal (processor, "mod4Source", 2.0f);
    setReal (processor, "mod4Dest", 2.0f);
    log.events.clear();
    chip.applyMenuResult (101);
    EXPECT_TRUE (log.events.empty());
}

TEST (SourceChip, ClicksAndKeysOpenTheMenuDragsDoNot)
{
    tolerateMissingWindowManager();
    OrvanthAudioProcessor processor;
    SourceChip chip ("lfo1", "LFO");
    const auto centre = chip.getLocalBounds().getCentre().toFloat();
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

    chip.mouseDown (widgettest::mouseAt (chip, centre));
    chip.mouseUp (widgettest::mouseAt (chip, centre));
    // Without a parameter tree, a click opens no menu.
    EXPECT_EQ (chip.getMenusShown(), 0) << "no tree, no menu";

    chip.setValueTreeState (&processor.parameterTree);
    chip.mouseDown (widgettest::mouseAt (chip, centre));
    EXPECT_TRUE (chip.isPressed());
    chip.mouseUp (widgettest::mouseAt (chip, centre));
    // Press shows the pressed state; release without movement opens the menu and clears it.
    EXPECT_EQ (chip.getMenusShown(), 1);
    EXPECT_FALSE (chip.isPressed());

    // Moved between press and release: a drag (here with no container to drag in), no menu.
    chip.mouseDown (widgettest::mouseAt (chip, centre));
    chip.mouseDrag (widgettest::mouseAt (chip, centre.translated (30.0f, 0.0f), left, 1, centre));
    chip.mouseUp (widgettest::mouseAt (chip, centre.translated (30.0f, 0.0f), left, 1, centre));
    EXPECT_EQ (chip.getMenusShown(), 1);

    // Return and space each open the menu and report the key as used; other keys are not consumed.
    // That brings the count to 3.
    EXPECT_TRUE (chip.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (chip.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (chip.keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (chip.getMenusShown(), 3);
    // Closes the menus that were opened and pumps messages so they are gone before the chip is
    // destroyed.
    juce::PopupMenu::dismissAllActiveMenus();
    widgettest::runMessages (30);
}

class SourceChipInEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tolerateMissingWindowManager();
        // The editor is put on the desktop so it has a peer for real mouse events, then messages
        // are pumped to let it settle.
        editor = std::make_unique<orvanth::ui::Editor> (processor);
        editor->addToDesktop (0);
        editor->setVisible (true);
        widgettest::runMessages (50);
    }

    void TearDown() override
    {
        // Menus are dismissed before the editor is destroyed, then messages are pumped again.
        juce::PopupMenu::dismissAllActiveMenus();
        editor.reset();
        widgettest::runMessages (50);
    }

    SourceChip& chip() { return editor->getCanvas().getLfoCard().getSourceChip(); }

    /** A real mouse event through the window, at a point of a component. */
    void mouse (juce::Component& target, juce::Point<float> local, juce::ModifierKeys mods, int settleMs = 20)
    {
        auto* peer = editor->getPeer();
        ASSERT_NE (peer, nullptr);
        // The peer takes editor coordinates, so the target-local point is converted first.
        const auto inEditor = editor->getLocalPoint (&target, local);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inEditor, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
        // A settle time of 0 skips the message pump, so several events can be sent back to back.
        if (settleMs > 0)
            widgettest::runMessages (settleMs);
    }

    // Declared first, so it is built before the processor and editor and torn down after them.
    TemporaryHome home;
    OrvanthAudioProcessor processor;
    std::unique_ptr<orvanth::ui::Editor> editor;
};

TEST_F (SourceChipInEditor, DraggedOntoAKnobItAssignsAndTheRingAndHeaderFollow)
{
    // A press and a move on the chip start the window's drag, carrying the source's
    // identifier. (X reports the real pointer's buttons as up, so the drag is checked
    // and released at once, before the framework polls them.)
    auto& knob = editor->getCanvas().getOsc1Card().getDcwKnob();   // destination 4
    const auto from = chip().getLocalBounds().getCentre().toFloat();
    mouse (chip(), from, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 0);
    mouse (chip(), from.translated (-20.0f, -20.0f), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 0);
    EXPECT_TRUE (chip().hasDragStarted());
    EXPECT_TRUE (editor->isDragAndDropActive());
    const auto description = editor->getCurrentDragDescription();
    EXPECT_EQ (description, juce::var ("lfo1"));
    // Release with no buttons held; then the pump lets the window finish the drag.
    mouse (chip(), from.translated (-20.0f, -20.0f), juce::ModifierKeys(), 0);
    widgettest::runMessages (50);

    // The knob under the pointer takes the drop.
    const juce::DragAndDropTarget::SourceDetails details (description, &chip(), knob.getDialCentre().toInt());
    ASSERT_TRUE (knob.isInterestedInDragSource (details));
    knob.itemDropped (details);

    // Slot 1 holds the starting routing, so the drop lands in slot 2: source 5, destination 4,
    // amount 0.35.
    EXPECT_EQ (choice (processor, "mod2Source"), 5);
    EXPECT_EQ (choice (processor, "mod2Dest"), 4);
    EXPECT_NEAR (realValue (processor, "mod2Amount"), 0.35f, 1.0e-5f);
    EXPECT_EQ (chip().getMenusShown(), 0) << "a drag opens no menu";

    // Calling the timer by hand stands in for the editor's periodic tick that refreshes the rings.
    editor->timerCallback();
    EXPECT_TRUE (knob.isModulated());
    EXPECT_EQ (orvanth::ui::matrix::modulationMenuHeader (processor, 4),
               "Modulating: LFO 1" + juce::String::fromUTF8 (" \xc2\xb7 ") + "+35 %");
}

TEST_F (SourceChipInEditor, AMenuPickShowsOnTheKnobsOfItsDestination)
{
    auto& rate = editor->getCanvas().getLfoCard().getRateKnob();
    EXPECT_FALSE (rate.isModulated());
    // Item 112 routes the chip's source to LFO 1 rate; the rate knob shows it only after the tick.
    chip().applyMenuResult (112);   // LFO 1 rate
    editor->timerCallback();
    EXPECT_TRUE (rate.isModulated());

    chip().applyMenuResult (115);   // PD morph: both oscillator cards' MORPH knobs
    editor->timerCallback();
    EXPECT_TRUE (editor->getCanvas().getOsc1Card().getMorphKnob().isModulated());
    EXPECT_TRUE (editor->getCanvas().getOsc2Card().getMorphKnob().isModulated());
}

TEST_F (SourceChipInEditor, ClosingTheEditorWithTheMenuOpenIsHarmless)
{
    const auto centre = chip().getLocalBounds().getCentre().toFloat();
    mouse (chip(), centre, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    mouse (chip(), centre, juce::ModifierKeys());
    // A click through the window opens exactly one menu, which is then dismissed.
    ASSERT_EQ (chip().getMenusShown(), 1);
    juce::PopupMenu::dismissAllActiveMenus();
    widgettest::runMessages (50);

    const auto before = choice (processor, "mod2Source");
    mouse (chip(), centre, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    mouse (chip(), centre, juce::ModifierKeys());
    // The editor is destroyed while the second menu is still open; the pumps let any late menu
    // callback run.
    editor.reset();
    widgettest::runMessages (100);
    juce::PopupMenu::dismissAllActiveMenus();
    widgettest::runMessages (50);
    // Closing the editor with the menu open must leave slot 2 unchanged.
    EXPECT_EQ (choice (processor, "mod2Source"), before);
}
