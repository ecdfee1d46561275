/*
 * Checks the start-up palette slot by slot against a table of ARGB values, then shows that themes
 * leave the eight fixed slots alone. makeStartupPalette gives the reference values. The live
 * Palette is changed inside a PaletteScope, by applyThemeRecord for each built-in theme and by
 * applyThemeJson for a custom one. After each change, the fixed slots are compared with the
 * reference.
 */
#include "support/PaletteScope.h"
#include "ui/style/Palette.h"
#include "ui/style/Themes.h"

#include <gtest/gtest.h>

using namespace orvanth::ui;

namespace
{
// Start-up colours as ARGB, slot by slot.
const juce::uint32 startupColours[paletteSize] {
    0xff0b0b0a, 0xff131617, 0xff1c2122, 0xff070808, 0xff556266, 0xffd7ff37, 0xfff2f4e8, 0xffc5cdd3,
    0xff97a4ad, 0xff586264, 0xffc8f500, 0xffedff77, 0xffd7ff37, 0xff1a2700, 0xff55b9ff, 0xffff7a1a,
    0xffff3c77,
    0x12ffffff, // hover veil: white, alpha 0.07
    0x1fc7f500, // active veil: (0.78, 0.96, 0.0, 0.12)
    0x3d000000, // pressed veil: black, alpha 0.24
    0x66000000, // disabled veil: black, alpha 0.40
    0xffffb23e, 0xffff5e6c, 0xff32e6ff, 0xffff499a, 0xffffd24a, 0xfff2f4e8,
    0xfff2f4e8, 0xffa8b2be, 0xff39d4ff, 0xffff6ac1, 0xffc8f500, 0xff7ab8ff, 0xffb98cff,
    0xff1c2122, 0xff2c3132, 0xff556266, 0xffc8f500, 0xfff2f4e8, 0xffc8f500,
};

// The four veils and the four debug colours: the slots that no theme role maps to.
const PaletteSlot fixedSlots[] { hoverVeil, activeVeil, pressedVeil, disabledVeil,
                                 debugCyan, debugPink, debugYellow, debugText };
} // namespace

TEST (PaletteTest, StartupValuesInSlotOrder)
{
    const auto startup = makeStartupPalette();
    for (int slot = 0; slot < paletteSize; ++slot)
        EXPECT_EQ (startup[(size_t) slot], juce::Colour (startupColours[slot])) << "slot " << slot;
}

TEST (PaletteTest, ThemesNeverTouchVeilsOrGridColours)
{
    const auto startup = makeStartupPalette();
    PaletteScope scope;

    auto expectFixedUnchanged = [&] (const char* after)
    {
        for (auto slot : fixedSlots)
            EXPECT_EQ (Palette[(size_t) slot], startup[(size_t) slot]) << "slot " << slot << " after " << after;
    };

    expectFixedUnchanged ("start-up");
    for (const auto& theme : builtinThemes)
    {
        applyThemeRecord (theme);
        expectFixedUnchanged (theme.id);
    }

    // A custom theme that names every colour white still leaves them alone.
    auto* group = new juce::DynamicObject();
    group->setProperty ("ground", "ffffff");
    auto* root = new juce::DynamicObject();
    root->setProperty ("bg", juce::var (group));
    // hoverVeil sits at the top level beside the bg group, so it is ignored, while ground, inside
    // its group, turns white.
    root->setProperty ("hoverVeil", "ffffff");
    ASSERT_TRUE (applyThemeJson (juce::var (root)));
    // The white ground proves the JSON was applied at all, so the unchanged fixed slots below mean
    // something.
    EXPECT_EQ (Palette[bgGround], juce::Colours::white);
    expectFixedUnchanged ("a custom theme");
}
