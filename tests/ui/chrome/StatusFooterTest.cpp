/*
 * Tests the status footer built on a WidgetTestProcessor's tree, sized 1284 by 96 under the first
 * built-in theme. The formatting helpers are checked as static functions. What is drawn is checked
 * by rendering the footer and sampling pixels in fixed bands: the most opaque pixel stands for a
 * value's text colour, and a reference render tells whether the sample-rate line keeps its case.
 * The matrix button test separates user clicks, which report through onMatrixToggled, from
 * setMatrixOpen, which only changes what is shown.
 */
#include "support/PaintProbe.h"
#include "support/PaletteScope.h"
#include "support/WidgetTestProcessor.h"
#include "ui/chrome/StatusFooter.h"
#include "ui/style/Palette.h"
#include "ui/style/StyleKit.h"
#include "ui/style/Themes.h"

#include <gtest/gtest.h>

using orvanth::ui::Palette;
using orvanth::ui::widgets::StatusFooter;

namespace
{
class StatusFooterTest : public ::testing::Test
{
protected:
    StatusFooterTest()
    {
        // Every test starts from the first built-in theme, so the sampled colours can be compared
        // against known palette slots.
        orvanth::ui::applyThemeRecord (orvanth::ui::builtinThemes[0]);
        footer.setSize (1284, 96);
    }

    /** The colour of the text drawn in a band of the footer. */
    juce::Colour textColourIn (juce::Rectangle<int> band)
    {
        // Antialiased text edges blend into the background, so the most opaque pixel in the band
        // is taken as the text's own colour.
        return paint::mostOpaquePixel (paint::renderComponent (footer), band);
    }

    // Declared first, so it is built before the constructor applies a theme and destroyed after
    // the footer. The processor comes before the footer because the footer is built from its tree
    // and members are built in declaration order.
    PaletteScope palette;
    WidgetTestProcessor processor;
    StatusFooter footer { processor.tree };
    const juce::Rectangle<int> systemValue { 972, 30, 204, 44 };
    const juce::Rectangle<int> voiceValue { 648, 30, 312, 44 };
};
} // namespace

TEST_F (StatusFooterTest, SampleRateAndCpuTexts)
{
    // Whole kilohertz drop the decimal (48000 gives "48 kHz"), while other rates keep one place
    // (44100 gives "44.1 kHz").
    for (auto [rate, text] : { std::pair { 44100.0, "44.1 kHz" }, { 48000.0, "48 kHz" }, { 88200.0, "88.2 kHz" },
                               { 96000.0, "96 kHz" } })
        EXPECT_EQ (StatusFooter::formatSampleRate (rate), text) << rate;

    EXPECT_EQ (StatusFooter::formatCpu (3.24f), "CPU 3.2%");
    // One decimal place with rounding, so 19.96 becomes 20.0.
    EXPECT_EQ (StatusFooter::formatCpu (19.96f), "CPU 20.0%");
    EXPECT_EQ (StatusFooter::formatCpu (0.0f), "CPU 0.0%");
}

TEST_F (StatusFooterTest, SampleRateLineKeepsTheCaseOfItsUnit)
{
    // The line under the load is the rate text exactly as written, never upper-cased.
    const juce::Rectangle<int> rateLine { 972, 74, 204, 22 };
    // Draws the expected text alone, with the footer's font, colour and right alignment in the
    // same band, for a pixel-by-pixel comparison with the footer.
    auto drawn = [&rateLine] (const juce::String& text)
    {
        return paint::render (1284, 96, [&] (juce::Graphics& g)
        {
            g.setFont (orvanth::ui::getFont (orvanth::ui::FontRole::smallCaption));
            g.setColour (Palette[orvanth::ui::textTertiary]);
            g.drawText (text, rateLine, juce::Justification::centredRight, true);
        });
    };

    for (auto [rate, text] : { std::pair { 48000.0, "48 kHz" }, { 44100.0, "44.1 kHz" } })
    {
        footer.setSampleRate (rate);
        const auto shown = paint::renderComponent (footer);
        EXPECT_EQ (paint::countDifferingPixels (shown, drawn (text), rateLine), 0) << text;
        // The upper-cased text must differ, which shows the comparison can tell the two cases
        // apart.
        EXPECT_GT (paint::countDifferingPixels (shown, drawn (juce::String (text).toUpperCase()), rateLine), 0) << text;
    }
}

TEST_F (StatusFooterTest, CpuTurnsToTheWarningColourAtTheStoredValueNotTheRoundedText)
{
    struct Case
    {
        float cpu;
        orvanth::ui::PaletteSlot colour;
    };
    // 19.96 reads as "CPU 20.0%" yet stays in the secondary colour, because the threshold of 20 is
    // tested on the stored value. Exactly 20.0 is already a warning.
    for (const auto& c : { Case { 19.96f, orvanth::ui::textSecondary }, Case { 20.0f, orvanth::ui::semanticWarn },
                           Case { 55.0f, orvanth::ui::semanticWarn }, Case { 2.0f, orvanth::ui::textSecondary } })
    {
        footer.setCpuPercent (c.cpu);
        EXPECT_TRUE (paint::near (textColourIn (systemValue), Palette[c.colour], 8)) << c.cpu;
    }
}

TEST_F (StatusFooterTest, VoiceCountColour)
{
    // The footer starts with a voice count shown in the live accent. Setting zero turns the count
    // to the disabled colour.
    EXPECT_TRUE (paint::near (textColourIn (voiceValue), Palette[orvanth::ui::accentLive], 8));
    footer.setVoiceCount (0);
    EXPECT_TRUE (paint::near (textColourIn (voiceValue), Palette[orvanth::ui::textDisabled], 8));
}

TEST_F (StatusFooterTest, StartValuesAndSetters)
{
    EXPECT_DOUBLE_EQ (footer.getSampleRate(), 48000.0);
    EXPECT_EQ (footer.getRoutingText(), "LFO ready");
    EXPECT_EQ (footer.getMatrixButton().getBounds(), juce::Rectangle<int> (54, 30, 96, 44));

    footer.setSampleRate (44100.0);
    footer.setRoutingText ("2 modulations active");
    EXPECT_DOUBLE_EQ (footer.getSampleRate(), 44100.0);
    EXPECT_EQ (footer.getRoutingText(), "2 modulations active");

    // The routing cell shows its text in upper case.
    const auto cell = juce::Rectangle<int> (216, 30, 420, 44);
    // More than 50 painted pixels in the cell shows that the routing text was drawn there.
    EXPECT_GT (paint::countPaintedPixels (paint::renderComponent (footer), cell), 50);
}

TEST_F (StatusFooterTest, MatrixButtonTogglesAndReports)
{
    int toggles = 0;
    footer.onMatrixToggled = [&toggles] { ++toggles; };
    auto& button = footer.getMatrixButton();

    // Each click toggles the open state, lights the button and calls onMatrixToggled. Running
    // messages delivers the posted click.
    button.triggerClick();
    widgettest::runMessages (30);
    EXPECT_TRUE (footer.isMatrixOpen());
    EXPECT_TRUE (button.getToggleState());

    button.triggerClick();
    widgettest::runMessages (30);
    EXPECT_FALSE (footer.isMatrixOpen());
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (toggles, 2);

    // Setting the state the footer already shows changes nothing.
    footer.setMatrixOpen (false);
    EXPECT_FALSE (button.getToggleState());
    // setMatrixOpen changes the button's state without calling onMatrixToggled.
    footer.setMatrixOpen (true);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (toggles, 2) << "the editor's own setting is not a click";
}
