// Where a user's pointer goes to turn each control of the editor, for tests that drive
// the editor from outside its module or process (the hosted VST3 bundle, the standalone
// program) with real window-system events.
//
//   OrvanthControlMap [scale] [road | parameters]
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
//
// With "road", it prints the preset road's map instead (see RoadPoints.h): "size", then
//   road    <parameters> <point> click|drag|wheel <numbers>
//   road    - <point> popup <x> <y> <item> <items> <downs>   secondary click, then as a menu
//   fact    <name> <values...>
// "dialog file name" is in the pixels of the file dialog (fact "dialog": title, size).
//
// With "parameters", it prints the processor's parameters in their order (the order a
// host sees them in): one line "parameter <index> <identifier> <name>" each.
#include "core/parameters/ParameterFacts.h"
#include "ui/Editor.h"
#include "ui/browser/BrowseView.h"
#include "ui/browser/PresetList.h"
#include "ui/EditorFactory.h"
#include "ui/chrome/Header.h"
#include "ui/chrome/StatusFooter.h"
#include "ui/modulation/MatrixSlideOut.h"
#include "ui/modulation/RoutingRow.h"
#include "ui/page/SynthPageControlTable.h"

#include "MapWriter.h"
#include "RoadPoints.h"
#include "support/UniqueFolder.h"

#include <iostream>
#include <map>
#include <memory>
#include <string>

namespace
{
using orvanth::ui::Editor;
using controlmap::MapWriter;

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
void writeParameters (OrvanthAudioProcessor& processor)
{
    int index = 0;
    for (auto* parameter : processor.getParameters())
    {
        const auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        std::cout << "parameter\t" << index++ << "\t" << (withId != nullptr ? withId->getParameterID() : juce::String ("-")) << "\t"
                  << parameter->getName (256) << "\n";
    }
}
} // namespace

int main (int argc, char** argv)
{
    const float scale = argc > 1 ? (float) std::atof (argv[1]) : 1.0f;
    const std::string mode = argc > 2 ? argv[2] : "";

    // The editor reads and may write its settings: keep them away from the user's own.
    const auto home = makeUniqueFolder ("orvanth-map");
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

            // Where a secondary click opens a menu that changes nothing when dismissed, in
            // each view: a driver waits for it to know that the program has handled every
            // event before. The preset name's menu while the header shows (main, matrix and
            // settings), the search box's own menu in the browser, which covers the header.
            const auto& strip = editor->getHeader().getNavStrip();
            const auto name = editor->getLocalPoint (&strip, strip.getNameArea().toFloat().getCentre()).roundToInt();
            auto& search = editor->getBrowser().getImpl().getList().getSearchBox();
            const auto searchCentre = editor->getLocalPoint (&search, search.getLocalBounds().toFloat().getCentre()).roundToInt();
            std::cout << "sync\tmain\t" << name.x << "\t" << name.y << "\n";
            std::cout << "sync\tbrowse\t" << searchCentre.x << "\t" << searchCentre.y << "\n";

            if (mode == "road")
                controlmap::writeRoadPoints (*editor);
            else if (mode == "parameters")
                writeParameters (processor);
            else
            {
                // The filter model first: the positions of the other steps are those of the phase model.
                MapWriter out { *editor };
                std::cout << "size\t" << editor->getWidth() << "\t" << editor->getHeight() << "\n";
                writeFilterModelStep (out, *editor);
                pagecontrols::choosePhaseFilterModel (*editor, processor);
                writePageSteps (out, *editor);
                writeHeaderSteps (out, *editor);
                writeMatrixSteps (out, *editor);
            }
            editor.reset();
        }
    }
    home.deleteRecursively();
    return result;
}
