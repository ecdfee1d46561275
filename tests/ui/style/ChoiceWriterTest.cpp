/*
 * Checks the choice helpers: converting an index to a normalised value, clamped at both ends, and
 * writing an index to a choice parameter as a single begin/end gesture. Writing is expected to be
 * refused for a choice with only one item.
 */
#include "support/WidgetTestProcessor.h"
#include "ui/style/ChoiceWriter.h"

#include <gtest/gtest.h>

namespace widgets = orvanth::ui::widgets;

TEST (ChoiceWriter, IndexToNormalisedValue)
{
    struct Case
    {
        int index, items;
        float expected;
    };
    // The expected values follow index / (items − 1): 6 / 12 = 0.5 and 1 / 2 = 0.5. Index 3 of 4
    // items gives 1. Out-of-range indices clamp, so −1 gives 0 and 20 gives 1. One item or zero
    // items both give 0.
    for (const auto& c : { Case { 0, 13, 0.0f }, Case { 12, 13, 1.0f }, Case { 6, 13, 0.5f }, Case { 3, 4, 1.0f },
                           Case { 1, 3, 0.5f }, Case { -1, 13, 0.0f }, Case { 20, 13, 1.0f }, Case { 0, 1, 0.0f },
                           Case { 1, 0, 0.0f } })
        EXPECT_FLOAT_EQ (widgets::choiceNormalisedValue (c.index, c.items), c.expected) << c.index << " of " << c.items;
}

TEST (ChoiceWriter, WritesTheIndexInOneGestureAndLeavesSingleChoicesAlone)
{
    WidgetTestProcessor processor;
    auto& mode = processor.choice ("driveMode");
    ParameterRecorder recorder (mode);

    EXPECT_TRUE (widgets::writeChoiceIndex (mode, 2));
    EXPECT_EQ (mode.getIndex(), 2);
    // Exactly one gesture begin and one end are recorded for the write.
    EXPECT_EQ (recorder.begins(), 1);
    EXPECT_EQ (recorder.ends(), 1);

    // Outside the list the nearest end is written.
    EXPECT_TRUE (widgets::writeChoiceIndex (mode, -4));
    EXPECT_EQ (mode.getIndex(), 0);

    juce::AudioParameterChoice single ("single", "single", { "only" }, 0);
    // A choice with a single option has nothing to change, so the writer reports false.
    EXPECT_FALSE (widgets::writeChoiceIndex (single, 0));
}
