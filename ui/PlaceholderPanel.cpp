#include "ui/PlaceholderPanel.h"

#include "ui/style/Palette.h"
#include "ui/style/StyleKit.h"
#include "ui/style/SymbolGlyphs.h"

namespace orvanth::ui
{
namespace
{
constexpr float cornerRadius = 6.0f;
constexpr int padding = 12;
constexpr int textRowHeight = 20;
} // namespace

PlaceholderPanel::PlaceholderPanel (const juce::String& captionText) : caption (captionText)
{
    // The component's name is the caption, so the panel can be found or identified by that text.
    setName (captionText);
}

void PlaceholderPanel::setText (const juce::String& newText)
{
    // Skipping equal text avoids repaints when callers set the same status over and over.
    if (newText == text)
        return;
    text = newText;
    repaint();
}

void PlaceholderPanel::paint (juce::Graphics& g)
{
    // Insetting by half a pixel keeps the one-pixel border stroke inside the component instead of
    // half clipped at its edges.
    const auto bounds = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (Palette[bgSurface]);
    g.fillRoundedRectangle (bounds, cornerRadius);
    g.setColour (Palette[borderHair]);
    g.drawRoundedRectangle (bounds, cornerRadius, 1.0f);

    const auto inner = getLocalBounds().reduced (padding);
    g.setColour (Palette[textTertiary]);
    g.setFont (getFont (FontRole::smallCaption));
    drawHeaderCaption (g, inner, caption);

    if (text.isNotEmpty())
    {
        g.setColour (Palette[textSecondary]);
        g.setFont (getFont (FontRole::smallBody));
        // The text row starts 28 pixels below the padded top, clearing the 20-pixel caption row
        // plus an 8-pixel gap, and is itself 20 pixels tall.
        drawTextWithSymbols (g, text, inner.withTrimmedTop (textRowHeight + 8).withHeight (textRowHeight).toFloat(),
                             juce::Justification::centredLeft);
    }
}
} // namespace orvanth::ui
