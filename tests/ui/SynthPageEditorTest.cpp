/*
 * Drives the synth page of a real editor opened on a headless desktop, acting as a user would and
 * then reading the processor's parameter tree to confirm that each control reached its parameter.
 * The fixture's helpers turn a knob to the far side of its range, drag an envelope's release
 * handle, or do both for a whole envelope. Each move is counted in turned, so the first test can
 * check that no control was skipped. The second test repaints the editor at several display scales
 * and looks for painted pixels in the amp envelope graph.
 */
#include "EditorWindow.h"
#include "core/processor/OrvanthAudioProcessor.h"
#include "support/HeadlessDisplay.h"
#include "support/PaintProbe.h"
#include "support/TemporaryHome.h"
#include "support/WidgetTestProcessor.h"
#include "ui/Editor.h"
#include "ui/EditorFactory.h"
#include "ui/modulation/ModulationAssignment.h"

#include <gtest/gtest.h>

#include <memory>

using orvanth::ui::Editor;
using namespace orvanth::ui::widgets;

namespace
{
class SynthPageInEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor = editorwindow::openOnDesktop (processor, 30);
        // A null editor ends the test here, before any test body dereferences it.
        ASSERT_NE (editor, nullptr);
    }

    void TearDown() override
    {
        // Destroying the editor before pumping 30 message rounds lets anything it posted while
        // closing run while the processor still exists.
        editor.reset();
        widgettest::runMessages (30);
    }

    juce::RangedAudioParameter& param (const juce::String& id) { return *processor.parameterTree.getParameter (id); }

    /** Turns a knob or chip as a user would, to a far position, and checks its parameter followed. */
    void turn (juce::Slider& control, const juce::String& id)
    {
        auto& p = param (id);
        const float before = p.getValue();
        // The control jumps to the far side of its length from where the parameter sits: a
        // parameter at 0.6 sends the control to 0.2, and one at 0.1 sends it to 0.8, so an
        // unchanged value means the control is not connected.
        const double target = before < 0.5f ? 0.8 : 0.2;
        control.setValue (control.proportionOfLengthToValue (target), juce::sendNotificationSync);
        EXPECT_NE (p.getValue(), before) << id;
        // The parameter's normalised value must also track the control's proportional position to
        // within 0.05.
        EXPECT_NEAR (p.getValue(), control.valueToProportionOfLength (control.getValue()), 0.05) << id;
        ++turned;
    }

    /** Drags an envelope graph's release handle to the left. */
    void dragRelease (AdsrRow& graph, const juce::String& releaseId)
    {
        // One timer tick is run by hand before handlePoints is read; element 3 is taken as the
        // release handle, and a 30-pixel drag to the left must shorten the release.
        graph.timerCallback();
        const float before = param (releaseId).getValue();
        const auto handle = graph.handlePoints()[3];
        widgettest::dragThrough (graph, handle, { handle.translated (-30.0f, 0.0f) });
        EXPECT_LT (param (releaseId).getValue(), before) << releaseId;
        ++turned;
    }

    void turnEnvelope (AdsrEnvelopeEditor& envelope, const juce::String& prefix)
    {
        // Knob i of the row is paired with stage i, so the parameter id is the prefix plus the
        // stage name, e.g. "ampAttack" for knob 0 of the amp envelope.
        const char* stages[] { "Attack", "Decay", "Sustain", "Release" };
        for (int i = 0; i < 4; ++i)
            turn (envelope.getKnobRow().getKnob (i), prefix + stages[i]);
        dragRelease (envelope.getGraphRow(), prefix + "Release");
    }

    // Members are built in declaration order, so the temporary home is in place before the
    // processor and outlives it, and the editor is destroyed first.
    TemporaryHome home;
    OrvanthAudioProcessor processor { &orvanth::ui::createEditor };
    std::unique_ptr<Editor> editor;
    int turned = 0;
};
} // namespace

TEST_F (SynthPageInEditor, EveryControlOfTheFourCardsMovesItsParameter)
{
    auto& page = editor->getCanvas();
    // The page sits 24 pixels in from each side of the 1332-pixel-wide editor: 24 + 1284 + 24.
    EXPECT_EQ (page.getBounds(), juce::Rectangle<int> (24, 132, 1284, 636));

    for (auto* card : { &page.getOsc1Card(), &page.getOsc2Card() })
    {
        const auto prefix = "osc" + juce::String (card->getOscIndex());
        // Each wave click is checked against both the choice parameter and the cell's toggle, and
        // the sequence ends on wave 0.
        for (int wave : { 3, 9, 1, 0 })
        {
            card->getWaveCell (wave).triggerClick();
            widgettest::runMessages (10);
            EXPECT_EQ (getChoiceIndex (processor.parameterTree, prefix + "Wave"), wave) << prefix;
            EXPECT_TRUE (card->getWaveCell (wave).getToggleState());
        }
        turn (card->getDcwKnob(), prefix + "DcwDepth");
        turn (card->getLevelKnob(), prefix + "Level");
        // Both cards' morph knobs are checked against the one shared "pdMorphAmount" parameter.
        turn (card->getMorphKnob(), "pdMorphAmount");
        turn (card->getSemitoneChip(), prefix + "Semitone");
        turn (card->getFineChip(), prefix + "Fine");
        turnEnvelope (card->getDcwEnvelope(), prefix + "Dcw");
    }

    turnEnvelope (page.getAmpPanel().getEnvelopeEditor(), "amp");

    auto& lfo = page.getLfoCard();
    turn (lfo.getRateKnob(), "lfo1Rate");
    turn (lfo.getDepthKnob(), "lfo1Depth");
    ASSERT_NE (lfo.getShapeSelector(), nullptr);
    for (int shape : { 2, 3, 1, 0 })
    {
        lfo.getShapeSelector()->getCell (shape).triggerClick();
        widgettest::runMessages (10);
        EXPECT_EQ (getChoiceIndex (processor.parameterTree, "lfo1Shape"), shape);
    }
    lfo.getModeSelector().getComboBox().setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ (getChoiceIndex (processor.parameterTree, "lfo1Sync"), 1);

    const float rateBefore = param ("lfo1Rate").getValue(), depthBefore = param ("lfo1Depth").getValue();
    // Dragging the preview 20 pixels left and 20 pixels down must lower both rate and depth.
    widgettest::dragThrough (lfo.getPreview(), { 80.0f, 60.0f }, { { 60.0f, 80.0f } });
    EXPECT_LT (param ("lfo1Rate").getValue(), rateBefore);
    EXPECT_LT (param ("lfo1Depth").getValue(), depthBefore);

    lfo.getSourceChip().applyMenuResult (109);   // Drive
    EXPECT_EQ (getChoiceIndex (processor.parameterTree, "mod2Source"), 5);
    EXPECT_EQ (getChoiceIndex (processor.parameterTree, "mod2Dest"), 2);

    // Each oscillator card counts five controls plus five envelope moves (four knobs and the
    // release drag), the amp envelope adds five more, and the LFO's rate and depth add two: 27 in
    // all.
    EXPECT_EQ (turned, 2 * (5 + 5) + 5 + 2);
}

TEST_F (SynthPageInEditor, ThePagePaintsAtEveryScale)
{
    auto& page = editor->getCanvas();
    for (float scale : { 0.75f, 1.0f, 1.25f, 1.5f })
    {
        editor->setDisplayScale (scale);
        const auto shot = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        // The snapshot grows with the display scale, e.g. from 1332 pixels at 1.0 to 999 at 0.75,
        // while the page's logical bounds stay fixed.
        EXPECT_EQ (shot.getWidth(), juce::roundToInt (1332 * scale));
        EXPECT_EQ (page.getBounds(), juce::Rectangle<int> (24, 132, 1284, 636)) << "logical bounds at " << scale;
        // The amp card's graph shows its envelope line.
        const auto graph = page.getAmpPanel().getEnvelopeEditor().getGraphRow().getScreenBounds()
                               .translated (-editor->getScreenX(), -editor->getScreenY());
        // Pixels are counted in editor-local coordinates, which are found by subtracting the
        // editor's screen position from the graph's screen bounds.
        EXPECT_GT (paint::countPaintedPixels (shot, graph), 0) << scale;
    }
}
