/*
 * Paints the browser's three button kinds. These are a framed text button, a filled LOAD button
 * and a favourite star that toggles on click. The kind is fixed at construction and selects a
 * paint routine; unknown kinds paint as text. Each routine reads the enabled, hover, pressed and
 * keyboard-focus state so it can choose colours and outlines from the shared palette.
 */
#include "ui/browser/BrowserButton.h"

#include "ui/style/Palette.h"
#include "ui/style/StyleKit.h"
#include "ui/style/SymbolGlyphs.h"

namespace orvanth::ui::views
{
namespace
{
constexpr auto captionFontRole = FontRole::caption;
constexpr auto loadFontRole = FontRole::strongLabel;
constexpr float corner = 2.0f;
constexpr float loadDownDarken = 0.15f;
constexpr float loadHoverBrighten = 0.05f;
constexpr float loadOutline = 1.5f;
constexpr float focusOutline = 2.0f;
constexpr float starOuterRadius = 10.0f;
constexpr float starInnerRadius = 4.0f;
constexpr int starPoints = 10;

// The rectangle moves half a pixel in and shrinks by one, so a stroke centred on it stays inside
// the bounds; for example, (0,0,44,44) becomes (0.5,0.5,43,43). The jmax calls keep tiny bounds
// from giving a negative size.
juce::Rectangle<float> insetOutline (juce::Rectangle<float> b)
{
    return { b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax (0.0f, b.getWidth() - 1.0f), juce::jmax (0.0f, b.getHeight() - 1.0f) };
}
} // namespace

juce::Path makeFavouriteStar (juce::Rectangle<float> bounds)
{
    const auto centre = bounds.getCentre();
    juce::Path star;
    // The loop places ten vertices 36 degrees (0.2π) apart, alternating between the outer radius
    // of 10 and the inner radius of 4. The first, at angle −π/2, sits straight above the centre.
    // The radii are fixed, so the star is 20 pixels across whatever the bounds.
    for (int k = 0; k < starPoints; ++k)
    {
        const float angle = (0.2f * (float) k - 0.5f) * juce::MathConstants<float>::pi;
        const float radius = k % 2 == 0 ? starOuterRadius : starInnerRadius;
        const juce::Point<float> p (centre.x + std::cos (angle) * radius, centre.y + std::sin (angle) * radius);
        if (k == 0)
            star.startNewSubPath (p);
        else
            star.lineTo (p);
    }
    star.closeSubPath();
    return star;
}

BrowserButton::BrowserButton (int k, const juce::String& buttonText) : juce::Button (buttonText), kind (k)
{
    setButtonText (buttonText);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Only the star flips its toggle state on click. Its owner then sets that state again from the
    // stored favourite.
    setClickingTogglesState (kind == starKind);
    setTooltip (kind == starKind ? juce::String ("Favourite preset") : buttonText);
}

void BrowserButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    switch (kind)
    {
        case loadKind: paintLoadKind (g, highlighted, down); break;
        case starKind: paintStarKind (g, highlighted, down); break;
        default: paintTextKind (g, highlighted, down); break;
    }
}

void BrowserButton::paintTextKind (juce::Graphics& g, bool highlighted, bool down)
{
    drawControlBox (g, getLocalBounds().toFloat(), highlighted, down, false, hasKeyboardFocus (false), isEnabled());
    // A disabled button is always drawn grey. An enabled one brightens from secondary to primary
    // text on hover.
    g.setColour (! isEnabled() ? Palette[textDisabled] : Palette[highlighted ? textPrimary : textSecondary]);
    g.setFont (getFont (captionFontRole));
    // The arrow of "A→Z" is missing from the embedded faces; it is drawn as a shape.
    drawTextWithSymbols (g, getButtonText().toUpperCase(), getLocalBounds().toFloat(), juce::Justification::centred);
}

void BrowserButton::paintLoadKind (juce::Graphics& g, bool highlighted, bool down)
{
    const auto b = getLocalBounds().toFloat();
    auto fill = Palette[accentPrimary];
    // Pressed is checked before hover, so holding the button down shows the darker fill even while
    // hovered.
    if (down)
        fill = fill.darker (loadDownDarken);
    else if (highlighted)
        fill = fill.brighter (loadHoverBrighten);
    g.setColour (fill);
    g.fillRoundedRectangle (b, corner);

    const bool focused = hasKeyboardFocus (false);
    g.setColour (Palette[focused ? borderFocus : accentPrimary]);
    // Keyboard focus swaps the outline to the focus colour and thickens it from 1.5 to 2 pixels.
    g.drawRoundedRectangle (insetOutline (b), corner, focused ? focusOutline : loadOutline);

    // The label uses the ground colour against the accent fill, or the disabled text colour when
    // the button is disabled.
    g.setColour (Palette[isEnabled() ? bgGround : textDisabled]);
    g.setFont (getFont (loadFontRole));
    g.drawText (getButtonText().toUpperCase(), getLocalBounds(), juce::Justification::centred, true);
}

void BrowserButton::paintStarKind (juce::Graphics& g, bool highlighted, bool down)
{
    const auto b = getLocalBounds().toFloat();
    const bool on = getToggleState();
    drawControlBox (g, b, highlighted, down, on, hasKeyboardFocus (false), isEnabled());

    // The colours take precedence in this order: disabled, then favourite (accent), then hover,
    // then the default secondary.
    juce::Colour colour = Palette[textSecondary];
    if (! isEnabled())
        colour = Palette[textDisabled];
    else if (on)
        colour = Palette[accentPrimary];
    else if (highlighted)
        colour = Palette[textPrimary];
    g.setColour (colour);

    const auto star = makeFavouriteStar (b);
    // A favourite star is filled. Otherwise only its outline is drawn, in a one-pixel stroke.
    if (on)
        g.fillPath (star);
    else
        g.strokePath (star, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
} // namespace orvanth::ui::views
