/*
 * Finds, names and turns every control on the synth page's eight cards, and lists which parameter
 * each control is expected to edit. `pageControls` walks each card's component tree through
 * `collect`, which recognises widgets by `dynamic_cast` and records a readable name, a closure
 * that changes the widget, and the widget itself. `turnEveryControl` takes a snapshot of every
 * normalised parameter value before each turn and records, under the control's name, the IDs whose
 * values changed afterwards. `table()` gives the expected parameter and control pairs, so a test
 * can check both directions. `choosePhaseFilterModel` has to run before `pageControls`, so that
 * the filter's phase controls are on show when the tree is walked.
 */
#pragma once

// The synth page's controls, shared by the page's own test and the editor's parameter walk:
// how to find and turn every control of the eight cards, and which parameter each edits.
#include "core/processor/OrvanthAudioProcessor.h"
#include "support/ComponentTree.h"
#include "support/WidgetTestProcessor.h"
#include "ui/Editor.h"
#include "ui/cards/DetuneBar.h"
#include "ui/cards/DriveCard.h"
#include "ui/cards/EnableDot.h"
#include "ui/cards/FilterResponseStrip.h"
#include "ui/cards/LfoPreviewStrip.h"
#include "ui/cards/SourceUtilityStrip.h"
#include "ui/cards/VoiceFilterPanel.h"
#include "ui/cards/WaveCell.h"
#include "widgets/ChoiceDropdown.h"
#include "widgets/FieldBox.h"
#include "widgets/Knob.h"
#include "widgets/RouteSwitch.h"
#include "widgets/SegmentedControl.h"
#include "widgets/ValueChip.h"

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace pagecontrols
{
using namespace orvanth::ui::widgets;

/** One control found on a card: its name as the user reads it, how to turn it, and the
    component a pointer acts on. */
struct Control
{
    // Card prefix, then the caption or label, then a widget-kind suffix. It must match a string in
    // `table()` exactly for the lookups to pair up.
    juce::String name;
    // Changes the value through the widget's own interface, with synchronous notification where a
    // setter takes one, so listeners run before the call returns.
    std::function<void()> turn;
    // Filled in by the scope guard in `collect`; it stays null until that guard runs.
    juce::Component* component = nullptr;
};

// Walks upward through the ancestors and returns the caption of the nearest `FieldBox`. It returns
// an empty string when no ancestor is a `FieldBox`.
inline juce::String captionAbove (juce::Component& c)
{
    for (auto* p = c.getParentComponent(); p != nullptr; p = p->getParentComponent())
        if (auto* field = dynamic_cast<kivrel::widgets::FieldBox*> (p))
            return field->getCaption();
    return {};
}

/** The controls of a card, in child order; hidden ones (the envelope graph's own knobs) left out. */
inline void collect (juce::Component& component, juce::Component& card, const juce::String& cardName, std::vector<Control>& out)
{
    // A control that is not shown within the card is skipped together with its whole subtree,
    // because the recursion stops here.
    if (! componenttree::shownWithin (component, card))
        return;

    // The source strip's two columns name their controls apart.
    auto prefix = cardName + " / ";
    // The source strip's two columns are told apart by position: the component's top-left corner
    // is converted into card coordinates, and x < 108 gives "SUB", otherwise "NOISE". For example,
    // a chip at card x 120 becomes "NOISE / LEVEL chip".
    if (cardName == "SUB/NOISE")
        prefix = (card.getLocalPoint (&component, juce::Point<int>()).x < 108 ? "SUB" : "NOISE") + juce::String (" / ");

    // Every control found below records the component it was found on.
    const auto firstNew = out.size();
    // The guard runs on every exit, including the early returns after a match. It fills only
    // entries that are still null. Entries added by recursive calls for children were already
    // filled by those calls' own guards, so each entry keeps the deepest component it was found
    // on.
    const juce::ScopeGuard markComponent { [&out, firstNew, &component]
                                           {
                                               for (auto i = firstNew; i < out.size(); ++i)
                                                   if (out[i].component == nullptr)
                                                       out[i].component = &component;
                                           } };

    // The order of these checks matters: the first type that matches wins, and its `return` stops
    // the descent, so the children of a matched widget are never collected separately.
    if (auto* knob = dynamic_cast<kivrel::widgets::Knob*> (&component))
    {
        out.push_back ({ prefix + knob->getLabel() + " knob", [knob]
                         {
                             // Aims at 37% of the range. If the knob is already within 1e-3 of
                             // that point, it goes to the maximum instead. For example, on a range
                             // of 0 to 10 the target is 3.7, and a knob already at 3.7 is set to
                             // 10.
                             const double target = knob->getMinimum() + (knob->getMaximum() - knob->getMinimum()) * 0.37;
                             knob->setValue (std::abs (knob->getValue() - target) > 1.0e-3 ? target : knob->getMaximum(),
                                             juce::sendNotificationSync);
                         } });
        return;
    }
    if (auto* chip = dynamic_cast<kivrel::widgets::ValueChip*> (&component))
    {
        // Uses the chip's own caption when it has one, otherwise the caption of the enclosing
        // field box.
        const auto caption = chip->getCaption().isNotEmpty() ? chip->getCaption() : captionAbove (*chip);
        out.push_back ({ prefix + caption + " chip", [chip]
                         { chip->setValue (chip->getMinimum() + (chip->getMaximum() - chip->getMinimum()) * 0.63, juce::sendNotificationSync); } });
        return;
    }
    if (auto* segments = dynamic_cast<kivrel::widgets::SegmentedControl*> (&component))
    {
        // `trim` drops the leading space when there is no caption above: "" + " cells" becomes
        // "cells", which is how the table's "LFO / cells" name comes about.
        out.push_back ({ prefix + (captionAbove (*segments) + " cells").trim(), [segments]
                         {
                             // Scans from the last cell downward and clicks the highest-indexed
                             // cell that is not already on. With four cells and cell 3 on, cell 2
                             // is clicked.
                             for (int i = segments->getNumCells(); --i >= 0;)
                                 if (! segments->getCell (i).getToggleState())
                                 {
                                     segments->getCell (i).triggerClick();
                                     break;
                                 }
                         } });
        return;
    }
    if (auto* dropdown = dynamic_cast<kivrel::widgets::ChoiceDropdown*> (&component))
    {
        auto& combo = dropdown->getComboBox();
        out.push_back ({ prefix + combo.getTitle() + " dropdown", [&combo]
                         {
                             // Selects the highest-indexed item whose ID differs from the current
                             // selection. A box whose only item is already selected is left
                             // unchanged.
                             for (int i = combo.getNumItems(); --i >= 0;)
                                 if (combo.getItemId (i) != combo.getSelectedId())
                                 {
                                     combo.setSelectedId (combo.getItemId (i), juce::sendNotificationSync);
                                     break;
                                 }
                         } });
        return;
    }
    if (auto* routeSwitch = dynamic_cast<kivrel::widgets::RouteSwitch*> (&component))
    {
        // Flips the switch between positions 0 and 1.
        out.push_back ({ prefix + captionAbove (*routeSwitch) + " switch", [routeSwitch] { routeSwitch->setPosition (1 - routeSwitch->getPosition()); } });
        return;
    }
    if (auto* dot = dynamic_cast<EnableDot*> (&component))
    {
        out.push_back ({ prefix + dot->getTitle() + " dot", [dot] { dot->toggle(); } });
        return;
    }
    if (auto* strip = dynamic_cast<FilterResponseStrip*> (&component))
    {
        // Drags from the cutoff handle to the centre of the plot area. The table expects this one
        // gesture to move both the cutoff and the resonance.
        out.push_back ({ prefix + "response handle", [strip]
                         {
                             const auto plot = strip->getPlotArea().toFloat();
                             widgettest::dragThrough (*strip, strip->cutoffHandlePosition(), { plot.getCentre() });
                         } });
        return;
    }
    if (auto* cell = dynamic_cast<WaveCell*> (&component))
    {
        out.push_back ({ prefix + "wave cells", [cell] { cell->triggerClick(); } });
        return;
    }
    if (auto* preview = dynamic_cast<LfoPreviewStrip*> (&component))
    {
        // Fixed drag points in the preview's own coordinates, moving left and down from (80, 60)
        // to (60, 80).
        out.push_back ({ prefix + "preview", [preview] { widgettest::dragThrough (*preview, { 80.0f, 60.0f }, { { 60.0f, 80.0f } }); } });
        return;
    }
    if (auto* thumbnail = dynamic_cast<DriveThumbnail*> (&component))
    {
        // A vertical drag from (40, 30) up to the top edge at (40, 0).
        out.push_back ({ prefix + "curve thumbnail", [thumbnail] { widgettest::dragThrough (*thumbnail, { 40.0f, 30.0f }, { { 40.0f, 0.0f } }); } });
        return;
    }

    // A component matching none of the widget types is treated as a container. Its children are
    // visited in child order, which gives the returned vector its order.
    for (auto* child : component.getChildren())
        collect (*child, card, cardName, out);
}

/** Each parameter the synth page shows, and the control that edits it (some have two). */
inline const std::vector<std::pair<const char*, const char*>>& table()
{
    // Each row is a pair of parameter ID and control name. A parameter may appear on several rows
    // (for example `filterCutoff` with its knob and the response handle). A control may appear on
    // several rows too ("SUB / Sub wave dropdown" edits both `subMode` and `subWave`). The
    // function-local static is built on the first call.
    static const std::vector<std::pair<const char*, const char*>> rows {
    { "osc1Wave", "OSC 1 / wave cells" },
    { "osc1DcwDepth", "OSC 1 / DCW knob" },
    { "osc1Level", "OSC 1 / LEVEL knob" },
    { "pdMorphAmount", "OSC 1 / MORPH knob" },
    { "osc1Semitone", "OSC 1 / SEMI chip" },
    { "osc1Fine", "OSC 1 / FINE chip" },
    { "osc1DcwAttack", "OSC 1 / A knob" },
    { "osc1DcwDecay", "OSC 1 / D knob" },
    { "osc1DcwSustain", "OSC 1 / S knob" },
    { "osc1DcwRelease", "OSC 1 / R knob" },
    { "osc2Wave", "OSC 2 / wave cells" },
    { "osc2DcwDepth", "OSC 2 / DCW knob" },
    { "osc2Level", "OSC 2 / LEVEL knob" },
    { "pdMorphAmount", "OSC 2 / MORPH knob" },
    { "osc2Semitone", "OSC 2 / SEMI chip" },
    { "osc2Fine", "OSC 2 / FINE chip" },
    { "osc2DcwAttack", "OSC 2 / A knob" },
    { "osc2DcwDecay", "OSC 2 / D knob" },
    { "osc2DcwSustain", "OSC 2 / S knob" },
    { "osc2DcwRelease", "OSC 2 / R knob" },
    { "osc2Detune", "OSC LINK / DETUNE knob" },
    { "osc2DetuneHz", "OSC LINK / DETUNE knob (Hz)" },
    { "detuneMode", "OSC LINK / DETUNE cells" },
    { "osc2PhaseOffset", "OSC LINK / PHASE knob" },
    { "phaseMode", "OSC LINK / Phase mode dropdown" },
    { "oscDrift", "OSC LINK / Z-DRIFT knob" },
    { "stereoWidth", "OSC LINK / STEREO knob" },
    { "subMode", "SUB / Sub wave dropdown" },
    { "subWave", "SUB / Sub wave dropdown" },
    { "subRouting", "SUB / ROUTE cells" },
    { "subLevel", "SUB / LEVEL chip" },
    { "subDriveSend", "SUB / DIRT chip" },
    { "noiseColour", "NOISE / COLOUR cells" },
    { "noiseRouting", "NOISE / ROUTE switch" },
    { "noiseLevel", "NOISE / LEVEL chip" },
    { "filterCutoff", "FILTER / CUTOFF knob" },
    { "filterCutoff", "FILTER / response handle" },
    { "filterReso", "FILTER / RESO knob" },
    { "filterReso", "FILTER / response handle" },
    { "phaseMix", "FILTER / PHASE knob" },
    { "phaseNotch", "FILTER / NOTCH knob" },
    { "filterEnvAmount", "FILTER / ENV knob" },
    { "filterAttack", "FILTER / A knob" },
    { "filterDecay", "FILTER / D knob" },
    { "filterSustain", "FILTER / S knob" },
    { "filterRelease", "FILTER / R knob" },
    { "filterModel", "FILTER / Filter model dropdown" },
    { "filterEnabled", "FILTER / Filter enable dot" },
    { "ampAttack", "AMP / A knob" },
    { "ampDecay", "AMP / D knob" },
    { "ampSustain", "AMP / S knob" },
    { "ampRelease", "AMP / R knob" },
    { "drive", "DRIVE / AMOUNT knob" },
    { "drive", "DRIVE / curve thumbnail" },
    { "driveMix", "DRIVE / MIX knob" },
    { "feedbackAmount", "DRIVE / FDBK knob" },
    { "driveMode", "DRIVE / Drive mode dropdown" },
    { "lfo1Rate", "LFO / RATE knob" },
    { "lfo1Rate", "LFO / preview" },
    { "lfo1Depth", "LFO / DEPTH knob" },
    { "lfo1Shape", "LFO / cells" },
    { "lfo1Sync", "LFO / LFO mode dropdown" },
    };
    return rows;
}

/** The parameters of `processor` whose values differ from `before`. */
inline std::set<juce::String> movedSince (OrvanthAudioProcessor& processor, const std::map<juce::String, float>& before)
{
    // Compares normalised values with a tolerance of 1e-6. `std::map::at` throws
    // `std::out_of_range` for an ID missing from `before`, so `before` should come from `snapshot`
    // on the same processor.
    std::set<juce::String> moved;
    for (auto* p : processor.getParameterList())
        if (std::abs (p->getValue() - before.at (p->paramID)) > 1.0e-6f)
            moved.insert (p->paramID);
    return moved;
}

/** Every parameter's normalised value by identifier. */
inline std::map<juce::String, float> snapshot (OrvanthAudioProcessor& processor)
{
    std::map<juce::String, float> values;
    for (auto* p : processor.getParameterList())
        values[p->paramID] = p->getValue();
    return values;
}

/** The phase filter model chosen, so that PHASE and NOTCH are on show: the model the page's
    walks use. */
inline void choosePhaseFilterModel (orvanth::ui::Editor& editor, OrvanthAudioProcessor& processor)
{
    // `setValueNotifyingHost` takes a normalised value, so the plain model index 3 is converted
    // first. The panel is then refreshed so that it shows this model before the controls are
    // collected. The reference `dynamic_cast` throws `std::bad_cast` if the panel is of another
    // type.
    auto* model = processor.parameterTree.getParameter ("filterModel");
    model->setValueNotifyingHost (model->convertTo0to1 (3.0f));
    dynamic_cast<VoiceFilterPanel&> (editor.getCanvas().getFilterPanel()).refreshFromParameters();
}

/** The controls of the eight cards as they show now, in the cards' order. */
inline std::vector<Control> pageControls (orvanth::ui::Editor& editor)
{
    auto& page = editor.getCanvas();
    // The order of these pairs sets the order in which controls are collected. The names here are
    // the prefixes used in `table()`.
    std::pair<const char*, juce::Component*> cards[] { { "OSC 1", &page.getOsc1Card() },   { "OSC LINK", &page.getDetuneBar() },
                                                       { "OSC 2", &page.getOsc2Card() },   { "SUB/NOISE", &page.getSourceStrip() },
                                                       { "FILTER", &page.getFilterPanel() }, { "AMP", &page.getAmpPanel() },
                                                       { "DRIVE", &page.getDriveCard() },   { "LFO", &page.getLfoCard() } };
    std::vector<Control> controls;
    // Each card is passed both as the tree to walk and as the frame of reference for shown-ness
    // and for column positions.
    for (auto& [name, card] : cards)
        collect (*card, *card, name, controls);
    return controls;
}

/** Turns every control of the eight cards of `editor`, with the phase filter model chosen
    first, and DETUNE turned once more after the walk has switched its unit to hertz; the
    parameters each control moved. */
inline std::map<juce::String, std::set<juce::String>> turnEveryControl (orvanth::ui::Editor& editor, OrvanthAudioProcessor& processor)
{
    auto& page = editor.getCanvas();
    choosePhaseFilterModel (editor, processor);
    // Controls are collected once, before any are turned. Widgets that only appear after a mode
    // change are not in this list.
    const auto controls = pageControls (editor);

    std::map<juce::String, std::set<juce::String>> moved;
    for (auto& control : controls)
    {
        // A fresh snapshot before each turn means every change is charged to exactly one control.
        const auto before = snapshot (processor);
        control.turn();
        // Lets changes that arrive after `turn()` returns still count under this control rather
        // than the next one.
        widgettest::runMessages (30);
        for (auto& id : movedSince (processor, before))
            moved[control.name].insert (id);
    }

    // The unit switched to hertz by the walk: DETUNE now edits the hertz offset.
    auto& bar = dynamic_cast<DetuneBar&> (page.getDetuneBar());
    // Only when the walk has left DETUNE bound to the hertz parameter. Otherwise no "(Hz)" entry
    // is recorded, and the test's `ASSERT` on that entry fails.
    if (bar.getBoundDetuneId() == "osc2DetuneHz")
    {
        const auto before = snapshot (processor);
        // 7.5 is set directly as the knob's value, and the moved IDs are filed under the
        // hertz-specific control name that `table()` uses.
        bar.getDetuneKnob().setValue (7.5, juce::sendNotificationSync);
        for (auto& id : movedSince (processor, before))
            moved["OSC LINK / DETUNE knob (Hz)"].insert (id);
    }
    return moved;
}
} // namespace pagecontrols
