/*
 * Builds the editor's start-up colours into one array indexed by palette slot, and stores it as
 * the process-wide palette during static initialisation. Most slots are opaque colours made from
 * packed RGB values, while the four veils are translucent overlays. The debug-text and control
 * slots copy or derive from slots set earlier in the function, so their assignments must stay
 * after their sources.
 */
#include "ui/style/Palette.h"

namespace orvanth::ui
{
namespace
{
constexpr float hoverVeilAlpha = 0.07f;
constexpr float pressedVeilAlpha = 0.24f;
constexpr float disabledVeilAlpha = 0.40f;
constexpr float fillActiveBrightening = 0.08f;

juce::Colour opaque (juce::uint32 rgb)
{
    // Sets the top byte to full alpha whatever the argument holds there. The lower 24 bits carry
    // red, green and blue.
    return juce::Colour (0xff000000u | rgb);
}
} // namespace

std::array<juce::Colour, paletteSize> makeStartupPalette()
{
    std::array<juce::Colour, paletteSize> p;

    p[bgGround] = opaque (0x0b0b0a);
    p[bgSurface] = opaque (0x131617);
    p[bgSurface2] = opaque (0x1c2122);
    p[bgPanel] = opaque (0x070808);
    p[borderHair] = opaque (0x556266);
    p[borderFocus] = opaque (0xd7ff37);
    p[textPrimary] = opaque (0xf2f4e8);
    p[textSecondary] = opaque (0xc5cdd3);
    p[textTertiary] = opaque (0x97a4ad);
    p[textDisabled] = opaque (0x586264);
    p[accentPrimary] = opaque (0xc8f500);
    p[accentPrimaryText] = opaque (0xedff77);
    p[accentHero] = opaque (0xd7ff37);
    p[accentSelection] = opaque (0x1a2700);
    p[accentModRing] = opaque (0x55b9ff);
    p[accentEmber] = opaque (0xff7a1a);
    p[accentLive] = opaque (0xff3c77);
    // The veils are translucent layers that the control box paints over a control's fill for the
    // hover, active, pressed and disabled states.
    p[hoverVeil] = juce::Colour::fromFloatRGBA (1.0f, 1.0f, 1.0f, hoverVeilAlpha);
    p[activeVeil] = juce::Colour::fromFloatRGBA (0.78f, 0.96f, 0.0f, 0.12f);
    p[pressedVeil] = juce::Colours::black.withAlpha (pressedVeilAlpha);
    p[disabledVeil] = juce::Colours::black.withAlpha (disabledVeilAlpha);
    p[semanticWarn] = opaque (0xffb23e);
    p[semanticError] = opaque (0xff5e6c);
    p[debugCyan] = opaque (0x32e6ff);
    p[debugPink] = opaque (0xff499a);
    p[debugYellow] = opaque (0xffd24a);
    p[debugText] = p[textPrimary];
    p[sourceVelocity] = opaque (0xf2f4e8);
    p[sourceKey] = opaque (0xa8b2be);
    p[sourceModwheel] = opaque (0x39d4ff);
    p[sourceAftertouch] = opaque (0xff6ac1);
    p[sourceLfo1] = opaque (0xc8f500);
    p[sourceDcw1] = opaque (0x7ab8ff);
    p[sourceDcw2] = opaque (0xb98cff);
    p[controlFill] = p[bgSurface2];
    // Brightened from the surface-2 value stored above. Moving this line before that assignment
    // would brighten a default-constructed colour instead.
    p[controlFillActive] = p[bgSurface2].brighter (fillActiveBrightening);
    p[controlBorder] = p[borderHair];
    p[controlBorderHover] = p[accentPrimary];
    p[controlText] = p[textPrimary];
    p[controlValue] = p[accentPrimary];

    return p;
}

// Filled once, when this file's statics are initialised.
std::array<juce::Colour, paletteSize> Palette = makeStartupPalette();
} // namespace orvanth::ui
