// Every control of the synth page's eight cards, turned inside a real editor window: each
// moves the processor's parameter it is meant for and nothing else, and together they
// reach every parameter that the page shows. Every knob shows each value of its range whole.
#include "support/PaletteScope.h"
#include "support/TemporaryHome.h"
#include "ui/EditorFactory.h"
#include "ui/page/SynthPageControlTable.h"
#include "widgets/WidgetTheme.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace
{
class SynthPageControls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor.reset (dynamic_cast<orvanth::ui::Editor*> (processor.createEditor()));
        ASSERT_NE (editor, nullptr);
    }

    void TearDown() override { editor.reset(); }

    TemporaryHome home;
    PaletteScope palette;
    OrvanthAudioProcessor processor { &orvanth::ui::createEditor };
    std::unique_ptr<orvanth::ui::Editor> editor;
};

/** The widest value text that the knob shows over its range, as its value row draws it, and
    that text's width. The range is walked in even steps; where the width changes between
    two steps the change is searched for, so that a text shown only over a sliver of the
    range (999.6 ms reading "1000ms") is found too. */
std::pair<juce::String, float> widestValueText (kivrel::widgets::Knob& knob)
{
    const auto font = kivrel::widgets::fontForRole (kivrel::widgets::knobValueFont);
    std::pair<juce::String, float> widest { {}, -1.0f };

    // Set through the knob's attachment, so texts that read the parameter see the same value.
    auto widthAt = [&] (double proportion)
    {
        knob.setValue (knob.proportionOfLengthToValue (proportion), juce::sendNotificationSync);
        const auto text = kivrel::widgets::withFallbackGlyphs (font, knob.getValueText());
        const auto width = kivrel::widgets::measureTextWidth (font, text);
        if (width > widest.second)
            widest = { text, width };
        return width;
    };

    constexpr int steps = 1000;
    auto previous = widthAt (0.0);
    for (int i = 1; i <= steps; ++i)
    {
        const double left = (i - 1) / (double) steps, right = i / (double) steps;
        const auto next = widthAt (right);
        if (next != previous)
        {
            double lo = left, hi = right;
            for (int halving = 0; halving < 40; ++halving)
            {
                const auto middle = (lo + hi) / 2.0;
                (widthAt (middle) == previous ? lo : hi) = middle;
            }
        }
        previous = next;
    }
    return widest;
}
} // namespace

TEST_F (SynthPageControls, EveryKnobShowsEveryValueOfItsRangeWhole)
{
    pagecontrols::choosePhaseFilterModel (*editor, processor);

    // DETUNE in cents and in hertz, the LFO rate free and synced.
    for (const auto& modes : { std::map<juce::String, float> { { "detuneMode", 0.0f }, { "lfo1Sync", 0.0f } },
                               std::map<juce::String, float> { { "detuneMode", 1.0f }, { "lfo1Sync", 1.0f } } })
    {
        for (auto& [id, value] : modes)
            processor.parameterTree.getParameter (id)->setValueNotifyingHost (value);
        widgettest::runMessages (30);

        int knobs = 0;
        for (auto& control : pagecontrols::pageControls (*editor))
            if (auto* knob = dynamic_cast<kivrel::widgets::Knob*> (control.component))
            {
                ++knobs;
                const auto [text, width] = widestValueText (*knob);
                EXPECT_LE (width, (float) knob->getWidth()) << control.name << " shows \"" << text << "\" in a row "
                                                           << knob->getWidth() << " px wide";
            }
        EXPECT_GE (knobs, 30);
    }
}

TEST_F (SynthPageControls, EveryControlMovesItsParameterAndEveryParameterHasAControl)
{
    auto moved = pagecontrols::turnEveryControl (*editor, processor);
    ASSERT_TRUE (moved.count ("OSC LINK / DETUNE knob (Hz)") > 0) << "the walk switches DETUNE to hertz";

    std::set<juce::String> listed;
    for (auto& [parameter, control] : pagecontrols::table())
    {
        listed.insert (parameter);
        EXPECT_TRUE (moved[control].count (parameter) > 0) << control << " moves " << parameter;
    }

    // Each control moves only what the table gives it; the unit cells also carry the offset over.
    std::map<juce::String, std::set<juce::String>> expected;
    for (auto& [parameter, control] : pagecontrols::table())
        expected[control].insert (parameter);
    expected["OSC LINK / DETUNE cells"].insert ("osc2DetuneHz");
    expected["LFO / preview"].insert ("lfo1Depth"); // the preview's drag sets depth as well as rate

    std::set<juce::String> reached;
    for (auto& [control, parameters] : moved)
        for (auto& id : parameters)
        {
            reached.insert (id);
            EXPECT_TRUE (expected[control].count (id) > 0) << control << " moved " << id;
        }
    EXPECT_EQ (reached, listed);
}
