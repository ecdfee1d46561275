/*
 * Tests the LFO card against the processor's real parameter tree. Rate texts come from
 * formatLfoRate and the sync division table, and the card's knobs show those texts as the
 * parameters change. The preview strip animates the LFO shape from the same rate, sync, tempo and
 * depth values. A harness run counts sign changes of a square LFO routed through a modulation slot
 * to check that the division named for the default rate is the one the engine plays. The remaining
 * tests cover the preview's phase wrap, shapes, drawing and drag gestures, and the card's layout,
 * shape icons and modulation wiring.
 */
#include "core/dsp/Lfo.h"
#include "core/processor/OrvanthAudioProcessor.h"
#include "support/PaintProbe.h"
#include "support/ProcessorHarness.h"
#include "support/WidgetTestProcessor.h"
#include "ui/modulation/ModulationAssignment.h"
#include "ui/modulation/ModulationContext.h"
#include "ui/modulation/ModulationSourceNames.h"
#include "ui/style/Palette.h"
#include "ui/cards/LfoCard.h"
#include "ui/cards/LfoIcons.h"
#include "ui/cards/LfoRate.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

using namespace orvanth::dsp;
using namespace orvanth::ui::widgets;

namespace
{
// Returns lfo1Rate's range, which formatLfoRate and lfoSyncDivisionIndex need to map a raw rate
// onto a text or division.
juce::NormalisableRange<float> rateRange (OrvanthAudioProcessor& p)
{
    return p.parameterTree.getParameter ("lfo1Rate")->getNormalisableRange();
}

// Sets a parameter by its plain value, converting it to the 0..1 form that setValueNotifyingHost
// takes.
void setReal (OrvanthAudioProcessor& p, const juce::String& id, float value)
{
    auto* parameter = p.parameterTree.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}
} // namespace

TEST (LfoCard, RateTextsAndDivisionLabels)
{
    OrvanthAudioProcessor processor;
    const auto range = rateRange (processor);
    struct Case
    {
        float rate;
        bool synced;
        const char* expected;
    };
    // Free rates show two decimals below 10 Hz and one from 10 Hz up; 9.999 still shows two
    // decimals and rounds to "10.00 Hz". Synced rates show a division label: 1/1 at the range
    // start and 1/32 at its end.
    const Case cases[] {
        { 0.5f, false, "0.50 Hz" },   { 2.25f, false, "2.25 Hz" }, { 12.5f, false, "12.5 Hz" },
        { 10.0f, false, "10.0 Hz" },  { 9.999f, false, "10.00 Hz" }, { range.start, true, "1/1" },
        { range.end, true, "1/32" },  { 2.0f, true, lfoSyncDivisions[(size_t) lfoSyncDivisionIndex (range, 2.0f)].label },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatLfoRate (c.rate, c.synced, range), c.expected) << c.rate;

    // The knob shows the same texts, following the mode.
    orvanth::ui::ModulationContext modulation { processor };
    LfoCard card (processor.parameterTree, modulation);
    setReal (processor, "lfo1Rate", 0.5f);
    EXPECT_EQ (card.getRateKnob().getValueText(), "0.50 Hz");
    setReal (processor, "lfo1Sync", 1.0f);
    // Normalised 0 and 1 are the ends of the rate range, so in sync mode they must read 1/1 and
    // 1/32.
    processor.parameterTree.getParameter ("lfo1Rate")->setValueNotifyingHost (0.0f);
    EXPECT_EQ (card.getRateKnob().getValueText(), "1/1");
    processor.parameterTree.getParameter ("lfo1Rate")->setValueNotifyingHost (1.0f);
    EXPECT_EQ (card.getRateKnob().getValueText(), "1/32");
    // Depth shows as a percentage with a space before the sign.
    setReal (processor, "lfo1Depth", 0.35f);
    EXPECT_EQ (card.getDepthKnob().getValueText(), "35 %");
}

TEST (LfoCard, TheDefaultRateOnItsDivisionBoundaryNamesTheDivisionTheEnginePlays)
{
    // The default rate sits exactly halfway along the knob, on the boundary between two
    // divisions. A square LFO routed through slot 2 shows the rate the engine plays.
    ProcessorHarness harness (48000.0, 64);
    auto& processor = harness.processor();
    // Sync is on, shape 2 is the one the preview tests treat as square, depth is full, and slot 2
    // routes source 5 to destination 1 at full amount.
    harness.set ("lfo1Sync", 1.0f);
    harness.set ("lfo1Shape", 2.0f);
    harness.set ("lfo1Depth", 1.0f);
    harness.set ("mod2Source", 5.0f);
    harness.set ("mod2Dest", 1.0f);
    harness.set ("mod2Amount", 1.0f);

    // One block with a note-on is rendered before counting begins.
    harness.render (64, { ProcessorHarness::noteOn (0, 60) });
    constexpr double seconds = 3.0;
    int crossings = 0;
    // liveSlotOutputs is zero-based, so index 1 is slot 2.
    float previous = harness.engine().liveSlotOutputs[1].load();
    // 3 s at 48 kHz in 64-sample blocks is 2250 blocks, and the slot output is read once per
    // block.
    for (int block = 0; block < (int) (seconds * 48000.0 / 64.0); ++block)
    {
        harness.render (64);
        const float now = harness.engine().liveSlotOutputs[1].load();
        // Each sign change is one crossing; a square wave crosses twice per cycle, hence the
        // halving below.
        if ((now > 0.0f) != (previous > 0.0f))
            ++crossings;
        previous = now;
    }
    const double playedCyclesPerSecond = crossings / 2.0 / seconds;

    orvanth::ui::ModulationContext modulation { processor };
    LfoCard card (processor.parameterTree, modulation);
    const auto label = card.getRateKnob().getValueText();
    float labelledBeats = 0.0f;
    // Finds the division whose label the knob shows; if none matches, labelledBeats stays 0 and
    // the assertion stops the test.
    for (const auto& division : lfoSyncDivisions)
        if (label == division.label)
            labelledBeats = division.beats;
    ASSERT_GT (labelledBeats, 0.0f) << label;
    // 120 beats a minute is 2 beats a second, so a division of b beats plays 2 / b cycles per
    // second; the 0.4 tolerance absorbs sampling once per block and the partial cycles at the ends
    // of the count.
    EXPECT_NEAR (playedCyclesPerSecond, 120.0 / 60.0 / labelledBeats, 0.4) << "label " << label;

    // The preview runs at the same division's rate, from the sync tempo parameter.
    EXPECT_NEAR (card.getPreview().cyclesPerSecond(), 120.0f / 60.0f / labelledBeats, 1.0e-4f);
}

TEST (LfoCard, PreviewPhaseAdvancesAndStaysBelowSixteen)
{
    OrvanthAudioProcessor processor;
    LfoPreviewStrip strip (processor.parameterTree);

    setReal (processor, "lfo1Rate", 2.0f);
    // From phase 0, one tick at 2 Hz advances 1/15 of a cycle, a step of rate / 30 per tick.
    strip.setPhase (0.0f);
    strip.timerCallback();
    EXPECT_NEAR (strip.getPhase(), 1.0f / 15.0f, 1.0e-5f) << "2 Hz: a fifteenth of a cycle per frame";

    setReal (processor, "lfo1Sync", 1.0f);
    setReal (processor, "lfoSyncBpm", 120.0f);
    const auto range = rateRange (processor);
    // At 120 BPM a one-beat division lasts 0.5 s, so the strip must run at 2 cycles per second.
    processor.parameterTree.getParameter ("lfo1Rate")->setValueNotifyingHost (3.0f / 9.0f);   // "1/4", one beat
    ASSERT_STREQ (lfoSyncDivisions[(size_t) lfoSyncDivisionIndex (range, processor.parameterTree.getRawParameterValue ("lfo1Rate")->load())].label, "1/4");
    EXPECT_NEAR (strip.cyclesPerSecond(), 2.0f, 1.0e-4f);

    struct Case
    {
        float phase, rate, expected;
    };
    // Each row is phase, rate and the expected phase after one tick. The rows fit a step of rate /
    // 30 that wraps at 16 cycles: 15.9 + 6 / 30 = 16.1 wraps to 0.1, and a zero rate leaves the
    // phase where it is.
    const Case wraps[] { { 15.5f, 15.0f, 0.0f }, { 15.9f, 6.0f, 0.1f }, { 0.0f, 0.0f, 0.0f }, { 15.0f, 0.0f, 15.0f } };
    for (const auto& c : wraps)
        EXPECT_NEAR (LfoPreviewStrip::advancePhase (c.phase, c.rate), c.expected, 1.0e-4f) << c.phase << " + " << c.rate;

    float phase = 0.0f;
    // 2000 ticks at a rate just above 20 / 3, whose 2/9 step is not exact in float, must never
    // leave the range from 0 up to 16.
    for (int i = 0; i < 2000; ++i)
    {
        phase = LfoPreviewStrip::advancePhase (phase, 20.0f / 3.0f + 0.0001f * (float) i);
        ASSERT_GE (phase, 0.0f);
        ASSERT_LT (phase, 16.0f);
    }
}

TEST (LfoCard, PreviewShapes)
{
    // Triangle from +1 to -1 at half a cycle, square, and sample and hold held per cycle.
    EXPECT_FLOAT_EQ (LfoPreviewStrip::shapeValue (1, 0.0), 1.0f);
    EXPECT_FLOAT_EQ (LfoPreviewStrip::shapeValue (1, 0.5), -1.0f);
    EXPECT_FLOAT_EQ (LfoPreviewStrip::shapeValue (2, 0.25), 1.0f);
    EXPECT_FLOAT_EQ (LfoPreviewStrip::shapeValue (2, 0.75), -1.0f);
    // Shape 0 is a sine that peaks a quarter cycle in; float rounding is why this check uses a
    // tolerance.
    EXPECT_NEAR (LfoPreviewStrip::shapeValue (0, 0.25), 1.0f, 1.0e-6f);
    EXPECT_EQ (LfoPreviewStrip::sampleHoldHash (0u), 0u);
    // Sample and hold must give one value across each of the 16 cycles the phase spans, checked at
    // 0.1 and 0.9 of every cycle, and that value must stay within -1 to 1.
    for (double k = 0.0; k < 16.0; k += 1.0)
    {
        const float held = LfoPreviewStrip::shapeValue (3, k + 0.1);
        EXPECT_FLOAT_EQ (LfoPreviewStrip::shapeValue (3, k + 0.9), held) << k;
        EXPECT_GE (held, -1.0f);
        EXPECT_LE (held, 1.0f);
    }
}

TEST (LfoCard, PreviewDrawsFaintlyBelowTwoPercentDepth)
{
    OrvanthAudioProcessor processor;
    LfoPreviewStrip strip (processor.parameterTree);
    strip.setSize (172, 126);
    const auto lfoColour = sourceColour ("lfo1");

    // At zero depth no pixel is near the LFO colour, yet the strip still paints something.
    setReal (processor, "lfo1Depth", 0.0f);
    auto image = widgettest::render (strip);
    EXPECT_EQ (widgettest::countPixels (image, lfoColour, 10), 0);
    EXPECT_GT (paint::countPaintedPixels (image, image.getBounds()), 0);

    setReal (processor, "lfo1Depth", 0.5f);
    image = widgettest::render (strip);
    // At half depth more than 50 pixels are near the LFO colour.
    EXPECT_GT (widgettest::countPixels (image, lfoColour, 10), 50);
}

TEST (LfoCard, PreviewDragIsOneGesturePerParameterAndClamps)
{
    OrvanthAudioProcessor processor;
    auto& rate = *processor.parameterTree.getParameter ("lfo1Rate");
    auto& depth = *processor.parameterTree.getParameter ("lfo1Depth");
    auto strip = std::make_unique<LfoPreviewStrip> (processor.parameterTree);
    strip->setSize (172, 126);
    ParameterRecorder rateLog (rate), depthLog (depth);

    const float rateBefore = rate.getValue();
    // A drag from (50, 60) to (74, 40) moves 24 px right and 20 px up. Rate moves by 24 / 240 =
    // 0.1 normalised and depth ends at 0.1, each inside one gesture.
    widgettest::dragThrough (*strip, { 50.0f, 60.0f }, { { 74.0f, 40.0f } });
    EXPECT_NEAR (rate.getValue(), rateBefore + 0.1f, 1.0e-5f) << "24 px of 240 to the right";
    EXPECT_NEAR (depth.getValue(), 0.1f, 1.0e-5f) << "20 px of 200 up";
    EXPECT_EQ (rateLog.begins(), 1);
    EXPECT_EQ (rateLog.ends(), 1);
    EXPECT_EQ (depthLog.begins(), 1);
    EXPECT_EQ (depthLog.ends(), 1);

    // A drag far left and down pins both normalised values at 0.
    widgettest::dragThrough (*strip, { 50.0f, 60.0f }, { { -2000.0f, 5000.0f } });
    EXPECT_EQ (rate.getValue(), 0.0f);
    EXPECT_EQ (depth.getValue(), 0.0f);

    // Closing the window mid-drag still ends both gestures.
    rateLog.reset();
    depthLog.reset();
    strip->mouseDown (widgettest::mouseAt (*strip, { 10.0f, 10.0f }));
    strip->mouseDrag (widgettest::mouseAt (*strip, { 30.0f, 10.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1, { 10.0f, 10.0f }));
    // Destroying the strip between drag and release must still close each gesture, so begins and
    // ends stay paired.
    strip.reset();
    EXPECT_EQ (rateLog.begins(), 1);
    EXPECT_EQ (rateLog.ends(), 1);
    EXPECT_EQ (depthLog.begins(), 1);
    EXPECT_EQ (depthLog.ends(), 1);
}

TEST (LfoCard, LayoutShapesAndWiring)
{
    OrvanthAudioProcessor processor;
    orvanth::ui::ModulationContext modulation { processor };
    LfoCard card (processor.parameterTree, modulation);
    // At 204 × 312 the bounds below fix the card's layout; for the rate knob the test checks its
    // parent's bounds.
    card.setBounds (0, 0, 204, 312);

    EXPECT_EQ (card.getModeSelector().getBounds(), juce::Rectangle<int> (130, 12, 54, 22));
    EXPECT_EQ (card.getPreview().getBounds(), juce::Rectangle<int> (16, 62, 172, 126));
    EXPECT_EQ (card.getSourceChip().getBounds(), juce::Rectangle<int> (124, 268, 64, 36));
    ASSERT_NE (card.getShapeSelector(), nullptr);
    EXPECT_EQ (card.getShapeSelector()->getBounds(), juce::Rectangle<int> (108, 216, 96, 44));
    EXPECT_EQ (card.getRateKnob().getParentComponent()->getBounds(), juce::Rectangle<int> (0, 216, 96, 96));

    const char* tips[] { "Sine LFO.", "Triangle LFO.", "Square LFO.", "Sample-and-hold LFO." };
    const juce::Path icons[] { makeSineIcon(), makeTriangleIcon(), makeSquareIcon(), makeSampleHoldIcon() };
    // For each shape cell, two reference cells with its text and toggle state are rendered: one
    // with the matching icon at 28 × 9 and the cell's inset, and one without. The real cell must
    // match the first pixel for pixel and differ from the second.
    for (int i = 0; i < 4; ++i)
    {
        // The cell shows its icon, not its text.
        auto& cell = card.getShapeSelector()->getCell (i);
        EXPECT_TRUE (cell.hasIcon()) << i;
        kivrel::widgets::SegmentCell withIcon (cell.getButtonText()), textOnly (cell.getButtonText());
        withIcon.setIcon (icons[i], { 0.0f, 0.0f, 28.0f, 9.0f });
        withIcon.setIconInset (cell.getIconInset());
        for (auto* c : { &withIcon, &textOnly })
        {
            c->setBounds (cell.getBounds().withPosition (0, 0));
            c->setToggleState (cell.getToggleState(), juce::dontSendNotification);
        }
        const auto shown = widgettest::render (cell);
        auto differingPixels = [&shown] (const juce::Image& other)
        {
            int differing = 0;
            for (int y = 0; y < shown.getHeight(); ++y)
                for (int x = 0; x < shown.getWidth(); ++x)
                    differing += shown.getPixelAt (x, y) != other.getPixelAt (x, y) ? 1 : 0;
            return differing;
        };
        EXPECT_EQ (differingPixels (widgettest::render (withIcon)), 0) << i;
        EXPECT_GT (differingPixels (widgettest::render (textOnly)), 0) << i;
        EXPECT_EQ (card.getShapeSelector()->getCell (i).getTooltip(), tips[i]);
    }

    // Rate and depth are modulation destinations 17 and 18.
    EXPECT_FALSE (card.getRateKnob().isModulated());
    // Routes source 5 to destination 18, which is depth, so after updateRings only the depth
    // knob's ring is on.
    ASSERT_TRUE (assignModulation (processor.parameterTree, 5, 18));
    modulation.updateRings();
    EXPECT_TRUE (card.getDepthKnob().isModulated());
    EXPECT_FALSE (card.getRateKnob().isModulated());
    // The unmodulated rate knob still accepts a dragged "lfo1" source.
    EXPECT_TRUE (card.getRateKnob().isInterestedInDragSource ({ juce::var ("lfo1"), nullptr, {} }));
}

TEST (LfoCard, ShapeIconsRunAcrossTheirCellsAndDifferFromEachOther)
{
    OrvanthAudioProcessor processor;
    orvanth::ui::ModulationContext modulation { processor };
    LfoCard card (processor.parameterTree, modulation);
    card.setBounds (0, 0, 204, 312);
    ASSERT_NE (card.getShapeSelector(), nullptr);
    const auto picture = widgettest::render (card);

    // The icon's pixels in each cell: those that stand out from the cell's fill, inside its
    // border and the lit cell's top bar, in cell coordinates.
    std::vector<std::set<std::pair<int, int>>> icons;
    for (int i = 0; i < 4; ++i)
    {
        const auto& cell = card.getShapeSelector()->getCell (i);
        // Each cell's inner area trims 2 px from the sides and 3 px from the top and bottom to
        // skip the border and the lit cell's top bar; its commonest pixel is taken as the fill.
        const auto inner = card.getLocalArea (&cell, cell.getLocalBounds()).reduced (2, 3);
        const auto fill = paint::commonestPixel (picture, inner);
        std::set<std::pair<int, int>> pixels;
        // left and right start crossed, so a cell with no icon pixels gives a width of 0 and fails
        // the 13 px check.
        int left = inner.getRight(), right = inner.getX() - 1;
        for (int y = inner.getY(); y < inner.getBottom(); ++y)
            for (int x = inner.getX(); x < inner.getRight(); ++x)
                if (! paint::near (picture.getPixelAt (x, y), fill, 24))
                {
                    // Pixels are stored relative to the inner area, so cells in different places
                    // are compared by shape alone.
                    pixels.insert ({ x - inner.getX(), y - inner.getY() });
                    left = juce::jmin (left, x);
                    right = juce::jmax (right, x);
                }
        EXPECT_GE (right - left + 1, 13) << "icon " << i << " is " << right - left + 1 << " px wide";
        icons.push_back (pixels);
    }

    // Every pair of icons must differ in at least one pixel.
    for (size_t a = 0; a < icons.size(); ++a)
        for (size_t b = a + 1; b < icons.size(); ++b)
            EXPECT_NE (icons[a], icons[b]) << "icons " << a << " and " << b;
}
