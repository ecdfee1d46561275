/*
 * Checks AdsrEnvelopeEditor and its AdsrRow on the amp envelope. The editor splits its area into a
 * graph row, a knob row and an optional side component according to the card's size. A row lays
 * out its graph band and knobs, places four handles from the stage values, and maps handle drags
 * to values written without gestures, while knob turns are single gestures. The row reads the
 * parameters only when timerCallback polls them, so after setting values each check calls it
 * before reading handlePoints. Further checks cover drawing, the repaint area and the side
 * component's lifetime.
 */
#include "core/processor/OrvanthAudioProcessor.h"
#include "support/WidgetTestProcessor.h"
#include "ui/style/Palette.h"
#include "ui/cards/AdsrEnvelopeEditor.h"

#include <gtest/gtest.h>

#include <memory>

using namespace orvanth::ui::widgets;

namespace
{
class EnvelopeEditor : public ::testing::Test
{
protected:
    std::unique_ptr<AdsrEnvelopeEditor> makeEditor()
    {
        // The editor and row are built on this processor's tree with the amp envelope's parameter
        // facts; this fixture has no modulation context.
        return std::make_unique<AdsrEnvelopeEditor> (tree, ParameterFacts::ampEnvelope);
    }

    std::unique_ptr<AdsrRow> makeRow()
    {
        return std::make_unique<AdsrRow> (tree, ParameterFacts::ampEnvelope);
    }

    juce::RangedAudioParameter& param (const juce::String& id) { return *tree.getParameter (id); }

    // Writes a normalised value directly, with no conversion from real units.
    void setNormalised (const juce::String& id, float v) { param (id).setValueNotifyingHost (v); }

    OrvanthAudioProcessor processor;
    juce::AudioProcessorValueTreeState& tree = processor.parameterTree;
};

void expectPoint (juce::Point<float> actual, juce::Point<float> expected, const char* what)
{
    EXPECT_NEAR (actual.x, expected.x, 0.01f) << what;
    EXPECT_NEAR (actual.y, expected.y, 0.01f) << what;
}
} // namespace

TEST_F (EnvelopeEditor, SplitsItsAreaAsEachCardAsksForIt)
{
    struct Case
    {
        const char* card;
        int width, height, minGraph, maxGraph;
        bool withSide;
        juce::Rectangle<int> graphRow, knobRow, side;
        juce::Rectangle<float> envelope;
    };
    // The knob row is 88 high and sits 8 below the graph row, which takes the rest: 234 - 88 - 8 =
    // 138 for amp, and 126 - 96 = 30 for the oscillator. A side component takes 52 pixels plus an
    // 8-pixel gap on the left of the knob row. At 96 high there is no room for the 44-pixel
    // minimum, so the graph row is empty and the knobs fill the editor. The envelope is inset by 8
    // on each side, with its height not going below 0.
    const Case cases[] {
        { "amp", 280, 234, 44, 158, false, { 0, 0, 280, 138 }, { 0, 146, 280, 88 }, {}, { 8, 8, 264, 122 } },
        { "oscillator", 172, 126, 30, 54, false, { 0, 0, 172, 30 }, { 0, 38, 172, 88 }, {}, { 8, 8, 156, 14 } },
        { "filter", 280, 234, 44, 96, true, { 0, 0, 280, 138 }, { 60, 146, 220, 88 }, { 0, 146, 52, 88 }, { 8, 8, 264, 122 } },
        { "knobs only", 280, 96, 44, 204, false, { 0, 0, 280, 0 }, { 0, 0, 280, 96 }, {}, { 8, 8, 264, 0 } },
        { "tall with side", 280, 300, 44, 204, true, { 0, 0, 280, 204 }, { 60, 212, 220, 88 }, { 0, 212, 52, 88 }, { 8, 8, 264, 188 } },
    };

    for (const auto& c : cases)
    {
        auto editor = makeEditor();
        juce::Component side;
        editor->setGraphHeightRange (c.minGraph, c.maxGraph);
        if (c.withSide)
            editor->setSideComponent (&side);
        editor->setSize (c.width, c.height);

        EXPECT_EQ (editor->getGraphRow().getBounds(), c.graphRow) << c.card;
        EXPECT_EQ (editor->getKnobRow().getBounds(), c.knobRow) << c.card;
        if (c.withSide)
        {
            EXPECT_EQ (side.getBounds(), c.side) << c.card;
        }
        EXPECT_EQ (editor->getGraphRow().envelopeArea(), c.envelope) << c.card;
        // The graph row is itself a row with knobs, kept hidden so that only the separate knob row
        // shows them.
        EXPECT_FALSE (editor->getGraphRow().getKnobRow().isVisible()) << c.card << ": the graph row's knobs stay hidden";
        EXPECT_TRUE (editor->getKnobRow().getKnobRow().isVisible() || c.knobRow.getHeight() < 44) << c.card;
    }
}

TEST_F (EnvelopeEditor, RowLayoutsWithAndWithoutAGraphBand)
{
    struct Case
    {
        const char* layout;
        bool showGraph, graphOnly;
        int height;
        juce::Rectangle<int> knobs;
        int gap;
        juce::Rectangle<float> envelope;
    };
    // With a band, the envelope is 72 high and the knobs are 96 high at y 88, which adds up to 8 +
    // 72 + 8 + 96 + 16 = 200. At 141 there is no band, and the knobs get a 4-pixel gap. A 40-pixel
    // row without a graph hides its knobs and draws the envelope across the row instead.
    const Case cases[] {
        { "band above the knobs", true, false, 200, { 8, 88, 264, 96 }, 8, { 8, 8, 264, 72 } },
        { "too low for a band", true, false, 141, { 8, 0, 264, 96 }, 4, {} },
        { "knobs only", false, false, 88, { 8, 0, 264, 88 }, 4, {} },
        { "thin row", false, false, 40, {}, 4, { 8, 4, 264, 32 } },
        { "graph only", true, true, 138, {}, 4, { 8, 8, 264, 122 } },
    };

    for (const auto& c : cases)
    {
        auto row = makeRow();
        row->setShowGraph (c.showGraph);
        row->setGraphOnly (c.graphOnly);
        row->setSize (280, c.height);
        EXPECT_EQ (row->getKnobRow().getBounds(), c.knobs) << c.layout;
        EXPECT_EQ (row->getKnobRow().isVisible(), ! c.knobs.isEmpty()) << c.layout;
        EXPECT_EQ (row->getKnobRow().getGap(), c.gap) << c.layout;
        EXPECT_EQ (row->envelopeArea(), c.envelope) << c.layout;
    }

    auto row = makeRow();
    // The bounds come in reversed. The smaller, 10, is raised to 16, and the maximum ends at 16
    // too.
    row->setGraphHeightRange (90, 10);
    EXPECT_EQ (row->getGraphMinHeight(), 16) << "the smaller bound, never below 16";
    EXPECT_EQ (row->getGraphMaxHeight(), 16);
    // The two flags are kept consistent: hiding the graph clears graph-only, and turning
    // graph-only on shows the graph.
    row->setShowGraph (false);
    EXPECT_FALSE (row->isGraphOnly());
    row->setGraphOnly (true);
    EXPECT_TRUE (row->isShowingGraph());
}

TEST_F (EnvelopeEditor, HandlesSitOnTheStageValues)
{
    auto row = makeRow();
    row->setGraphOnly (true);
    row->setSize (280, 138);   // envelope in (8, 8, 264, 122)

    // Before the first poll: 0.1, 0.1, 0.7, 0.2 over a total weight of 1.4.
    auto points = row->handlePoints();
    // Stage x positions are cumulative weights over the total, where attack, decay and release
    // weigh their normalised values and the sustain segment weighs 1. Here the decay end is at 0.2
    // / 1.4 of 264. The sustain y is 8 + (1 - 0.7) x 122, about 44.6. The release end sits at the
    // envelope's bottom right.
    expectPoint (points[0], { 8.0f + 0.1f / 1.4f * 264.0f, 8.0f }, "attack peak");
    expectPoint (points[1], { 8.0f + 0.2f / 1.4f * 264.0f, 8.0f + 0.3f * 122.0f }, "decay end");
    expectPoint (points[2], { 8.0f + 1.2f / 1.4f * 264.0f, 8.0f + 0.3f * 122.0f }, "sustain end");
    expectPoint (points[3], { 272.0f, 130.0f }, "release end");

    setNormalised ("ampAttack", 0.0f);
    setNormalised ("ampDecay", 1.0f);
    setNormalised ("ampSustain", 0.5f);
    setNormalised ("ampRelease", 1.0f);
    // Polling the parameters here is what makes the new values show in the handles.
    row->timerCallback();
    points = row->handlePoints();   // total 3: the sustain segment weighs 1
    expectPoint (points[0], { 8.0f, 8.0f }, "attack peak at 0");
    // Each segment is 264 / 3 = 88 pixels wide, and a sustain of 0.5 gives y = 8 + 61 = 69.
    expectPoint (points[1], { 8.0f + 88.0f, 69.0f }, "decay end");
    expectPoint (points[2], { 8.0f + 176.0f, 69.0f }, "sustain end");
    expectPoint (points[3], { 272.0f, 130.0f }, "release end");

    auto tiny = makeRow();
    tiny->setGraphOnly (true);
    // A 12-pixel row has an empty envelope area, so each handle is left at the origin.
    tiny->setSize (12, 12);
    for (auto p : tiny->handlePoints())
        EXPECT_EQ (p, juce::Point<float>()) << "no graph, no handles";
}

TEST_F (EnvelopeEditor, HandleDragsSetValuesWithoutGestures)
{
    auto row = makeRow();
    row->setGraphOnly (true);
    row->setSize (280, 138);
    setNormalised ("ampAttack", 0.2f);
    setNormalised ("ampDecay", 0.3f);
    setNormalised ("ampSustain", 0.5f);
    setNormalised ("ampRelease", 0.4f);
    row->timerCallback();
    // The handles are taken after the poll, so they sit on the values just written.
    const auto points = row->handlePoints();

    ParameterRecorder attack (param ("ampAttack")), decay (param ("ampDecay")), sustain (param ("ampSustain")),
        release (param ("ampRelease"));

    // Reach: 12.0 pixels grabs, 12.5 does not.
    row->mouseDown (widgettest::mouseAt (*row, points[0].translated (0.0f, 12.0f)));
    EXPECT_EQ (row->getDragMode(), AdsrRow::attackDrag);
    row->mouseUp (widgettest::mouseAt (*row, points[0]));
    row->mouseDown (widgettest::mouseAt (*row, points[0].translated (0.0f, 12.5f)));
    EXPECT_EQ (row->getDragMode(), AdsrRow::noDrag);

    // The decay handle moves decay sideways and sustain up and down.
    widgettest::dragThrough (*row, points[1], { points[1] + juce::Point<float> (26.4f, -12.2f) });
    EXPECT_NEAR (param ("ampDecay").getValue(), 0.4f, 1.0e-4f);
    EXPECT_NEAR (param ("ampSustain").getValue(), 0.6f, 1.0e-4f);
    // Poll again so the next handle positions reflect the new values.
    row->timerCallback();

    // The sustain handle only moves sustain, and only up and down.
    const float sustainBefore = param ("ampSustain").getValue();
    const auto sustainEnd = row->handlePoints()[2];
    widgettest::dragThrough (*row, sustainEnd, { sustainEnd + juce::Point<float> (40.0f, 0.0f) });
    EXPECT_NEAR (param ("ampSustain").getValue(), sustainBefore, 1.0e-6f);
    row->timerCallback();

    // Far drags clamp at both ends.
    const auto peak = row->handlePoints()[0];
    // A 1000-pixel drag clamps to 0 here, and to 1 in the drag the other way.
    widgettest::dragThrough (*row, peak, { peak + juce::Point<float> (-1000.0f, 0.0f) });
    EXPECT_EQ (param ("ampAttack").getValue(), 0.0f);
    row->timerCallback();
    const auto peakAtZero = row->handlePoints()[0];
    widgettest::dragThrough (*row, peakAtZero, { peakAtZero + juce::Point<float> (1000.0f, 0.0f) });
    EXPECT_EQ (param ("ampAttack").getValue(), 1.0f);

    const auto releaseEnd = row->handlePoints()[3];
    widgettest::dragThrough (*row, releaseEnd, { releaseEnd + juce::Point<float> (-26.4f, 0.0f) });
    EXPECT_LT (param ("ampRelease").getValue(), 0.4f);

    // Some values did change, but no recorder saw a gesture open or close.
    EXPECT_GT (attack.changes() + decay.changes() + sustain.changes() + release.changes(), 0);
    for (auto* r : { &attack, &decay, &sustain, &release })
        EXPECT_EQ (r->begins() + r->ends(), 0) << "envelope drags write without gestures";
}

TEST_F (EnvelopeEditor, ATieBetweenTwoHandlesGoesToTheLaterOne)
{
    auto row = makeRow();
    row->setGraphOnly (true);
    // The envelope is 40 by 44. The weights are 0.5, 0.5, 1 and 0, for a total of 2, so the
    // sustain segment is 40 x 1 / 2 = 20 pixels.
    row->setSize (56, 60);   // the sustain segment is only 20 pixels long here
    setNormalised ("ampAttack", 0.5f);
    setNormalised ("ampDecay", 0.5f);
    setNormalised ("ampSustain", 0.5f);
    setNormalised ("ampRelease", 0.0f);
    row->timerCallback();
    const auto points = row->handlePoints();
    ASSERT_NEAR (points[1].getDistanceFrom (points[2]), 20.0f, 0.01f);

    // The midpoint is 10 pixels from both handles, within the 12-pixel reach of each, so the tie
    // decides which handle is grabbed.
    row->mouseDown (widgettest::mouseAt (*row, points[1] + (points[2] - points[1]) * 0.5f));
    EXPECT_EQ (row->getDragMode(), AdsrRow::sustainDrag);
}

TEST_F (EnvelopeEditor, KnobTurnsAreOneGestureAndTheGraphFollows)
{
    auto editor = makeEditor();
    editor->setGraphHeightRange (44, 158);
    editor->setSize (280, 234);
    // Knob index 2 is sustain, labelled S.
    auto& sustainKnob = editor->getKnobRow().getKnob (2);
    EXPECT_EQ (sustainKnob.getLabel(), "S");

    ParameterRecorder recorder (param ("ampSustain"));
    const auto centre = sustainKnob.getLocalBounds().getCentre().toFloat();
    widgettest::dragThrough (sustainKnob, centre, { centre.translated (0.0f, 20.0f), centre.translated (0.0f, 40.0f) });
    EXPECT_EQ (recorder.begins(), 1);
    EXPECT_EQ (recorder.ends(), 1);
    EXPECT_GT (recorder.changes(), 0);

    auto& graph = editor->getGraphRow();
    graph.timerCallback();
    const auto area = graph.envelopeArea();
    // After a poll, the sustain handle's height follows the value the knob wrote: it sits at the
    // top plus (1 - value) times the height.
    EXPECT_NEAR (graph.handlePoints()[2].y, area.getY() + (1.0f - param ("ampSustain").getValue()) * area.getHeight(), 0.01f);

    // Value texts of the knob row.
    param ("ampAttack").setValueNotifyingHost (param ("ampAttack").convertTo0to1 (0.25f));
    param ("ampSustain").setValueNotifyingHost (0.7f);
    widgettest::runMessages (30);
    EXPECT_EQ (editor->getKnobRow().getKnob (0).getValueText(), "250ms");
    EXPECT_EQ (editor->getKnobRow().getKnob (2).getValueText(), "70 %");
}

TEST_F (EnvelopeEditor, RowWithoutRoomDrawsNoEnvelope)
{
    const auto modRing = orvanth::ui::Palette[orvanth::ui::accentModRing];
    struct Case
    {
        const char* row;
        bool graphOnly;
        int width, height;
        bool drawsHandles;
    };
    const Case cases[] {
        { "graph only, empty area", true, 14, 14, false },
        { "thin knobs row, empty area", false, 100, 8, false },
        { "graph only with room", true, 120, 40, true },
    };
    for (const auto& c : cases)
    {
        auto row = makeRow();
        row->setGraphOnly (c.graphOnly);
        row->setSize (c.width, c.height);
        const auto image = widgettest::render (*row);
        // Handles are drawn in the mod-ring colour, so finding any pixel of it within a tolerance
        // of 8 shows that they were drawn. Rows whose envelope area is empty draw none.
        EXPECT_EQ (widgettest::countPixels (image, modRing, 8) > 0, c.drawsHandles) << c.row;
    }
}

TEST_F (EnvelopeEditor, PollRepaintsTheWholeGraph)
{
    // A graph row taller than its band limit (the filter card's: 138 high, at most 96).
    auto row = makeRow();
    row->setGraphOnly (true);
    row->setGraphHeightRange (44, 96);
    row->setSize (280, 138);
    // The graph is widened by half a handle so that handles on its edges are included. The repaint
    // area must cover it even though the row is taller than the band's 96-pixel maximum.
    const auto graph = row->envelopeArea().expanded (AdsrRow::handleDiameter * 0.5f).getSmallestIntegerContainer();
    EXPECT_TRUE (row->graphRepaintArea().contains (graph));

    auto knobsOnly = makeRow();
    knobsOnly->setShowGraph (false);
    knobsOnly->setSize (280, 88);
    // With no graph shown, nothing needs repainting on a poll.
    EXPECT_TRUE (knobsOnly->graphRepaintArea().isEmpty());
}

TEST_F (EnvelopeEditor, SideComponentDeletedFirstIsForgotten)
{
    auto editor = makeEditor();
    auto side = std::make_unique<juce::Component>();
    editor->setSideComponent (side.get());
    editor->setSize (280, 234);
    // The side takes 52 pixels plus an 8-pixel gap, so the knob row starts at x 60.
    EXPECT_EQ (editor->getKnobRow().getX(), 60);

    side.reset();
    // The editor stops referring to a side component once it is deleted, and the next layout gives
    // the knob row the full width.
    EXPECT_EQ (editor->getSideComponent(), nullptr);
    editor->setSize (300, 234);
    EXPECT_EQ (editor->getKnobRow().getBounds(), juce::Rectangle<int> (0, 146, 300, 88));

    juce::Component other;
    editor->setSideComponent (&other);
    // Setting a side component makes the editor its parent.
    EXPECT_EQ (other.getParentComponent(), editor.get());
    editor.reset();
    EXPECT_EQ (other.getParentComponent(), nullptr) << "the editor hands its side component back";

    auto gapped = makeEditor();
    // A negative gap is raised to 0.
    gapped->setGap (-3);
    EXPECT_EQ (gapped->getGap(), 0);
}
