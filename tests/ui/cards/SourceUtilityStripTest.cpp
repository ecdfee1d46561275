/*
 * Checks the strip that pairs a sub-oscillator dropdown with routing, level and noise controls,
 * driving it through the fixture's processor and parameter helpers. Each test builds a fresh strip
 * through makeStrip, changes a control or a parameter, runs the message loop where the strip
 * reacts later, and then reads parameter values or widget state. ParameterRecorder counts gesture
 * begins, ends and value changes, so a test can check how many writes one choice makes. The static
 * helpers itemForSub, setChoiceIfChanged and levelText are also called directly, with no strip
 * involved.
 */
#include "CardTestFixture.h"

#include "ui/cards/SourceUtilityStrip.h"

#include <memory>

using namespace orvanth::ui::widgets;

namespace
{
class SourceStripTest : public CardTest
{
protected:
    // The field bounds checked in ChipTextsAndTheColumnLayout depend on this 204 by 312 size.
    std::unique_ptr<SourceUtilityStrip> makeStrip()
    {
        auto strip = std::make_unique<SourceUtilityStrip> (processor);
        strip->setSize (204, 312);
        return strip;
    }

    // The synchronous notification runs the strip's change handler before this returns, so a test
    // can read the written parameters without running the message loop.
    void choose (SourceUtilityStrip& strip, int id)
    {
        strip.getSubWaveDropdown().getComboBox().setSelectedId (id, juce::sendNotificationSync);
    }

    // Reads the dropdown's own selected id, which is the value itemForSub is expected to give for
    // the held pair.
    int selected (SourceUtilityStrip& strip) { return strip.getSubWaveDropdown().getSelectedId(); }

    const juce::String subMode { "subMode" }, subWave { "subWave" };
};
} // namespace

TEST_F (SourceStripTest, TheSubDropdownWritesModeAndWaveTogether)
{
    auto strip = makeStrip();
    // The recorders are attached before the choice so that every gesture it starts is counted.
    ParameterRecorder modeWrites (param (subMode)), waveWrites (param (subWave));

    // Item 4 stands for mode 1 with wave 2, and one choice gives exactly one gesture on each
    // parameter.
    choose (*strip, 4); // PLS
    EXPECT_EQ ((int) real (subMode), 1);
    EXPECT_EQ ((int) real (subWave), 2);
    EXPECT_EQ (modeWrites.begins(), 1);
    EXPECT_EQ (waveWrites.begins(), 1);
    EXPECT_EQ (waveWrites.ends(), 1);

    // SINE sets the mode alone; the wave is kept for a later return to phase distortion.
    choose (*strip, SourceUtilityStrip::sineItem);
    EXPECT_EQ ((int) real (subMode), 0);
    EXPECT_EQ ((int) real (subWave), 2);

    // Choosing the pair already held writes nothing.
    modeWrites.reset();
    waveWrites.reset();
    // setChoiceIfChanged writes straight to the tree. Because mode 0 and wave 2 are already held,
    // neither call should begin a gesture or change a value.
    SourceUtilityStrip::setChoiceIfChanged (tree, subMode, 0);
    SourceUtilityStrip::setChoiceIfChanged (tree, subWave, 2);
    // Summing the four counters keeps this to one check: any nonzero count fails it.
    EXPECT_EQ (modeWrites.changes() + waveWrites.changes() + modeWrites.begins() + waveWrites.begins(), 0);
}

TEST_F (SourceStripTest, TheDropdownShowsThePairTheParametersHold)
{
    auto strip = makeStrip();

    struct Case
    {
        int mode, wave, item;
    };
    // Wave 9 (respulse) has no item: the box shows no selection.
    for (const auto& c : { Case { 1, 5, 7 }, Case { 0, 5, 1 }, Case { 1, 0, 2 }, Case { 1, 8, 10 }, Case { 1, 9, 0 },
                           Case { 0, 9, 1 }, Case { 1, 3, 5 } })
    {
        setReal (subMode, (float) c.mode); // as the host or a preset sets them
        setReal (subWave, (float) c.wave);
        // The strip follows parameter changes on the message thread, so the loop is run before the
        // selection is read.
        widgettest::runMessages (40);
        EXPECT_EQ (selected (*strip), c.item) << c.mode << "/" << c.wave;
        // Showing a pair must not echo a write back; the values read after the refresh must match
        // those just set.
        EXPECT_EQ ((int) real (subMode), c.mode) << "showing the pair writes nothing";
        EXPECT_EQ ((int) real (subWave), c.wave);
    }

    // itemForSub still gives wave plus 2 for wave 9, which is 11. The box shows 0 in the loop
    // above because it has no such item.
    EXPECT_EQ (SourceUtilityStrip::itemForSub (1, 9), 11);
}

TEST_F (SourceStripTest, RoutingCellsColoursAndTheirTooltips)
{
    auto strip = makeStrip();
    auto* routing = strip->getSubRoutingControl();
    auto* colour = strip->getNoiseColourControl();
    // Both controls come back as pointers, so the test stops here rather than dereference a null
    // one.
    ASSERT_NE (routing, nullptr);
    ASSERT_NE (colour, nullptr);

    struct Cell
    {
        kivrel::widgets::SegmentedControl* control;
        int index;
        const char* text;
        const char* tooltip;
        const char* parameter;
    };
    for (const auto& c : { Cell { routing, 0, "DRV", "Before drive and filter.", "subRouting" },
                           Cell { routing, 1, "CLN", "After drive and filter.", "subRouting" },
                           Cell { colour, 0, "W", "White noise.", "noiseColour" },
                           Cell { colour, 1, "P", "Pink noise.", "noiseColour" },
                           Cell { colour, 2, "B", "Brown noise.", "noiseColour" } })
    {
        // Cells are looked up by index: routing has two, noise colour three.
        auto& cell = c.control->getCell (c.index);
        EXPECT_EQ (cell.getButtonText(), c.text);
        EXPECT_EQ (cell.getTooltip(), c.tooltip);
    }

    // Button::triggerClick delivers its click through a posted message, so the loop is run before
    // the parameters are read.
    routing->getCell (1).triggerClick();
    colour->getCell (2).triggerClick();
    widgettest::runMessages (60);
    EXPECT_EQ ((int) real ("subRouting"), 1);
    EXPECT_EQ ((int) real ("noiseColour"), 2);

    auto& noiseRoute = strip->getNoiseRoutingSwitch();
    // The switch's tooltip describes its current position: position 0 says before the filter,
    // position 1 after.
    EXPECT_EQ (noiseRoute.getTooltip(), "Noise before the filter.");
    noiseRoute.setPosition (1);
    widgettest::runMessages (40);
    EXPECT_FLOAT_EQ (real ("noiseRouting"), 1.0f);
    EXPECT_EQ (noiseRoute.getTooltip(), "Noise after the filter.");
}

TEST_F (SourceStripTest, ChipTextsAndTheColumnLayout)
{
    const auto minusInfinity = juce::String::fromUTF8 ("\xe2\x88\x92\xe2\x88\x9e dB");
    // The second argument is the floor. A value equal to it shows minusInfinity, while -119.96,
    // just above -120, shows the number rounded to one decimal.
    EXPECT_EQ (SourceUtilityStrip::levelText (-120.0, -120.0), minusInfinity);
    EXPECT_EQ (SourceUtilityStrip::levelText (-119.96, -120.0), juce::String::fromUTF8 ("\xe2\x88\x92" "120.0 dB"));
    EXPECT_EQ (SourceUtilityStrip::levelText (-90.0, -90.0), minusInfinity);
    EXPECT_EQ (SourceUtilityStrip::levelText (0.0, -90.0), "0.0 dB");

    auto strip = makeStrip();
    struct Case
    {
        kivrel::widgets::ValueChip& chip;
        const char* parameter;
        double value;
        juce::String text;
    };
    for (const auto& c : { Case { strip->getSubLevelChip(), "subLevel", -6.5, juce::String::fromUTF8 ("\xe2\x88\x92" "6.5 dB") },
                           Case { strip->getSubLevelChip(), "subLevel", -120.0, minusInfinity },
                           Case { strip->getSubDriveSendChip(), "subDriveSend", 0.5, "50 %" },
                           Case { strip->getNoiseLevelChip(), "noiseLevel", -90.0, minusInfinity },
                           Case { strip->getNoiseLevelChip(), "noiseLevel", -12.0, juce::String::fromUTF8 ("\xe2\x88\x92" "12.0 dB") } })
    {
        // A synchronous setValue writes the chip's parameter at once. The 1e-3 tolerance allows
        // for the round trip through the normalised range.
        c.chip.setValue (c.value, juce::sendNotificationSync);
        EXPECT_NEAR (real (c.parameter), c.value, 1.0e-3) << c.parameter;
        EXPECT_EQ (c.chip.getValueText(), c.text) << c.parameter;
    }

    // Each column stacks its fields from y 38 in steps of 60.
    struct Field
    {
        juce::Component& control;
        juce::Rectangle<int> bounds;
    };
    // Each control sits in a parent field, and the parent's bounds are checked. The columns start
    // at x 8 and 116, are 80 wide, and their rows start at 38, 98, 158 and 218. The noise column
    // has only three rows.
    for (const auto& f : { Field { strip->getSubWaveDropdown(), { 8, 38, 80, 52 } },
                           Field { *strip->getSubRoutingControl(), { 8, 98, 80, 52 } },
                           Field { strip->getSubLevelChip(), { 8, 158, 80, 52 } },
                           Field { strip->getSubDriveSendChip(), { 8, 218, 80, 52 } },
                           Field { *strip->getNoiseColourControl(), { 116, 38, 80, 52 } },
                           Field { strip->getNoiseRoutingSwitch(), { 116, 98, 80, 52 } },
                           Field { strip->getNoiseLevelChip(), { 116, 158, 80, 52 } } })
        EXPECT_EQ (f.control.getParentComponent()->getBounds(), f.bounds);
}

TEST_F (SourceStripTest, ARefreshPostedForAStripThatIsGoneDoesNothing)
{
    auto strip = makeStrip();
    // These writes post a refresh to the strip, which is destroyed before the loop runs.
    setReal (subMode, 1.0f);
    setReal (subWave, 4.0f);
    strip.reset();
    // The posted refresh must find the strip gone and do nothing, leaving the wave at 4.
    widgettest::runMessages (40);
    EXPECT_EQ ((int) real (subWave), 4);
}
