// Every control of the synth page's eight cards, turned inside a real editor window: each
// moves the processor's parameter it is meant for and nothing else, and together they
// reach every parameter that the page shows.
#include "support/PaletteScope.h"
#include "support/TemporaryHome.h"
#include "ui/EditorFactory.h"
#include "ui/page/SynthPageControlTable.h"

#include <gtest/gtest.h>

#include <memory>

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
} // namespace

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
