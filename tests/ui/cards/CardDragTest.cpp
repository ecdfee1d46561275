// A card destroyed while the user drags one of its controls (the host closes the editor
// window mid-drag) must still close the change gesture that the drag opened: a host
// otherwise keeps the parameter "touched".
#include "CardTestFixture.h"

#include "support/PaletteScope.h"
#include "ui/cards/AmpEnvelopePanel.h"
#include "ui/cards/DetuneBar.h"
#include "ui/cards/DriveCard.h"
#include "ui/cards/LfoCard.h"
#include "ui/cards/OscCard.h"
#include "ui/cards/SourceUtilityStrip.h"
#include "ui/cards/VoiceFilterPanel.h"
#include "widgets/RouteSwitch.h"

#include <functional>
#include <memory>
#include <vector>

using namespace orvanth::ui::widgets;

namespace
{
/** Every control of a card that a press-drag moves, in the order of the component tree. */
void collectDraggables (juce::Component& root, std::vector<juce::Component*>& found)
{
    // Sliders and RouteSwitches are the controls collected, at any depth.
    if (dynamic_cast<juce::Slider*> (&root) != nullptr || dynamic_cast<kivrel::widgets::RouteSwitch*> (&root) != nullptr)
        found.push_back (&root);

    // The parent is visited before its children, so indexes follow a depth-first pre-order of the
    // tree.
    for (auto* child : root.getChildren())
        collectDraggables (*child, found);
}

std::vector<juce::Component*> draggablesOf (juce::Component& card)
{
    std::vector<juce::Component*> found;
    collectDraggables (card, found);
    return found;
}

class CardDragTest : public CardTest
{
protected:
    PaletteScope palette;
};
} // namespace

TEST_F (CardDragTest, ClosingACardMidDragEndsTheDragsGesture)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<juce::Component>()> make;
    };
    const Case cases[] = {
        { "oscillator 1", [this] { return std::make_unique<OscCard> (modulation, 1); } },
        { "oscillator 2", [this] { return std::make_unique<OscCard> (modulation, 2); } },
        { "detune bar", [this] { return std::make_unique<DetuneBar> (tree); } },
        { "drive", [this] { return std::make_unique<DriveCard> (tree, modulation); } },
        { "lfo", [this] { return std::make_unique<LfoCard> (tree, modulation); } },
        { "filter", [this] { return std::make_unique<VoiceFilterPanel> (tree, modulation); } },
        { "amp envelope", [this] { return std::make_unique<AmpEnvelopePanel> (tree); } },
        { "sources", [this] { return std::make_unique<SourceUtilityStrip> (processor); } },
    };

    // One recorder per processor parameter in getParameters order, so index p names the same
    // parameter in the checks below.
    std::vector<std::unique_ptr<ParameterRecorder>> recorders;
    for (auto* parameter : processor.getParameters())
        recorders.push_back (std::make_unique<ParameterRecorder> (*parameter));

    // The left button is held for both the press and the drag.
    const juce::ModifierKeys held (juce::ModifierKeys::leftButtonModifier);

    for (const auto& c : cases)
    {
        // This card is only used for counting; each control then gets a fresh card, so one drag
        // leaves nothing open for the next.
        const auto count = draggablesOf (*c.make()).size();
        ASSERT_GT (count, 0u) << c.name;

        for (size_t i = 0; i < count; ++i)
        {
            SCOPED_TRACE (juce::String (c.name) + ", control " + juce::String ((int) i));
            for (auto& r : recorders)
                r->reset();

            auto card = c.make();
            // The same index picks the matching control because both cards come from the same
            // factory function.
            auto* control = draggablesOf (*card)[i];

            // Pressed on the dial's centre (a knob's dial sits at its top), dragged upwards.
            const auto side = (float) juce::jmin (control->getWidth(), control->getHeight());
            // For a knob 60 by 90 the side is 60, so the press lands at (30, 30) and the drag at
            // (30, 10).
            const juce::Point<float> from ((float) control->getWidth() / 2.0f, side / 2.0f);
            control->mouseDown (widgettest::mouseAt (*control, from, held));
            control->mouseDrag (widgettest::mouseAt (*control, from.translated (0.0f, -20.0f), held, 1, from));

            int opened = 0;
            for (auto& r : recorders)
                opened += r->begins();
            // Across all parameters, exactly one gesture must be open before the card goes.
            ASSERT_EQ (opened, 1) << "the drag holds one gesture open";

            // Destroying the card mid-drag, with no mouseUp, must close that gesture.
            card.reset();
            for (size_t p = 0; p < recorders.size(); ++p)
            {
                EXPECT_EQ (recorders[p]->ends(), recorders[p]->begins()) << processor.getParameters()[(int) p]->getName (64);
                // A depth of at most 1 means no gesture was opened twice without closing.
                EXPECT_LE (recorders[p]->deepestGesture(), 1);
            }
        }
    }
}
