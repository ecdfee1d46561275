// Where a user's pointer goes to turn each control of the editor, for tests that drive
// the editor from outside its module or process (the hosted VST3 bundle, the standalone
// program) with real window-system events.
//
//   OrvanthControlMap [scale]
//
// Builds the editor at the given display scale and prints one step per line, fields
// separated by tabs, coordinates in the window's pixels from its top-left corner:
//   size    <width> <height>
//   step    <parameters> <control> click <x> <y>
//   step    <parameters> <control> drag <x1> <y1> <x2> <y2>
//   step    <parameters> <control> wheel <x> <y> <notches>  mouse wheel, positive turns up
//   step    <parameters> <control> edit <x> <y> <text>      double-click, type, Return
//   step    <parameters> <control> menu <x> <y> <item> <items> <downs>
//           click, pick item (0-based, of <items>) by pressing Down <downs> times and Return
// <parameters> is a comma-separated list of the identifiers the step must move (the
// first is the one the control edits), or "-" for a step that only opens a view.
// The steps are in the order they are to be taken: the filter model is turned to the
// phase model first (the page's other positions are measured with it), and DETUNE is
// turned again after its unit has switched to hertz.
#include "core/parameters/ParameterFacts.h"
#include "ui/Editor.h"
#include "ui/EditorFactory.h"
#include "ui/chrome/Header.h"
#include "ui/chrome/StatusFooter.h"
#include "ui/modulation/MatrixSlideOut.h"
#include "ui/modulation/RoutingRow.h"
#include "ui/page/SynthPageControlTable.h"

#include <iostream>
#include <map>
#include <memory>
#include <vector>

namespace
{
using orvanth::ui::Editor;

/** How far a knob is dragged, in logical pixels. */
constexpr float knobDragDistance = 40.0f;
/** Wheel notches that turn a chip: each moves it by at least one step of its parameter. */
constexpr int chipWheelNotches = 3;

struct MapWriter
{
    Editor& editor;

    juce::Point<int> at (juce::Component& c, juce::Point<float> local) const
    {
        return editor.getLocalPoint (&c, local).roundToInt();
    }

    juce::Point<int> centre (juce::Component& c) const { return at (c, c.getLocalBounds().toFloat().getCentre()); }

    void step (const juce::String& parameters, const juce::String& control, const juce::String& gesture)
    {
        std::cout << "step\t" << parameters << "\t" << control << "\t" << gesture << "\n";
    }

    static juce::String xy (juce::Point<int> p) { return juce::String (p.x) + "\t" + juce::String (p.y); }

    void click (const juce::String& parameters, const juce::String& control, juce::Point<int> p)
    {
        step (parameters, control, "click\t" + xy (p));
    }

    void drag (const juce::String& parameters, const juce::String& control, juce::Component& c, juce::Point<float> from, juce::Point<float> to)
    {
        step (parameters, control, "drag\t" + xy (at (c, from)) + "\t" + xy (at (c, to)));
    }

    /** A popup menu opened on `c`, its top-level item at `index` picked with the keyboard.
        The menu opens with the item of `initialId` highlighted (none for 0); Down moves to
        the next item that can be picked, wrapping at the end, as the menu window does. */
    void menu (const juce::String& parameters, const juce::String& control, juce::Component& c,
               const juce::PopupMenu& popup, int index, int initialId)
    {
        std::vector<bool> pickable;
        int start = -1;
        for (juce::PopupMenu::MenuItemIterator it (popup); it.next();)
        {
            const auto& item = it.getItem();
            if (initialId != 0 && item.itemID == initialId)
                start = (int) pickable.size();
            pickable.push_back (item.isEnabled && ((item.itemID != 0 && ! item.isSectionHeader && item.customComponent == nullptr)
                                                   || (item.subMenu != nullptr && item.subMenu->getNumItems() > 0)));
        }

        const int count = (int) pickable.size();
        const int span = start < 0 ? index + 1 : (index - start + count) % count;
        int downs = 0;
        for (int k = 1; k <= span; ++k)
            if (pickable[(size_t) ((start + k + count) % count)])
                ++downs;

        step (parameters, control, "menu\t" + xy (centre (c)) + "\t" + juce::String (index) + "\t"
                                       + juce::String ((int) pickable.size()) + "\t" + juce::String (downs));
    }

    /** A knob dragged up, or down when it already sits in the upper half. A chip moves by
        the speed of a drag, so a slow one can stay within a step: it is turned by the wheel. */
    void dragSlider (const juce::String& parameters, const juce::String& control, juce::Slider& slider)
    {
        const auto middle = slider.getLocalBounds().toFloat().getCentre();
        const bool upper = slider.valueToProportionOfLength (slider.getValue()) > 0.5;
        if (slider.getVelocityBasedMode())
            step (parameters, control, "wheel\t" + xy (centre (slider)) + "\t" + juce::String (upper ? -chipWheelNotches : chipWheelNotches));
        else
            drag (parameters, control, slider, middle, middle.translated (0.0f, upper ? knobDragDistance : -knobDragDistance));
    }

    /** The last item of a combo box that is not the one selected, or the given item. */
    void pickInCombo (const juce::String& parameters, const juce::String& control, juce::ComboBox& combo, int item = -1)
    {
        if (item < 0)
            for (int i = combo.getNumItems(); --i >= 0;)
                if (combo.getItemId (i) != combo.getSelectedId())
                {
                    item = i;
                    break;
                }

        // The item's place among the menu's entries, which may hold headings and separators.
        auto& popup = *combo.getRootMenu();
        int index = 0;
        for (juce::PopupMenu::MenuItemIterator it (popup); it.next(); ++index)
            if (it.getItem().itemID == combo.getItemId (item))
                break;
        menu (parameters, control, combo, popup, index, combo.getSelectedId());
    }

    /** The cell a click changes to: the first one not on (the last one for `fromEnd`). */
    void clickCell (const juce::String& parameters, const juce::String& control, kivrel::widgets::SegmentedControl& segments, bool fromEnd)
    {
        for (int n = 0; n < segments.getNumCells(); ++n)
        {
            const int i = fromEnd ? segments.getNumCells() - 1 - n : n;
            if (! segments.getCell (i).getToggleState())
            {
                click (parameters, control, centre (segments.getCell (i)));
                return;
            }
        }
    }
};

/** The identifiers a page control moves, by the page's table (first the one it edits). */
juce::String parametersOf (const juce::String& control)
{
    juce::StringArray ids;
    for (auto& [parameter, name] : pagecontrols::table())
        if (control == name)
            ids.addIfNotAlreadyThere (parameter);
    return ids.isEmpty() ? juce::String ("-") : ids.joinIntoString (",");
}

/** The filter model turned to the phase model, from the model the editor shows at the start. */
void writeFilterModelStep (MapWriter& out, Editor& editor)
{
    for (auto& control : pagecontrols::pageControls (editor))
        if (control.name == "FILTER / Filter model dropdown")
            if (auto* dropdown = dynamic_cast<kivrel::widgets::ChoiceDropdown*> (control.component))
                out.pickInCombo (parametersOf (control.name), control.name, dropdown->getComboBox(), 3);
}

/** The cards' controls, measured with the phase model chosen. */
void writePageSteps (MapWriter& out, Editor& editor)
{
    using namespace kivrel::widgets;
    using namespace orvanth::ui::widgets;
    const auto controls = pagecontrols::pageControls (editor);

    juce::StringArray waveCellsDone;
    for (auto& control : controls)
    {
        auto* c = control.component;
        const auto ids = parametersOf (control.name);
        if (control.name == "FILTER / Filter model dropdown")
            continue;

        // A wave is one cell among ten: the first one not chosen now.
        if (auto* cell = dynamic_cast<WaveCell*> (c))
        {
            if (cell->getToggleState() || waveCellsDone.contains (control.name))
                continue;
            waveCellsDone.add (control.name);
        }

        if (auto* slider = dynamic_cast<juce::Slider*> (c))
            out.dragSlider (ids, control.name, *slider);
        else if (auto* segments = dynamic_cast<SegmentedControl*> (c))
            out.clickCell (ids, control.name, *segments, true);
        else if (auto* dropdown = dynamic_cast<ChoiceDropdown*> (c))
            out.pickInCombo (ids, control.name, dropdown->getComboBox());
        else if (auto* strip = dynamic_cast<FilterResponseStrip*> (c))
            out.drag (ids, control.name, *strip, strip->cutoffHandlePosition(), strip->getPlotArea().toFloat().getCentre());
        else if (dynamic_cast<LfoPreviewStrip*> (c) != nullptr)
            out.drag (ids, control.name, *c, { 80.0f, 60.0f }, { 60.0f, 80.0f });
        else if (dynamic_cast<DriveThumbnail*> (c) != nullptr)
            out.drag (ids, control.name, *c, { 40.0f, 30.0f }, { 40.0f, 0.0f });
        else
            out.click (ids, control.name, out.centre (*c)); // switches, dots, wave cells

        // After the unit cells, the same knob edits the offset in hertz.
        if (control.name == "OSC LINK / DETUNE cells")
        {
            auto& bar = dynamic_cast<orvanth::ui::widgets::DetuneBar&> (editor.getCanvas().getDetuneBar());
            out.dragSlider ("osc2DetuneHz", "OSC LINK / DETUNE knob (Hz)", bar.getDetuneKnob());
        }
    }
}

void writeHeaderSteps (MapWriter& out, Editor& editor)
{
    auto& header = editor.getHeader();
    out.click ("octave", "header / +1", out.centre (header.getOctaveUp()));
    out.dragSlider ("glideTime", "header / GLIDE chip", header.getGlideChip());
    out.click ("legato", "header / LEGATO switch", out.centre (header.getLegatoSwitch()));
    out.dragSlider ("outputGain", "header / MASTER chip", header.getMasterChip());
    out.step ("lfoSyncBpm", "header / tempo readout", "edit\t" + MapWriter::xy (out.centre (header.getTempoDisplay())) + "\t133");
}

void writeMatrixSteps (MapWriter& out, Editor& editor)
{
    out.click ("-", "footer / MATRIX", out.centre (editor.getFooter().getMatrixButton()));
    editor.setView (Editor::matrix);

    for (int slot = 1; slot <= numModSlots; ++slot)
    {
        auto& row = editor.getMatrixSlideOut().getRow (slot);
        const auto prefix = "matrix row " + juce::String (slot) + " / ";

        // The first source that is neither the current one nor OFF.
        auto sources = row.createSourceMenu();
        int item = 0, pick = -1;
        for (juce::PopupMenu::MenuItemIterator it (sources); it.next(); ++item)
            if (pick < 0 && ! it.getItem().isTicked && it.getItem().text != "OFF")
                pick = item;
        out.menu (slotParameterId (slot, SlotField::source), prefix + "source pill", row.getSourcePill(), sources, pick, 0);

        out.pickInCombo (slotParameterId (slot, SlotField::destination), prefix + "destination dropdown",
                         row.getDestinationDropdown().getComboBox());

        auto& bar = row.getAmountBar();
        const auto y = (float) bar.getHeight() / 2.0f, w = (float) bar.getWidth();
        out.drag (slotParameterId (slot, SlotField::amount), prefix + "amount bar", bar, { w * 0.5f, y }, { w * 0.8f, y });

        if (auto* curve = row.getCurveControl())
            out.clickCell (slotParameterId (slot, SlotField::curve), prefix + "curve cells", *curve, true);
    }
}
} // namespace

int main (int argc, char** argv)
{
    const float scale = argc > 1 ? (float) std::atof (argv[1]) : 1.0f;

    // The editor reads and may write its settings: keep them away from the user's own.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("orvanth-map", "");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        OrvanthAudioProcessor processor { &orvanth::ui::createEditor };
        std::unique_ptr<Editor> editor (dynamic_cast<Editor*> (processor.createEditor()));
        if (editor == nullptr)
            result = 1;
        else
        {
            editor->setDisplayScale (scale);

            // The filter model first: the positions of the other steps are those of the phase model.
            MapWriter out { *editor };
            std::cout << "size\t" << editor->getWidth() << "\t" << editor->getHeight() << "\n";
            writeFilterModelStep (out, *editor);
            pagecontrols::choosePhaseFilterModel (*editor, processor);
            writePageSteps (out, *editor);
            writeHeaderSteps (out, *editor);
            writeMatrixSteps (out, *editor);
            editor.reset();
        }
    }
    home.deleteRecursively();
    return result;
}
