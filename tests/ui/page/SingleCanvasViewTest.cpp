/*
 * Checks that the synth page view lays its eight cards out on a fixed two-row grid. The
 * `cardCases` table pairs each card's label with an accessor and its expected bounds in the view's
 * coordinates. Each test builds a processor, a modulation context over it and a view, then
 * compares the cards with that table. The tests cover placement, the drive card's clipping at the
 * bottom (in geometry and in a painted image) and what happens when the view is made very small.
 */
#include "core/processor/OrvanthAudioProcessor.h"
#include "support/PaintProbe.h"
#include "ui/modulation/ModulationContext.h"
#include "ui/style/Palette.h"
#include "ui/page/SingleCanvasView.h"

#include <gtest/gtest.h>

using orvanth::ui::views::SingleCanvasView;

namespace
{
// One grid row: a label for failure messages, a function returning the card from a view, and the
// card's expected bounds relative to the view.
struct CardCase
{
    const char* name;
    // Captureless lambdas convert to this plain function pointer, which lets `cardCases` be a
    // constant array.
    juce::Component& (*card) (SingleCanvasView&);
    juce::Rectangle<int> bounds;
};

// Columns sit at x 0, 432, 648 and 1080, with 12-pixel gutters: 420 + 12 = 432, 432 + 204 + 12 =
// 648, 648 + 420 + 12 = 1080, and 1080 + 204 = 1284, the view's width. The second row starts at
// 312 + 12 = 324.
const CardCase cardCases[] {
    { "osc 1", [] (SingleCanvasView& v) -> juce::Component& { return v.getOsc1Card(); }, { 0, 0, 420, 312 } },
    { "detune", [] (SingleCanvasView& v) -> juce::Component& { return v.getDetuneBar(); }, { 432, 0, 204, 312 } },
    { "osc 2", [] (SingleCanvasView& v) -> juce::Component& { return v.getOsc2Card(); }, { 648, 0, 420, 312 } },
    { "source strip", [] (SingleCanvasView& v) -> juce::Component& { return v.getSourceStrip(); }, { 1080, 0, 204, 312 } },
    { "filter", [] (SingleCanvasView& v) -> juce::Component& { return v.getFilterPanel(); }, { 0, 324, 528, 312 } },
    { "amp", [] (SingleCanvasView& v) -> juce::Component& { return v.getAmpPanel(); }, { 540, 324, 312, 312 } },
    { "drive", [] (SingleCanvasView& v) -> juce::Component& { return v.getDriveCard(); }, { 864, 324, 204, 420 } },
    { "lfo", [] (SingleCanvasView& v) -> juce::Component& { return v.getLfoCard(); }, { 1080, 324, 204, 312 } },
};
} // namespace

TEST (SynthPageGrid, PlacesTheEightCardsOnTwoRows)
{
    OrvanthAudioProcessor processor;
    orvanth::ui::ModulationContext modulation { processor };
    SingleCanvasView view (modulation);
    // The view's own offset (24, 132) does not appear in the expectations, because card bounds are
    // relative to their parent.
    view.setBounds (24, 132, 1284, 636);

    for (const auto& c : cardCases)
    {
        auto& card = c.card (view);
        EXPECT_EQ (card.getBounds(), c.bounds) << c.name;
        EXPECT_TRUE (card.isVisible()) << c.name;
        EXPECT_EQ (card.getParentComponent(), &view) << c.name;
    }

    // Only the drive card reaches past the view: its lower 108 pixels are clipped.
    for (const auto& c : cardCases)
    {
        // For drive, the card spans y 324 to 744 and the view spans 0 to 636, so the shown height
        // is 312 and the hidden part is 420 − 312 = 108.
        const auto shown = view.getLocalBounds().getIntersection (c.card (view).getBounds());
        const int hidden = c.card (view).getHeight() - shown.getHeight();
        // `c.name` is a `const char*`, so it is wrapped in `juce::String` to compare text rather
        // than pointer addresses.
        EXPECT_EQ (hidden, juce::String (c.name) == "drive" ? 108 : 0) << c.name;
    }
}

TEST (SynthPageGrid, DriveCardIsClippedAtTheViewsBottomWhenPainted)
{
    OrvanthAudioProcessor processor;
    orvanth::ui::ModulationContext modulation { processor };
    SingleCanvasView view (modulation);
    view.setBounds (0, 0, 1284, 636);

    const auto image = paint::renderComponent (view);
    EXPECT_EQ (image.getHeight(), 636);
    // The gutter left of the drive card shows the page's ground, the card itself its frame.
    EXPECT_TRUE (paint::near (image.getPixelAt (858, 630), orvanth::ui::Palette[orvanth::ui::bgGround]));
    // x = 900 falls inside the drive card, so the pixel there must differ from the page ground.
    EXPECT_FALSE (paint::near (image.getPixelAt (900, 630), orvanth::ui::Palette[orvanth::ui::bgGround]));
}

TEST (SynthPageGrid, AViewTooSmallLeavesTheCardsWhereTheyWere)
{
    OrvanthAudioProcessor processor;
    orvanth::ui::ModulationContext modulation { processor };
    SingleCanvasView view (modulation);
    view.setBounds (0, 0, 1284, 636);

    // Making the view 7 pixels wide, then 7 pixels high, is expected to leave every card at its
    // earlier bounds.
    view.setBounds (0, 0, 7, 636);
    view.setBounds (0, 0, 1284, 7);
    for (const auto& c : cardCases)
        EXPECT_EQ (c.card (view).getBounds(), c.bounds) << c.name;

    SingleCanvasView fresh (modulation);
    fresh.setBounds (0, 0, 5, 5);
    // A fresh view that was only ever 5 × 5 has not had its LFO card moved to the table position.
    EXPECT_NE (fresh.getLfoCard().getPosition(), juce::Point<int> (1080, 324)) << "nothing is placed in a tiny view";

    // From 8 pixels on the fixed table applies, whatever the size.
    fresh.setBounds (0, 0, 8, 8);
    // At 8 × 8 the card takes its full table bounds even though it lies far outside the view.
    EXPECT_EQ (fresh.getLfoCard().getBounds(), juce::Rectangle<int> (1080, 324, 204, 312));
}
