/*
 * Paints a placeholder card in three steps: the base frame, then an upper-case caption, then a
 * dashed rounded outline inset inside the card with fixed words centred in it.
 */
#include "ui/page/PendingCard.h"

#include "ui/style/Palette.h"
#include "ui/style/StyleKit.h"

namespace orvanth::ui::views
{
namespace
{
const juce::Rectangle<int> captionArea { 20, 8, 164, 22 };
constexpr int dashInset = 16;
constexpr float dashLengths[] { 4.0f, 4.0f };
constexpr float cornerSize = 2.0f;
} // namespace

PendingCard::PendingCard (const juce::String& captionText) : caption (captionText)
{
    setName (captionText);
}

void PendingCard::paint (juce::Graphics& g)
{
    SectionFrame::paint (g);

    g.setFont (getFont (FontRole::smallCaption));
    g.setColour (Palette[textTertiary]);
    // The caption loses its 20-pixel left offset on both sides and is clamped at zero, so a
    // 200-pixel card gets a 160-pixel caption.
    drawHeaderCaption (g, captionArea.withWidth (juce::jmax (0, getWidth() - 2 * captionArea.getX())), caption);

    // The area is inset 16 pixels on every side, then its top is trimmed by the caption's bottom
    // (30). On a 100 x 100 card the outline covers 68 x 38 starting at y 46.
    const auto inner = getLocalBounds().reduced (dashInset).withTrimmedTop (captionArea.getBottom());
    // A card too small for any outline stops after the caption.
    if (inner.isEmpty())
        return;

    juce::Path outline;
    outline.addRoundedRectangle (inner.toFloat(), cornerSize);
    juce::Path dashed;
    // The stroke has 4-pixel dashes and 4-pixel gaps at 1 pixel wide. The dashed result is a
    // filled shape, so it is drawn with fillPath.
    juce::PathStrokeType (1.0f).createDashedStroke (dashed, outline, dashLengths, 2);
    g.setColour (Palette[borderHair]);
    g.fillPath (dashed);

    g.setColour (Palette[textDisabled]);
    g.setFont (getFont (FontRole::caption));
    g.drawText ("NOT BUILT YET", inner, juce::Justification::centred, true);
}
} // namespace orvanth::ui::views
