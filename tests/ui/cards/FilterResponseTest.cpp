/*
 * Checks the filter display's maths and the strip that draws it. Free functions in the display
 * namespace turn a frequency, cutoff, resonance and model into a magnitude or a dB level, and map
 * frequency and level onto unit axis positions. The strip places those values in its plot area and
 * draws the curve with a handle whose x is cutoff and whose y is resonance. The fixture builds a
 * card-sized strip over the test parameter tree and feeds it synthetic mouse events, while
 * recorders count the writes and gestures each drag produces.
 */
#include "CardTestFixture.h"

#include "core/dsp/FilterUnit.h"
#include "support/PaintProbe.h"
#include "support/PaletteScope.h"
#include "ui/cards/FilterResponseCurve.h"
#include "ui/cards/FilterResponseStrip.h"
#include "ui/style/Palette.h"

#include <cmath>
#include <memory>

using namespace orvanth::ui::widgets;
namespace display = orvanth::ui::widgets::filterdisplay;
using orvanth::dsp::FilterUnit;

TEST (FilterResponseCurve, EachModelFollowsItsFormula)
{
    // Low-pass models: q K exp(-6 ln(r)^2) + 1 / sqrt(1 + r^8), K = 4 ladder, 5 diode, 3.25 state;
    // phase: the product over k = 0.5, 1, 2 of 1 - (0.65 q + 0.25) exp(-(6.5 q + 3.5) ln(r / k)^2);
    // r = f / cutoff. Expected values worked out apart from the code.
    struct Case
    {
        double f, cutoff, q;
        int model;
        double magnitude, db;
    };
    // Worked check of the first rows: r = 1, so ln r = 0 and the peak term is q K = 0, leaving 1 /
    // sqrt(2) = 0.7071, or -3.0103 dB; with q = 1 the ladder adds K = 4 for 4.7071, or 13.4551 dB.
    // For phase at r = 1 and q = 0, the k = 1 factor is 1 - 0.25 = 0.75 and the k = 0.5 and k = 2
    // factors are each about 0.9535, giving 0.6818.
    const Case cases[] {
        { 1000, 1000, 0.0, FilterUnit::ladderModel, 0.7071067812, -3.0103 },
        { 2000, 1000, 0.0, FilterUnit::ladderModel, 0.0623782862, -24.0993 },
        { 1000, 1000, 1.0, FilterUnit::ladderModel, 4.7071067812, 13.4551 },
        { 500, 1000, 0.5, FilterUnit::ladderModel, 1.1100173606, 0.9066 },
        { 1000, 1000, 1.0, FilterUnit::diodeModel, 5.7071067812, 15.1283 },
        { 4000, 1000, 0.3, FilterUnit::diodeModel, 0.0039209534, -48.1322 },
        { 1000, 1000, 1.0, FilterUnit::stateModel, 3.9571067812, 11.9476 },
        { 250, 2000, 0.7, FilterUnit::stateModel, 0.9999999702, 0.0 },
        { 1000, 1000, 0.0, FilterUnit::phaseModel, 0.6818435458, -3.3263 },
        { 500, 1000, 0.0, FilterUnit::phaseModel, 0.7148959045, -2.9151 },
        { 707.1, 1000, 0.0, FilterUnit::phaseModel, 0.6945959870, -3.1654 },
        { 3000, 1500, 1.0, FilterUnit::phaseModel, 0.0992626701, -20.0643 },
        { 20000, 20, 1.0, FilterUnit::phaseModel, 1.0, 0.0 },
        { 20, 20000, 0.0, FilterUnit::ladderModel, 1.0, 0.0 },
        { 20000, 20, 0.0, FilterUnit::ladderModel, 1.0e-12, -80.0 },         // floored at 0.0001
        { 1000, 1000, 1.0, FilterUnit::numModels, 4.7071067812, 13.4551 },   // an unknown model draws the ladder
    };

    for (const auto& c : cases)
    {
        // Tags any failure with the case's inputs, since every row goes through the same two
        // expectations.
        SCOPED_TRACE (testing::Message() << "f " << c.f << " fc " << c.cutoff << " q " << c.q << " model " << c.model);
        // The tolerance is 1e-8 absolute plus 1e-8 relative, so the 1e-12 row passes on the
        // absolute part alone and large peaks are judged relative to their size.
        EXPECT_NEAR (display::magnitude (c.f, c.cutoff, c.q, c.model), c.magnitude, 1.0e-8 + 1.0e-8 * c.magnitude);
        // Levels must match to a thousandth of a dB; the 20 kHz ladder row shows levelDb stops at
        // -80 dB, the level of a magnitude of 0.0001.
        EXPECT_NEAR (display::levelDb (c.f, c.cutoff, c.q, c.model), c.db, 1.0e-3);
    }

    // The models are told apart at the resonant peak.
    EXPECT_GT (display::magnitude (1000, 1000, 1, FilterUnit::diodeModel), display::magnitude (1000, 1000, 1, FilterUnit::ladderModel));
    // With q = 1 at the cutoff only K differs, 5 for diode, 4 for ladder and 3.25 for state, so
    // the peaks fall in that order.
    EXPECT_GT (display::magnitude (1000, 1000, 1, FilterUnit::ladderModel), display::magnitude (1000, 1000, 1, FilterUnit::stateModel));
}

TEST (FilterResponseCurve, AxisMappings)
{
    // The frequency axis is logarithmic from 20 Hz to 20 kHz, so the geometric mean sqrt(20 ×
    // 20000) = 632.4555 Hz lands at 0.5.
    EXPECT_DOUBLE_EQ (display::axisPosition (20.0), 0.0);
    EXPECT_DOUBLE_EQ (display::axisPosition (20000.0), 1.0);
    EXPECT_NEAR (display::axisPosition (632.4555), 0.5, 1.0e-6);
    // Values outside the range clamp: 5 Hz maps to 0, and position 2 maps back to 20 kHz.
    EXPECT_DOUBLE_EQ (display::axisPosition (5.0), 0.0);
    EXPECT_NEAR (display::frequencyAt (0.5), 632.4555, 1.0e-3);
    EXPECT_NEAR (display::frequencyAt (2.0), 20000.0, 1.0e-6);
    // The level axis runs from -36 dB at 0 to 12 dB at 1; 13.46 dB, about the ladder's q = 1 peak,
    // clamps to the top.
    EXPECT_DOUBLE_EQ (display::levelPosition (-36.0), 0.0);
    EXPECT_DOUBLE_EQ (display::levelPosition (12.0), 1.0);
    EXPECT_DOUBLE_EQ (display::levelPosition (13.46), 1.0);
}

namespace
{
// Builds strips over the fixture's parameter tree and drives them with synthesised left-button
// mouse events.
class ResponseStripTest : public CardTest
{
protected:
    std::unique_ptr<FilterResponseStrip> makeStrip()
    {
        auto strip = std::make_unique<FilterResponseStrip> (tree);
        strip->setSize (172, 126);
        return strip;
    }

    // Sends one event to the strip. "down" and "drag" pick those handlers and any other word sends
    // mouse-up; down is passed to the event as its press position, which drags start from.
    void mouse (FilterResponseStrip& strip, const char* what, juce::Point<float> p, juce::Point<float> down)
    {
        const auto e = widgettest::mouseAt (strip, p, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1, down);
        if (juce::String (what) == "down")
            strip.mouseDown (e);
        else if (juce::String (what) == "drag")
            strip.mouseDrag (e);
        else
            strip.mouseUp (e);
    }

    PaletteScope palette;
};
} // namespace

TEST_F (ResponseStripTest, TheHandleDragsCutoffInAGestureAndResonanceWithout)
{
    setReal ("filterCutoff", 1000.0f);
    setReal ("filterReso", 0.25f);
    auto strip = makeStrip();
    const auto plot = strip->getPlotArea();
    // At 172 × 126 the plot is inset 8 px on the left, top and right and 24 px from the bottom,
    // leaving 156 by 94.
    EXPECT_EQ (plot, juce::Rectangle<int> (8, 8, 156, 94));

    const auto handle = strip->cutoffHandlePosition();
    EXPECT_NEAR (handle.x, 8.0f + 156.0f * (float) display::axisPosition (1000.0), 1.0e-3f);
    // The handle rises from the plot's bottom edge at y 102 by resonance times the plot height:
    // 102 - 23.5 = 78.5.
    EXPECT_NEAR (handle.y, 102.0f - 94.0f * 0.25f, 1.0e-3f);

    ParameterRecorder cutoffWrites (param ("filterCutoff")), resonanceWrites (param ("filterReso"));

    // A press more than 8 px from the handle does nothing.
    mouse (*strip, "down", handle + juce::Point<float> (8.5f, 0.0f), {});
    // The drag and release after a missed press must also write nothing.
    mouse (*strip, "drag", { 20.0f, 20.0f }, handle);
    mouse (*strip, "up", { 20.0f, 20.0f }, handle);
    EXPECT_EQ (cutoffWrites.changes() + cutoffWrites.begins() + resonanceWrites.changes(), 0);

    // A press 5 px right and 5 px down is about 7.07 px away, inside the 8 px reach, so it grabs
    // the handle and begins the cutoff gesture.
    mouse (*strip, "down", handle + juce::Point<float> (5.0f, 5.0f), {});
    EXPECT_TRUE (strip->isDragging());
    EXPECT_EQ (cutoffWrites.begins(), 1);

    // The plot's top left corner is the lowest cutoff and the highest resonance.
    mouse (*strip, "drag", { (float) plot.getX(), (float) plot.getY() }, handle); // top left
    EXPECT_NEAR (real ("filterCutoff"), 20.0f, 0.01f);
    EXPECT_FLOAT_EQ (real ("filterReso"), 1.0f);

    mouse (*strip, "drag", { 500.0f, 400.0f }, handle); // beyond the plot: clamped
    EXPECT_NEAR (real ("filterCutoff"), 20000.0f, 1.0f);
    EXPECT_FLOAT_EQ (real ("filterReso"), 0.0f);

    // Halfway across is the geometric mean of 632.46 Hz, and a quarter of the way down is
    // resonance 0.75.
    mouse (*strip, "drag", { plot.getX() + plot.getWidth() * 0.5f, plot.getY() + plot.getHeight() * 0.25f }, handle);
    EXPECT_NEAR (real ("filterCutoff"), 632.46f, 0.5f);
    EXPECT_NEAR (real ("filterReso"), 0.75f, 1.0e-4f);

    mouse (*strip, "up", {}, handle);
    EXPECT_FALSE (strip->isDragging());
    EXPECT_EQ (cutoffWrites.begins(), 1);
    EXPECT_EQ (cutoffWrites.ends(), 1);
    // Each of the three drags wrote both parameters, yet only cutoff was wrapped in a single begin
    // and end pair.
    EXPECT_GE (cutoffWrites.changes(), 3);
    EXPECT_EQ (resonanceWrites.begins(), 0) << "resonance is written without a gesture";
    EXPECT_EQ (resonanceWrites.ends(), 0);
    EXPECT_GE (resonanceWrites.changes(), 3);
}

TEST_F (ResponseStripTest, BeforeItsFirstLayoutNothingButTheGround)
{
    FilterResponseStrip strip (tree);
    strip.setBounds (0, 0, 16, 16); // too small for a plot
    EXPECT_TRUE (strip.getPlotArea().isEmpty());
    // With no plot the handle sits at the origin, and presses and drags there must write nothing.
    EXPECT_EQ (strip.cutoffHandlePosition(), juce::Point<float> ());
    ParameterRecorder cutoffWrites (param ("filterCutoff"));
    strip.mouseDown (widgettest::mouseAt (strip, {}));
    strip.mouseDrag (widgettest::mouseAt (strip, { 8.0f, 8.0f }));
    strip.mouseUp (widgettest::mouseAt (strip, { 8.0f, 8.0f }));
    EXPECT_EQ (cutoffWrites.changes() + cutoffWrites.begins(), 0);
    EXPECT_TRUE (strip.getResponsePath().isEmpty());
}

TEST_F (ResponseStripTest, TheCurveIsDrawnWhereTheModelPutsItAndFollowsTheParameters)
{
    setReal ("filterCutoff", 1000.0f);
    setReal ("filterReso", 0.0f);
    setReal ("filterModel", (float) FilterUnit::ladderModel);
    auto strip = makeStrip();
    const auto accent = orvanth::ui::Palette[orvanth::ui::accentPrimary];

    // At 200 Hz the ladder sits at 0 dB, at 3 kHz far down the slope.
    auto columnHasCurveAt = [&] (const juce::Image& image, double f, double db)
    {
        // Maps a frequency and level to strip pixels and looks for accent-coloured pixels in a 3
        // by 5 box centred there.
        const int x = juce::roundToInt (strip->frequencyToX (f));
        const int y = juce::roundToInt (strip->levelToY (db));
        return widgettest::countPixels (image, accent, 40, { x - 1, y - 2, 3, 5 }, 100) > 0;
    };

    auto image = widgettest::render (*strip);
    // At 200 Hz, r = 0.2 and 1 / sqrt(1 + 0.2^8) is within a millionth of 1, so the curve sits at
    // about 0 dB and not at -20 dB.
    EXPECT_TRUE (columnHasCurveAt (image, 200.0, display::levelDb (200.0, 1000.0, 0.0, FilterUnit::ladderModel)));
    EXPECT_FALSE (columnHasCurveAt (image, 200.0, -20.0));

    // The model changes the picture through the listener (or the timer): phase dips at 1 kHz.
    setReal ("filterModel", (float) FilterUnit::phaseModel);
    // Pumps the message loop so the model change can reach the strip before it is rendered again.
    widgettest::runMessages (100);
    image = widgettest::render (*strip);
    EXPECT_TRUE (columnHasCurveAt (image, 3000.0, display::levelDb (3000.0, 1000.0, 0.0, FilterUnit::phaseModel)));
}
