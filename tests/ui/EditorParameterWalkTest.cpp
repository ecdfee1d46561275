// The finished editor end to end, in a window on the desktop: every parameter that has a
// control (the synth page's cards, the header bar, the matrix slide-out's rows) is changed
// through that control and the processor's value moves; every other parameter is named
// here as changing only through presets, states and the host.
#include "EditorWindow.h"
#include "core/parameters/ParameterFacts.h"
#include "support/HeadlessDisplay.h"
#include "support/PaletteScope.h"
#include "support/TemporaryHome.h"
#include "ui/EditorFactory.h"
#include "ui/chrome/Header.h"
#include "ui/modulation/MatrixSlideOut.h"
#include "ui/modulation/ModulationSourceNames.h"
#include "ui/modulation/RoutingRow.h"
#include "ui/page/SynthPageControlTable.h"

#include <gtest/gtest.h>

#include <memory>

using orvanth::ui::Editor;

namespace
{
/** A control outside the synth page: the parameter it edits and how to turn it. */
struct WindowControl
{
    juce::String parameterId;
    juce::String name;
    std::function<void()> turn;
};

/** Parameters with no control in the editor: they change through presets, states and the host. */
const char* const parametersWithoutControl[] {
    "osc1PulseWidth", "syncOsc1", "osc2PulseWidth", "syncOsc2",                  // oscillators
    "subOctave", "subSemitone", "subFine", "subDcwDepth",                        // sub oscillator
    "mode", "velToDrive", "velToFilterEnv",                                      // voice and velocity
    "driveGain", "driveAutoMakeup", "drivePosition", "feedbackTone", "feedbackPosition", // drive and feedback
    "phaseStereo", "stereoMode", "reeseBeat", "reeseSpread", "reeseLock",        // stereo and detune lock
    "monoLowEnabled", "monoLowFreq",                                             // output
    "lfo1Phase", "lfo1Retrig",                                                   // LFO
};

/** Picks the first item of a row's source menu that is not the current source. */
void pickAnotherSource (orvanth::ui::widgets::RoutingRow& row)
{
    auto menu = row.createSourceMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isTicked && it.getItem().action != nullptr && it.getItem().text != "OFF")
        {
            it.getItem().action();
            return;
        }
}

class EditorParameterWalk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor = editorwindow::openOnDesktop (processor);
        ASSERT_NE (editor, nullptr);
    }

    void TearDown() override
    {
        if (editor != nullptr)
            editor->removeFromDesktop();
        editor.reset();
        widgettest::runMessages (30);
    }

    /** The header's controls and the four matrix rows, in the order they are turned. */
    std::vector<WindowControl> windowControls()
    {
        auto& header = editor->getHeader();
        std::vector<WindowControl> controls {
            { "octave", "header / +1", [&header] { header.getOctaveUp().triggerClick(); } },
            { "glideTime", "header / GLIDE chip", [&header]
              {
                  auto& chip = header.getGlideChip();
                  chip.setValue (chip.getMinimum() + (chip.getMaximum() - chip.getMinimum()) * 0.4, juce::sendNotificationSync);
              } },
            { "legato", "header / LEGATO switch", [&header] { header.getLegatoSwitch().triggerClick(); } },
            { "outputGain", "header / MASTER chip", [&header]
              {
                  auto& chip = header.getMasterChip();
                  chip.setValue (chip.getMinimum() + (chip.getMaximum() - chip.getMinimum()) * 0.3, juce::sendNotificationSync);
              } },
            { "lfoSyncBpm", "header / tempo readout", [&header]
              {
                  auto& display = header.getTempoDisplay();
                  display.beginEdit();
                  if (auto* text = display.getEditor())
                  {
                      text->setText ("133", true);
                      text->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
                  }
              } },
        };

        for (int slot = 1; slot <= numModSlots; ++slot)
        {
            auto& row = editor->getMatrixSlideOut().getRow (slot);
            const auto prefix = "matrix row " + juce::String (slot) + " / ";
            controls.push_back ({ slotParameterId (slot, SlotField::source), prefix + "source pill", [&row] { pickAnotherSource (row); } });
            controls.push_back ({ slotParameterId (slot, SlotField::destination), prefix + "destination dropdown", [&row]
                                  {
                                      auto& combo = row.getDestinationDropdown().getComboBox();
                                      for (int i = combo.getNumItems(); --i >= 0;)
                                          if (combo.getItemId (i) != combo.getSelectedId())
                                          {
                                              combo.setSelectedId (combo.getItemId (i), juce::sendNotificationSync);
                                              break;
                                          }
                                  } });
            controls.push_back ({ slotParameterId (slot, SlotField::amount), prefix + "amount bar", [&row]
                                  {
                                      auto& bar = row.getAmountBar();
                                      const auto y = (float) bar.getHeight() / 2.0f, w = (float) bar.getWidth();
                                      widgettest::dragThrough (bar, { w * 0.5f, y }, { { w * 0.6f, y }, { w * 0.7f, y }, { w * 0.8f, y } });
                                  } });
            controls.push_back ({ slotParameterId (slot, SlotField::curve), prefix + "curve cells", [&row]
                                  {
                                      if (auto* curve = row.getCurveControl())
                                          for (int i = curve->getNumCells(); --i >= 0;)
                                              if (! curve->getCell (i).getToggleState())
                                              {
                                                  curve->getCell (i).triggerClick();
                                                  break;
                                              }
                                  } });
        }
        return controls;
    }

    TemporaryHome home;
    PaletteScope palette;
    OrvanthAudioProcessor processor { &orvanth::ui::createEditor };
    std::unique_ptr<Editor> editor;
};
} // namespace

TEST_F (EditorParameterWalk, EveryParameterWithAControlMovesThroughItAndTheRestAreNamed)
{
    std::set<juce::String> controlled;

    // The synth page's cards, in the main view.
    ASSERT_EQ (editor->getView(), Editor::main);
    auto moved = pagecontrols::turnEveryControl (*editor, processor);
    for (auto& [parameter, control] : pagecontrols::table())
    {
        controlled.insert (parameter);
        EXPECT_TRUE (moved[control].count (parameter) > 0) << control << " moves " << parameter;
    }

    // The header bar, then the matrix slide-out's rows with the slide-out open.
    for (auto& control : windowControls())
    {
        if (control.name.startsWith ("matrix") && editor->getView() != Editor::matrix)
        {
            editor->setView (Editor::matrix);
            widgettest::runMessages (50);
            ASSERT_TRUE (editor->getMatrixSlideOut().isShowing());
        }
        controlled.insert (control.parameterId);
        const auto before = pagecontrols::snapshot (processor);
        control.turn();
        widgettest::runMessages (30);
        const auto changed = pagecontrols::movedSince (processor, before);
        EXPECT_TRUE (changed.count (control.parameterId) > 0) << control.name << " moves " << control.parameterId;
        for (auto& id : changed)
            EXPECT_EQ (id, control.parameterId) << control.name << " moved " << id;
    }

    // Every parameter is either reached through a control or named as having none.
    std::set<juce::String> withoutControl (std::begin (parametersWithoutControl), std::end (parametersWithoutControl));
    std::set<juce::String> all;
    for (auto* p : processor.getParameterList())
    {
        all.insert (p->paramID);
        EXPECT_TRUE (controlled.count (p->paramID) + withoutControl.count (p->paramID) == 1)
            << p->paramID << (controlled.count (p->paramID) > 0 ? " has a control and is named as having none" : " has no control and is not named");
    }
    for (auto& id : withoutControl)
        EXPECT_TRUE (all.count (id) > 0) << id << " is not a parameter";
    for (auto& id : controlled)
        EXPECT_TRUE (all.count (id) > 0) << id << " is not a parameter";
}
