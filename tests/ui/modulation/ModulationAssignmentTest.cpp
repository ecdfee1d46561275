/*
 * Checks how the four modulation slots, each held in the parameters modNSource, modNDest and
 * modNAmount, get assigned, cleared and read back. The checks run both through the matrix and
 * widgets helper functions and through knobs wired by a ModulationContext. The fixture owns one
 * processor and writes slots in real units through normalised parameter values. MatrixEventLog
 * records the begin, set and end sequence of every write, so tests can show that each parameter
 * write sits in its own gesture. The knob fixture drives a wired knob with drops, menu results,
 * mouse events and live slot outputs fed through EngineAccess.
 */
#include "core/processor/OrvanthAudioProcessor.h"
#include "support/EngineAccess.h"
#include "support/WidgetTestProcessor.h"
#include "ui/modulation/ModulationAssignment.h"
#include "ui/modulation/ModulationContext.h"
#include "ui/modulation/ModulationSourceNames.h"
#include "ui/style/Palette.h"
#include "widgets/Knob.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace orvanth::ui;

namespace
{
/** Records, in order, every gesture edge and value change of the matrix parameters. */
class MatrixEventLog : private juce::AudioProcessorParameter::Listener
{
public:
    // Subscribes only to parameters whose ID starts with "mod" or "matrix", so writes to any other
    // parameter never reach the log.
    explicit MatrixEventLog (OrvanthAudioProcessor& p) : processor (p)
    {
        for (auto* parameter : processor.getParameterList())
            if (parameter->getParameterID().startsWith ("mod") || parameter->getParameterID().startsWith ("matrix"))
                parameter->addListener (this);
    }

    // Unsubscribes from every parameter in the list, which covers the subset chosen above; the log
    // holds a reference, so it must die before the processor.
    ~MatrixEventLog() override
    {
        for (auto* parameter : processor.getParameterList())
            parameter->removeListener (this);
    }

    // Entries such as "begin mod2Source", "set mod2Source", "end mod2Source", in the order the
    // callbacks arrive.
    std::vector<std::string> events;

private:
    // The callback index is used as a position in getParameterList to recover the parameter ID.
    juce::String idOf (int index) const
    {
        return processor.getParameterList()[(size_t) index]->getParameterID();
    }

    void parameterValueChanged (int index, float) override { events.push_back (("set " + idOf (index)).toStdString()); }
    void parameterGestureChanged (int index, bool starting) override
    {
        events.push_back (((starting ? "begin " : "end ") + idOf (index)).toStdString());
    }

    OrvanthAudioProcessor& processor;
};

// One matrix row in real units: choice indices for source and destination (0 means off) and the
// amount in the parameter's own range.
struct Slot
{
    int source, destination;
    float amount;
};

class ModulationAssignment : public ::testing::Test
{
protected:
    // Dereferences the tree lookup unchecked, so the ID must exist.
    juce::RangedAudioParameter& param (const juce::String& id) { return *processor.parameterTree.getParameter (id); }

    // convertTo0to1 turns the choice index into the normalised value of that choice; notifying the
    // host makes listeners and gestures see the write.
    void setChoice (const juce::String& id, int index)
    {
        auto& p = param (id);
        p.setValueNotifyingHost (p.convertTo0to1 ((float) index));
    }

    // Writes Source, Dest and Amount in that order as three separate writes; for n = 2 these go to
    // mod2Source, mod2Dest and mod2Amount.
    void setSlot (int n, Slot slot)
    {
        const auto prefix = "mod" + juce::String (n);
        setChoice (prefix + "Source", slot.source);
        setChoice (prefix + "Dest", slot.destination);
        auto& amount = param (prefix + "Amount");
        amount.setValueNotifyingHost (amount.convertTo0to1 (slot.amount));
    }

    // Reads the amount back through convertFrom0to1, so comparisons are in the same real units
    // that setSlot wrote.
    Slot slot (int n)
    {
        const auto prefix = "mod" + juce::String (n);
        auto& amount = param (prefix + "Amount");
        return { widgets::getChoiceIndex (processor.parameterTree, prefix + "Source"),
                 widgets::getChoiceIndex (processor.parameterTree, prefix + "Dest"),
                 amount.convertFrom0to1 (amount.getValue()) };
    }

    void expectSlot (int n, Slot expected, const std::string& context)
    {
        const auto actual = slot (n);
        EXPECT_EQ (actual.source, expected.source) << context << ", slot " << n;
        EXPECT_EQ (actual.destination, expected.destination) << context << ", slot " << n;
        // The 1e-5 tolerance absorbs rounding from the round trip through the normalised value.
        EXPECT_NEAR (actual.amount, expected.amount, 1.0e-5) << context << ", slot " << n;
    }

    // Slot n maps to liveSlotOutputs[n - 1], so slots 1 to 4 use entries 0 to 3; this stands in
    // for the outputs the engine publishes per slot.
    void setLive (int n, float output) { EngineAccess::of (processor).liveSlotOutputs[(size_t) n - 1].store (output); }

    OrvanthAudioProcessor processor;
};

constexpr Slot off { 0, 0, 0.0f };
} // namespace

TEST_F (ModulationAssignment, AssignmentRuleReusesTheDestinationsSlotElseTheFirstFreeOne)
{
    struct Case
    {
        const char* name;
        std::array<Slot, 4> before;
        int source, destination;
        bool result;
        std::array<Slot, 4> after;
    };

    // From the table: a slot that already targets the destination is reused and keeps its amount,
    // unless the amount is near zero (0.0005 becomes 0.35, but -0.002 stays). Otherwise the first
    // slot whose source is 0 takes the routing at 0.35. A full matrix, source 0 or destination 0
    // returns false.
    const std::vector<Case> cases {
        { "new routing takes the first slot whose source is off",
          { { { 1, 3, 0.5f }, off, off, off } }, 5, 1, true,
          { { { 1, 3, 0.5f }, { 5, 1, 0.35f }, off, off } } },
        { "a second source replaces the first and keeps its amount",
          { { { 1, 3, 0.5f }, { 2, 1, -0.6f }, off, off } }, 5, 1, true,
          { { { 1, 3, 0.5f }, { 5, 1, -0.6f }, off, off } } },
        { "a near-zero amount becomes 0.35",
          { { off, { 2, 1, 0.0005f }, off, off } }, 4, 1, true,
          { { off, { 4, 1, 0.35f }, off, off } } },
        { "an amount of 0.002 stays",
          { { off, { 2, 1, -0.002f }, off, off } }, 4, 1, true,
          { { off, { 4, 1, -0.002f }, off, off } } },
        { "a removed routing (source off, amount 0) is reused",
          { { { 1, 3, 0.5f }, off, { 0, 14, 0.0f }, off } }, 6, 14, true,
          { { { 1, 3, 0.5f }, off, { 6, 14, 0.35f }, off } } },
        { "the destination's slot wins over an earlier free slot",
          { { off, off, { 3, 17, 0.2f }, off } }, 7, 17, true,
          { { off, off, { 7, 17, 0.2f }, off } } },
        { "a full matrix refuses",
          { { { 1, 3, 0.5f }, { 2, 4, 0.1f }, { 3, 5, 0.2f }, { 4, 8, 0.3f } } }, 5, 1, false,
          { { { 1, 3, 0.5f }, { 2, 4, 0.1f }, { 3, 5, 0.2f }, { 4, 8, 0.3f } } } },
        { "source off is refused", { { off, off, off, off } }, 0, 1, false, { { off, off, off, off } } },
        { "destination off is refused", { { off, off, off, off } }, 3, 0, false, { { off, off, off, off } } },
    };

    // Every case reuses the same processor, but all four slots are overwritten first, so nothing
    // carries over from the previous case.
    for (const auto& c : cases)
    {
        for (int n = 1; n <= 4; ++n)
            setSlot (n, c.before[(size_t) n - 1]);

        // The log is created after the setup writes, so it holds only what the call under test
        // wrote.
        MatrixEventLog log (processor);
        EXPECT_EQ (matrix::assignSourceToDestination (processor, c.source, c.destination), c.result) << c.name;
        for (int n = 1; n <= 4; ++n)
            expectSlot (n, c.after[(size_t) n - 1], c.name);

        // A refused call must not even begin a gesture; accepted calls have their event order
        // checked in the next test.
        if (! c.result)
        {
            EXPECT_TRUE (log.events.empty()) << c.name;
        }
    }
}

TEST_F (ModulationAssignment, EachWriteHasItsOwnGesture)
{
    // Slot 1 keeps the processor's starting routing, so slot 2 is the first free slot.
    for (int n = 2; n <= 4; ++n)
        setSlot (n, off);

    {
        MatrixEventLog log (processor);
        // A new routing writes all three parameters of slot 2, and each write gets its own begin
        // and end.
        ASSERT_TRUE (widgets::assignModulation (processor.parameterTree, 5, 1));
        const std::vector<std::string> expected { "begin mod2Source", "set mod2Source", "end mod2Source",
                                                  "begin mod2Dest",   "set mod2Dest",   "end mod2Dest",
                                                  "begin mod2Amount", "set mod2Amount", "end mod2Amount" };
        EXPECT_EQ (log.events, expected);
    }
    {
        MatrixEventLog log (processor);
        // Clearing writes only Source and Amount; Dest stays at 1, as the check below confirms.
        matrix::clearModulationForDestination (processor, 1);
        const std::vector<std::string> expected { "begin mod2Source", "set mod2Source", "end mod2Source",
                                                  "begin mod2Amount", "set mod2Amount", "end mod2Amount" };
        EXPECT_EQ (log.events, expected);
        expectSlot (2, { 0, 1, 0.0f }, "after removal");
    }
    {
        MatrixEventLog log (processor);
        // Slot 2 is reused because its Dest is still 1; its cleared amount of 0 is near zero, so
        // it becomes 0.35, and Dest is not written again.
        ASSERT_TRUE (matrix::assignSourceToDestination (processor, 2, 1));
        const std::vector<std::string> expected { "begin mod2Source", "set mod2Source", "end mod2Source",
                                                  "begin mod2Amount", "set mod2Amount", "end mod2Amount" };
        EXPECT_EQ (log.events, expected);
        expectSlot (2, { 2, 1, 0.35f }, "reassigned");
    }
}

TEST_F (ModulationAssignment, SlotLookupNeedsASourceAndTheMenuHeaderOnlyKnobSources)
{
    setSlot (1, { 0, 1, 0.4f });
    setSlot (2, { 9, 1, 0.4f });
    setSlot (3, { 5, 1, 0.35f });
    setSlot (4, off);

    // Slot 1 targets destination 1 but has source 0, so it is skipped and slot 2 is found; no slot
    // targets destination 2, which gives 0.
    EXPECT_EQ (modSlotForDestination (processor, 1), 2);
    EXPECT_EQ (modSlotForDestination (processor, 2), 0);
    // The header names slot 3's source 5 rather than slot 2's source 9, because the header lists
    // only knob sources; 0.35 is shown as "+35 %".
    EXPECT_EQ (matrix::modulationMenuHeader (processor, 1), juce::String::fromUTF8 ("Modulating: LFO 1 \xc2\xb7 +35 %"));

    setSlot (3, off);
    // Only source 9 still routes to destination 1, so the header is empty.
    EXPECT_EQ (matrix::modulationMenuHeader (processor, 1), juce::String());

    struct Case
    {
        int source;
        float amount;
        const char* text;
    };
    // The amount is shown as a whole percent: 0.004 gives "+0 %", -0.004 also gives "+0 %" with a
    // plus sign, -0.006 gives "-1 %" and 1.0 gives "+100 %".
    for (const auto& c : { Case { 1, -0.2f, "Modulating: Velocity \xc2\xb7 -20 %" },
                           Case { 2, 0.0f, "Modulating: Key \xc2\xb7 +0 %" },
                           Case { 3, 0.004f, "Modulating: Mod wheel \xc2\xb7 +0 %" },
                           Case { 6, -0.004f, "Modulating: DCW env osc 1 \xc2\xb7 +0 %" },
                           Case { 7, -0.006f, "Modulating: DCW env osc 2 \xc2\xb7 -1 %" },
                           Case { 4, 1.0f, "Modulating: Aftertouch \xc2\xb7 +100 %" } })
    {
        // Destination 27 is reached only through slot 4 here, so each header reflects just this
        // case.
        setSlot (4, { c.source, 27, c.amount });
        EXPECT_EQ (matrix::modulationMenuHeader (processor, 27), juce::String::fromUTF8 (c.text));
    }

    EXPECT_EQ (matrix::formatModulationAmount (0.35f), "+35 %");
    EXPECT_EQ (matrix::formatModulationAmount (-0.006f), "-1 %");
    // Only slots 1 to 4 have an amount parameter; 0 and 5 give nullptr.
    EXPECT_EQ (matrix::amountParameterForSlot (processor, 0), nullptr);
    EXPECT_EQ (matrix::amountParameterForSlot (processor, 5), nullptr);
    EXPECT_EQ (matrix::amountParameterForSlot (processor, 3), &param ("mod3Amount"));
}

TEST_F (ModulationAssignment, ChoiceHelpersSkipMissingParametersAndLists)
{
    WidgetTestProcessor other;
    // WidgetTestProcessor's tree has no matrix parameters, so the reads give -1 and the write and
    // the assignment do nothing.
    EXPECT_EQ (widgets::getChoiceIndex (other.tree, "mod1Source"), -1);
    EXPECT_EQ (widgets::getChoiceIndex (other.tree, "level"), -1);
    widgets::setChoiceIndex (other.tree, "mod1Source", 3);
    EXPECT_FALSE (widgets::assignModulation (other.tree, 1, 1));

    // Index 7 reads back as 2, so the write is clamped to the highest index this tree's driveMode
    // offers.
    widgets::setChoiceIndex (other.tree, "driveMode", 7);
    EXPECT_EQ (widgets::getChoiceIndex (other.tree, "driveMode"), 2);
}

TEST_F (ModulationAssignment, SourceTablesAgree)
{
    // The short labels hold 13 entries, index 0 included; source 5 is labelled "LFO 1", matching
    // "lfo1" at position 5 of the ids below.
    EXPECT_EQ (widgets::modSourceShortLabels().size(), 13);
    EXPECT_EQ (widgets::modSourceShortLabels()[5], "LFO 1");
    EXPECT_EQ (matrix::dragSourceLongNames().size(), kivrel::widgets::Knob::highestDroppableSource);

    const char* ids[] { "velocity", "key", "modwheel", "aftertouch", "lfo1", "dcw1Env", "dcw2Env",
                        "filterEnv", "ampEnv", "noteRandom", "smoothRandom", "beatPhase" };
    // Identifier i - 1 maps to source index i; the knob accepts a dropped identifier only up to
    // highestDroppableSource and reads 0 for any source above it.
    for (int i = 1; i <= 12; ++i)
    {
        EXPECT_EQ (widgets::sourceIndexForId (ids[i - 1]), i);
        EXPECT_EQ (widgets::sourceColour (ids[i - 1]), widgets::sourceColourForIndex (i));
        // A chip dragged onto a knob carries its identifier: the knob reads the same source from it.
        EXPECT_EQ (kivrel::widgets::Knob::sourceFromDescription (juce::var (ids[i - 1])),
                   i <= kivrel::widgets::Knob::highestDroppableSource ? i : 0) << ids[i - 1];
    }
    // The lookup is case-sensitive: "LFO1" is no known identifier and gives 0.
    EXPECT_EQ (widgets::sourceIndexForId ("LFO1"), 0);
    // An unknown identifier falls back to the primary accent colour, while index 0 and the
    // out-of-range index 13 get the tertiary text colour.
    EXPECT_EQ (widgets::sourceColour ("nothing"), Palette[accentPrimary]);
    EXPECT_EQ (widgets::sourceColourForIndex (0), Palette[textTertiary]);
    EXPECT_EQ (widgets::sourceColourForIndex (13), Palette[textTertiary]);
    EXPECT_EQ (widgets::sourceColourForIndex (9), Palette[orvanth::ui::sourceVelocity]);
}

//==============================================================================
namespace
{
// Starts with all four slots off, so slot 1 is the first free slot, and gives the knob the size of
// variant 1.
class ModulationAssignmentKnob : public ModulationAssignment
{
protected:
    void SetUp() override
    {
        for (int n = 1; n <= 4; ++n)
            setSlot (n, off);
        knob.setSize (size.width, size.height);
    }

    // The top of the dial's ring, which is where a press starts a depth drag in the tests below.
    juce::Point<float> ringPoint() const
    {
        const auto centre = knob.getDialCentre();
        return { centre.x, centre.y - knob.getRingRadius() };
    }

    // wireKnob ties a knob to a parameter ID and a destination index on this processor.
    ModulationContext modulation { processor };
    kivrel::widgets::Knob::Size size = kivrel::widgets::Knob::sizeForVariant (1);
    kivrel::widgets::Knob knob { 1, false, false };
};
} // namespace

TEST_F (ModulationAssignmentKnob, DropsPicksAndRemovalWriteTheMatrix)
{
    modulation.wireKnob (knob, "filterCutoff", 1);
    EXPECT_FALSE (knob.isModulated());

    // Dropping the identifier "lfo1" gives source 5 and takes slot 1 at the default amount of
    // 0.35.
    knob.itemDropped ({ juce::var ("lfo1"), nullptr, {} });
    EXPECT_TRUE (knob.isModulated());
    expectSlot (1, { 5, 1, 0.35f }, "after the drop");

    // Picking source 2 from the menu replaces the source in slot 1 and keeps its amount; no second
    // slot is used.
    knob.handleMenuResult (kivrel::widgets::Knob::modulateFromBase + 2);
    expectSlot (1, { 2, 1, 0.35f }, "after the pick");
    expectSlot (2, off, "after the pick");

    // Removal zeroes the source and the amount but keeps destination 1.
    knob.handleMenuResult (kivrel::widgets::Knob::removeModulationItem);
    expectSlot (1, { 0, 1, 0.0f }, "after removal");

    // The ring state is refreshed only when updateRings reads the matrix again.
    modulation.updateRings();
    EXPECT_FALSE (knob.isModulated());

    for (int n = 1; n <= 4; ++n)
        setSlot (n, { 1, 3, 0.5f });
    // A drop can also carry a plain source index; with all slots busy and none aimed at
    // destination 1, it is refused.
    knob.itemDropped ({ juce::var (3), nullptr, {} });
    EXPECT_FALSE (knob.isModulated()) << "a full matrix refuses the drop";
}

TEST_F (ModulationAssignmentKnob, DepthDragEndsItsGestureOnTheParameterItBeganOn)
{
    setSlot (2, { 5, 1, 0.2f });
    modulation.wireKnob (knob, "filterCutoff", 1);
    ASSERT_TRUE (knob.isModulated());

    // The recorders count gesture begins and ends on the two amount parameters.
    ParameterRecorder first (param ("mod2Amount"));
    ParameterRecorder second (param ("mod3Amount"));

    const auto from = ringPoint();
    knob.mouseDown (widgettest::mouseAt (knob, from));
    ASSERT_TRUE (knob.isDepthDragging());
    // Dragging 10 px upwards raises slot 2's amount from 0.2 to 0.3, which is 0.01 per pixel at
    // this knob size.
    knob.mouseDrag (widgettest::mouseAt (knob, from.translated (0, -10), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1, from));
    EXPECT_NEAR (slot (2).amount, 0.3f, 1.0e-4);

    // The routing changes under the drag: slot 2 moves away, slot 3 takes the destination.
    setSlot (2, { 5, 4, 0.3f });
    setSlot (3, { 6, 1, -0.5f });

    // The knob keeps the amount parameter it grabbed on mouseDown: slot 2 reaches 0.4 although it
    // now targets destination 4, and mod3Amount gets neither a gesture nor a write.
    knob.mouseDrag (widgettest::mouseAt (knob, from.translated (0, -20), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1, from));
    knob.mouseUp (widgettest::mouseAt (knob, from.translated (0, -20), juce::ModifierKeys(), 1, from));

    EXPECT_EQ (first.begins(), 1);
    EXPECT_EQ (first.ends(), 1);
    EXPECT_EQ (second.begins(), 0);
    EXPECT_EQ (second.ends(), 0);
    EXPECT_NEAR (slot (2).amount, 0.4f, 1.0e-4) << "the drag keeps writing the amount it grabbed";
    EXPECT_NEAR (slot (3).amount, -0.5f, 1.0e-6);
}

TEST_F (ModulationAssignmentKnob, ADepthDragCutShortByClosingOrRewiringEndsItsGesture)
{
    setSlot (2, { 5, 1, 0.2f });
    ParameterRecorder amount (param ("mod2Amount"));

    // The window closes under the drag: the knob goes with it.
    auto closing = std::make_unique<kivrel::widgets::Knob> (1, false, false);
    closing->setSize (size.width, size.height);
    modulation.wireKnob (*closing, "filterCutoff", 1);
    const auto centre = closing->getDialCentre();
    const juce::Point<float> onRing { centre.x, centre.y - closing->getRingRadius() };
    closing->mouseDown (widgettest::mouseAt (*closing, onRing));
    ASSERT_TRUE (closing->isDepthDragging());
    // Destroying the knob during a drag must close the gesture it opened on mod2Amount.
    closing.reset();
    EXPECT_EQ (amount.begins(), 1);
    EXPECT_EQ (amount.ends(), 1);

    // The knob is wired to another destination under the drag.
    modulation.wireKnob (knob, "filterCutoff", 1);
    knob.mouseDown (widgettest::mouseAt (knob, ringPoint()));
    ASSERT_TRUE (knob.isDepthDragging());
    // Rewiring during a drag ends the open gesture; the second drag had begun on mod2Amount
    // because slot 2 still targets destination 1.
    modulation.wireKnob (knob, "filterReso", 14);
    EXPECT_EQ (amount.begins(), 2);
    EXPECT_EQ (amount.ends(), 2);
    knob.mouseUp (widgettest::mouseAt (knob, ringPoint()));
    EXPECT_EQ (amount.ends(), 2) << "the gesture is not ended twice";
}

TEST_F (ModulationAssignmentKnob, MidiLearnTogglesOnTheProcessor)
{
    modulation.wireKnob (knob, "filterCutoff", 1);

    knob.handleMenuResult (kivrel::widgets::Knob::midiLearnItem);
    EXPECT_TRUE (processor.isMidiLearnArmed ("filterCutoff"));
    EXPECT_TRUE (knob.isMidiLearnActive());

    knob.handleMenuResult (kivrel::widgets::Knob::midiLearnItem);
    EXPECT_FALSE (processor.isMidiLearnArmed ("filterCutoff"));
    EXPECT_FALSE (knob.isMidiLearnActive());
}

TEST_F (ModulationAssignmentKnob, MenusAndRingsShowTheOneArmedParameterAndCancelNeverArms)
{
    kivrel::widgets::Knob drive { 1, false, false };
    modulation.wireKnob (knob, "filterCutoff", 1);
    modulation.wireKnob (drive, "drive", 2);

    /** The MIDI-learn item that the knob's menu offers. */
    auto offered = [] (kivrel::widgets::Knob& k)
    {
        const auto menu = k.createContextMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID == kivrel::widgets::Knob::midiLearnItem)
                return it.getItem().text;
        return juce::String();
    };
    // An empty armed ID means no parameter may appear armed, on the processor, on the knob or in
    // the menu text.
    auto expectShown = [&] (const char* armed, const char* step)
    {
        SCOPED_TRACE (step);
        for (auto [k, id] : { std::pair { &knob, "filterCutoff" }, std::pair { &drive, "drive" } })
        {
            const bool isArmed = juce::String (armed) == id;
            EXPECT_EQ (processor.isMidiLearnArmed (id), isArmed) << id;
            EXPECT_EQ (k->isMidiLearnActive(), isArmed) << id;
            EXPECT_EQ (offered (*k), isArmed ? "Cancel MIDI learn" : "MIDI learn") << id;
        }
    };
    // Runs one 64-sample block holding a single controller message on channel 1 at sample 0, so
    // the processor can bind whatever is armed.
    auto sendController = [this] (int cc)
    {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, cc, 64), 0);
        processor.processBlock (buffer, midi);
    };

    knob.handleMenuResult (kivrel::widgets::Knob::midiLearnItem);
    expectShown ("filterCutoff", "cutoff armed");
    drive.handleMenuResult (kivrel::widgets::Knob::midiLearnItem);
    // Arming drive disarms the cutoff: only one parameter is armed at a time.
    expectShown ("drive", "drive armed in its place");

    // A controller binds drive: its ring still pulses until the editor's next tick, and
    // choosing the "Cancel" it still offers does not arm it again.
    sendController (21);
    // The binding disarms drive on the processor, but the knob still shows learn as active, so its
    // menu still offers "Cancel".
    ASSERT_EQ (processor.getControllerMapping (21), processor.parameterIndexOf ("drive"));
    ASSERT_EQ (offered (drive), "Cancel MIDI learn");
    // Choosing that stale "Cancel" leaves drive disarmed instead of toggling it back on.
    drive.handleMenuResult (kivrel::widgets::Knob::midiLearnItem);
    expectShown ("", "the stale cancel chosen");

    // The tick shows a binding made on the audio thread.
    knob.handleMenuResult (kivrel::widgets::Knob::midiLearnItem);
    sendController (22);
    // The binding to controller 22 happened during processBlock; updateRings is what clears the
    // cutoff knob's learn state.
    modulation.updateRings();
    expectShown ("", "after the tick");
    EXPECT_EQ (processor.getControllerMapping (22), processor.parameterIndexOf ("filterCutoff"));
}

TEST_F (ModulationAssignmentKnob, RingsFollowTheSummedLiveOutputsOfTheirDestination)
{
    kivrel::widgets::Knob morphA { 1, false, false }, morphB { 1, false, false }, drive { 1, false, false };
    modulation.wireKnob (knob, "filterCutoff", 1);
    modulation.wireKnob (morphA, "pdMorphAmount", 23);
    modulation.wireKnob (morphB, "pdMorphAmount", 23);
    modulation.wireKnob (drive, "drive", 2);

    setSlot (1, { 1, 3, 0.5f });   // amp: no knob shows it
    setSlot (2, { 9, 23, 0.7f });  // a source only the matrix rows reach
    setSlot (3, { 5, 23, 0.4f });
    setSlot (4, { 2, 2, 0.0f });   // routed at amount 0
    setLive (1, 0.9f);
    setLive (2, 0.8f);
    setLive (3, 0.6f);
    setLive (4, 0.0f);

    modulation.updateRings();

    // Values checked below fit live = 0.5 + sum / 2, clamped to [0, 1]: destination 1 has no slot,
    // so it reads 0.5; the morph sum 0.8 + 0.6 gives 1.2, clamped to 1.0; drive's output of 0
    // gives 0.5.
    EXPECT_FALSE (knob.isModulated());
    EXPECT_DOUBLE_EQ (knob.getLiveModulation(), 0.5);
    for (auto* morph : { &morphA, &morphB })
    {
        EXPECT_TRUE (morph->isModulated());
        EXPECT_DOUBLE_EQ (morph->getLiveModulation(), 1.0) << "0.8 + 0.6 is clamped at the end of the sweep";
    }
    // Drive counts as modulated although its amount is 0, because slot 4 has a source.
    EXPECT_TRUE (drive.isModulated());
    EXPECT_DOUBLE_EQ (drive.getLiveModulation(), 0.5);

    setLive (2, -0.5f);
    setLive (3, 0.1f);
    modulation.updateRings();
    // The morph sum -0.5 + 0.1 = -0.4 gives 0.5 - 0.2 = 0.3.
    EXPECT_NEAR (morphA.getLiveModulation(), 0.3, 1.0e-6);

    // Only source 9 routes to MORPH now: ring shown, but no menu header.
    setSlot (3, off);
    modulation.updateRings();
    // Source 9 keeps the ring lit, but the header lists only knob sources, so it stays empty.
    EXPECT_TRUE (morphA.isModulated());
    EXPECT_EQ (matrix::modulationMenuHeader (processor, 23), juce::String());
}

TEST_F (ModulationAssignmentKnob, WiringHoldsEachKnobOnceAndForgetsDestroyedOnes)
{
    // Counts the wired entries that point at the given component.
    auto countOf = [this] (juce::Component* c)
    {
        int n = 0;
        for (auto& entry : modulation.getWiredKnobs())
            n += entry.knob.get() == c ? 1 : 0;
        return n;
    };

    modulation.wireKnob (knob, "filterCutoff", 1);
    // Wiring the same knob again replaces its entry instead of adding a second one.
    modulation.wireKnob (knob, "filterReso", 14);
    EXPECT_EQ (countOf (&knob), 1);

    auto temporary = std::make_unique<kivrel::widgets::Knob> (1, false, false);
    modulation.wireKnob (*temporary, "drive", 2);
    const auto before = modulation.getWiredKnobs().size();
    // Destroying a wired knob removes its entry without any call to the context.
    temporary.reset();
    EXPECT_EQ (modulation.getWiredKnobs().size(), before - 1);

    // Slot 1 now targets destination 14, the one the knob was rewired to.
    setSlot (1, { 5, 14, 0.5f });
    modulation.updateRings();
    EXPECT_TRUE (knob.isModulated()) << "re-wired to resonance";
}
