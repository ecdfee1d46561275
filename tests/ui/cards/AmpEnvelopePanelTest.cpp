/*
 * Checks that the amp envelope panel places its title, graph row and A/D/S/R knob row at fixed
 * positions whatever its size, and that the sustain knob and the graph's sustain handle follow
 * each other through the parameter tree.
 */
#include "core/processor/OrvanthAudioProcessor.h"
#include "support/WidgetTestProcessor.h"
#include "ui/cards/AmpEnvelopePanel.h"

#include <gtest/gtest.h>

using namespace orvanth::ui::widgets;

TEST (AmpEnvelopePanel, FixedLayoutWhateverItsSize)
{
    OrvanthAudioProcessor processor;
    AmpEnvelopePanel panel (processor.parameterTree);
    for (auto size : { juce::Point<int> (312, 312), juce::Point<int> (200, 150) })
    {
        panel.setSize (size.x, size.y);
        EXPECT_EQ (panel.getTitle().getBounds(), juce::Rectangle<int> (20, 8, 272, 22));
        EXPECT_EQ (panel.getTitle().getTitleText(), "AMP ENV");
        EXPECT_EQ (panel.getEnvelopeEditor().getBounds(), juce::Rectangle<int> (16, 62, 280, 234));
    }
    auto& editor = panel.getEnvelopeEditor();
    EXPECT_EQ (editor.getGraphRow().getBounds(), juce::Rectangle<int> (0, 0, 280, 138));
    // The envelope area is the 280 by 138 graph row inset by 8 on every side: 264 by 122.
    EXPECT_EQ (editor.getGraphRow().envelopeArea(), juce::Rectangle<float> (8, 8, 264, 122));
    EXPECT_EQ (editor.getKnobRow().getBounds(), juce::Rectangle<int> (0, 146, 280, 88));
    const char* labels[] { "A", "D", "S", "R" };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (editor.getKnobRow().getKnob (i).getLabel(), labels[i]);
}

TEST (AmpEnvelopePanel, KnobAndGraphMoveTogether)
{
    OrvanthAudioProcessor processor;
    AmpEnvelopePanel panel (processor.parameterTree);
    panel.setSize (312, 312);
    auto& graph = panel.getEnvelopeEditor().getGraphRow();
    auto& sustainKnob = panel.getEnvelopeEditor().getKnobRow().getKnob (2);
    auto& sustain = *processor.parameterTree.getParameter ("ampSustain");

    // Turning the knob moves the flat part at the next poll.
    sustainKnob.setValue (0.4, juce::sendNotificationSync);
    // Called directly to run the poll that reads the parameter.
    graph.timerCallback();
    // Sustain 0.4 puts the flat part at y 8 + (1 - 0.4) * 122 = 81.2; higher sustain sits higher.
    EXPECT_NEAR (graph.handlePoints()[2].y, 8.0f + 0.6f * 122.0f, 0.01f);

    // Dragging the sustain handle turns the knob.
    const auto handle = graph.handlePoints()[2];
    // 12.2 pixels up is a tenth of 122, so sustain rises from 0.4 to 0.5.
    widgettest::dragThrough (graph, handle, { handle.translated (0.0f, -12.2f) });
    EXPECT_NEAR (sustain.getValue(), 0.5f, 1.0e-4f);
    EXPECT_NEAR (sustainKnob.getValue(), 0.5, 1.0e-4);
}
