#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace orvanth::ui
{
/** Slots of the editor palette. Slots marked as theme roles change with the
    colour theme; the four veils and the four debug colours never change. */
enum PaletteSlot : int
{
    bgGround = 0,
    bgSurface,
    bgSurface2,
    bgPanel,
    borderHair,
    borderFocus,
    textPrimary,
    textSecondary,
    textTertiary,
    textDisabled,
    accentPrimary,
    accentPrimaryText,
    accentHero,
    accentSelection,
    accentModRing,
    accentEmber,
    accentLive,
    hoverVeil,
    activeVeil,
    pressedVeil,
    disabledVeil,
    semanticWarn,
    semanticError,
    debugCyan,
    debugPink,
    debugYellow,
    debugText,
    sourceVelocity,
    sourceKey,
    sourceModwheel,
    sourceAftertouch,
    sourceLfo1,
    sourceDcw1,
    sourceDcw2,
    controlFill,
    controlFillActive,
    controlBorder,
    controlBorderHover,
    controlText,
    controlValue,
    paletteSize
};

/** The palette's 40 start-up colours, built in slot order (copies read slots built before them). */
std::array<juce::Colour, paletteSize> makeStartupPalette();

/** The process-wide editor palette, read by every editor painter at paint time.
    Message thread only. */
extern std::array<juce::Colour, paletteSize> Palette;
} // namespace orvanth::ui
