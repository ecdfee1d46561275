#pragma once

#include "ui/style/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace orvanth::ui
{
/** Number of palette colours a colour theme sets. */
constexpr int numThemeRoles = 32;
/** Number of built-in colour themes. */
constexpr int numBuiltinThemes = 18;

/** One built-in colour theme: its id, its display name and its 32 opaque colours
    (0x00RRGGBB) in theme-role order. */
struct BuiltinTheme
{
    const char* id;
    const char* displayName;
    std::array<juce::uint32, numThemeRoles> colours;
};

/** The built-in themes, in the order the theme list shows them ("dark" first). */
extern const std::array<BuiltinTheme, numBuiltinThemes> builtinThemes;

/** The palette slot that theme role `role` (0..31) sets. */
PaletteSlot themeRoleSlot (int role) noexcept;

/** The JSON group and key names of theme role `role` (0..31). */
struct ThemeRoleKey
{
    const char* group;
    const char* key;
};
ThemeRoleKey themeRoleKey (int role) noexcept;

/** Copies the record's 32 colours, opaque, into the palette's theme slots. */
void applyThemeRecord (const BuiltinTheme& record);

/** Applies the built-in theme with this id (exact match; the old name "untitled"
    means "velvetReactor"). False, and no change, for an unknown id. */
bool applyBuiltinTheme (const juce::String& id);

/** Reads json[group][key] as a colour text ("RRGGBB" or "AARRGGBB", optional "#")
    into slot; anything else leaves slot as it is. */
void readThemeColour (const juce::var& json, const juce::String& group, const juce::String& key,
                      juce::Colour& slot);

/** Applies a custom theme: "dark" first, then every role the object holds.
    False, and no change, when json is not an object. */
bool applyThemeJson (const juce::var& json);

/** Carries the palette into components that keep colours of their own: labels
    (text.secondary for upper-case texts, text.tertiary otherwise), the widget
    library's section frames (bg.surface fill, border.hair border) and the texts that
    its widgets draw onto the card behind them (text.primary for titles and values,
    text.tertiary for labels and captions). A combo box's own text colour follows
    its label's, so that the label it makes anew keeps it. Depth first, each component
    before its children. */
void restyleComponentTree (juce::Component& root);
} // namespace orvanth::ui
