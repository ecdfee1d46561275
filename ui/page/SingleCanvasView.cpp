/*
 * Builds the eight cards of the synth page from one modulation context and places each one at a
 * fixed rectangle on a two-row grid. The constructor creates every card before any getter can be
 * called, and only the destructor releases them, so the header's dereferencing getters see a live
 * card for the view's whole life. Resizing only moves cards; it never creates or destroys them.
 */
#include "ui/page/SingleCanvasView.h"

#include "core/processor/OrvanthAudioProcessor.h"
#include "ui/modulation/ModulationContext.h"
#include "ui/style/Palette.h"

namespace orvanth::ui::views
{
namespace
{
// Two rows of cards, 312 pixels high, with 12-pixel gutters between the cards and the
// rows. The drive card is 420 pixels high: the view clips it to its row, while its own
// layout sees the full height.
const juce::Rectangle<int> osc1Bounds { 0, 0, 420, 312 };
// Each column starts 12 pixels after the previous one ends: 0 + 420 + 12 = 432, 432 + 204 + 12 =
// 648, and 648 + 420 + 12 = 1080.
const juce::Rectangle<int> detuneBounds { 432, 0, 204, 312 };
const juce::Rectangle<int> osc2Bounds { 648, 0, 420, 312 };
const juce::Rectangle<int> sourceStripBounds { 1080, 0, 204, 312 };
// The second row starts at 312 + 12 = 324. Its columns differ from the first row's: 528 + 12 =
// 540, and 540 + 312 + 12 = 864.
const juce::Rectangle<int> filterBounds { 0, 324, 528, 312 };
const juce::Rectangle<int> ampBounds { 540, 324, 312, 312 };
const juce::Rectangle<int> driveBounds { 864, 324, 204, 420 };
const juce::Rectangle<int> lfoBounds { 1080, 324, 204, 312 };
} // namespace

SingleCanvasView::SingleCanvasView (ModulationContext& modulation)
{
    // Most cards bind to the processor's parameter tree. The oscillator cards take the modulation
    // context and their number instead, and the source strip takes the processor itself.
    auto& processor = modulation.getProcessor();
    osc1Card = std::make_unique<widgets::OscCard> (modulation, 1);
    osc2Card = std::make_unique<widgets::OscCard> (modulation, 2);
    detuneBar = std::make_unique<widgets::DetuneBar> (processor.parameterTree);
    sourceStrip = std::make_unique<widgets::SourceUtilityStrip> (processor);
    filterPanel = std::make_unique<widgets::VoiceFilterPanel> (processor.parameterTree, modulation);
    ampPanel = std::make_unique<widgets::AmpEnvelopePanel> (processor.parameterTree);
    driveCard = std::make_unique<widgets::DriveCard> (processor.parameterTree, modulation);
    lfoCard = std::make_unique<widgets::LfoCard> (processor.parameterTree, modulation);

    // Children are added in this order, so each later card sits above the earlier ones in z-order.
    for (auto* card : std::initializer_list<juce::Component*> { osc1Card.get(), osc2Card.get(), detuneBar.get(),
                                                                sourceStrip.get(), filterPanel.get(), ampPanel.get(),
                                                                driveCard.get(), lfoCard.get() })
        addAndMakeVisible (card);
}

SingleCanvasView::~SingleCanvasView()
{
    // Cards are destroyed newest first, the reverse of their creation order, inside the destructor
    // body while the view is still a complete component.
    lfoCard.reset();
    driveCard.reset();
    ampPanel.reset();
    filterPanel.reset();
    sourceStrip.reset();
    detuneBar.reset();
    osc2Card.reset();
    osc1Card.reset();
}

void SingleCanvasView::paint (juce::Graphics& g)
{
    g.fillAll (Palette[bgGround]);
}

void SingleCanvasView::resized()
{
    // Below 8 pixels in either direction the cards keep their previous bounds. At or above that
    // size they get the fixed grid whatever the view's size, so a view smaller than 1284 x 636
    // clips the right and bottom cards.
    if (getWidth() < minimumLayoutSize || getHeight() < minimumLayoutSize)
        return;

    osc1Card->setBounds (osc1Bounds);
    detuneBar->setBounds (detuneBounds);
    osc2Card->setBounds (osc2Bounds);
    sourceStrip->setBounds (sourceStripBounds);
    filterPanel->setBounds (filterBounds);
    ampPanel->setBounds (ampBounds);
    driveCard->setBounds (driveBounds);
    lfoCard->setBounds (lfoBounds);
}
} // namespace orvanth::ui::views
