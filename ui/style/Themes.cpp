/*
 * Holds the colour themes and moves them into the shared Palette. Three tables follow the same
 * theme-role order: roleSlots gives each role's palette slot, roleKeys gives its JSON group and
 * key, and each built-in record gives its colour. applyThemeRecord and applyThemeJson write
 * through these tables. restyleComponentTree then reads Palette to recolour components that hold
 * colours of their own, so it must run after a theme is applied for the change to reach them.
 */
#include "ui/style/Themes.h"

#include "widgets/BipolarBar.h"
#include "widgets/FieldBox.h"
#include "widgets/Knob.h"
#include "widgets/SectionFrame.h"
#include "widgets/SectionHeader.h"
#include "widgets/WidgetTheme.h"

namespace orvanth::ui
{
namespace
{
// Indices into builtinThemes; they must follow the table's order.
constexpr int darkThemeIndex = 0;
constexpr int velvetReactorIndex = 1;
// Accepted lengths of a colour text once a leading '#' is removed: RRGGBB and AARRGGBB.
constexpr int hexDigitsRgb = 6;
constexpr int hexDigitsArgb = 8;

// The widgets that draw texts outside their own face, onto the card behind them.
bool drawsTextOntoItsPanel (const juce::Component& component)
{
    // Matches these four widget classes and their subclasses; only these get the two text colour
    // ids in restyleComponentTree.
    return dynamic_cast<const kivrel::widgets::Knob*> (&component) != nullptr
        || dynamic_cast<const kivrel::widgets::SectionHeader*> (&component) != nullptr
        || dynamic_cast<const kivrel::widgets::FieldBox*> (&component) != nullptr
        || dynamic_cast<const kivrel::widgets::BipolarBar*> (&component) != nullptr;
}

/** The colour the walk gives a label's text: text.secondary for upper case (an empty
    text counts as upper case), text.tertiary otherwise. */
juce::Colour labelTextColour (const juce::String& labelText)
{
    // The text is trimmed before comparing, and any text without lower-case letters equals its
    // upper-case form: "CUTOFF" and "120" get text.secondary, while "Cutoff" gets text.tertiary.
    const auto text = labelText.trim();
    return text == text.toUpperCase() ? Palette[textSecondary] : Palette[textTertiary];
}

// A JSON object proper: JUCE's var also calls arrays objects.
const juce::DynamicObject* asObject (const juce::var& value)
{
    return value.getDynamicObject();
}

// Theme roles 0..16 map to slots 0..16, 17..18 to 21..22, 19..31 to 27..39.
constexpr std::array<PaletteSlot, numThemeRoles> roleSlots {
    bgGround, bgSurface, bgSurface2, bgPanel, borderHair, borderFocus,
    textPrimary, textSecondary, textTertiary, textDisabled,
    accentPrimary, accentPrimaryText, accentHero, accentSelection, accentModRing, accentEmber, accentLive,
    semanticWarn, semanticError,
    sourceVelocity, sourceKey, sourceModwheel, sourceAftertouch, sourceLfo1, sourceDcw1, sourceDcw2,
    controlFill, controlFillActive, controlBorder, controlBorderHover, controlText, controlValue
};

// Entry i names the JSON location of role i, just as roleSlots names its slot; the seven distinct
// group names are the ones isThemeJson looks for.
constexpr std::array<ThemeRoleKey, numThemeRoles> roleKeys { {
    { "bg", "ground" }, { "bg", "surface" }, { "bg", "surface2" }, { "bg", "panel" },
    { "border", "hair" }, { "border", "focus" },
    { "text", "primary" }, { "text", "secondary" }, { "text", "tertiary" }, { "text", "disabled" },
    { "accent", "primary" }, { "accent", "primaryText" }, { "accent", "hero" }, { "accent", "selection" },
    { "accent", "modRing" }, { "accent", "ember" }, { "accent", "live" },
    { "semantic", "warn" }, { "semantic", "error" },
    { "source", "velocity" }, { "source", "key" }, { "source", "modwheel" }, { "source", "aftertouch" },
    { "source", "lfo1" }, { "source", "dcw1" }, { "source", "dcw2" },
    { "control", "fill" }, { "control", "fillActive" }, { "control", "border" },
    { "control", "borderHover" }, { "control", "text" }, { "control", "value" },
} };
} // namespace

// Index 0 must stay "dark", because it is the fallback here and in the theme store, and index 1
// must stay "velvetReactor" for the old name. Each row holds 32 values of 0x00RRGGBB in role
// order, made opaque when applied. A new theme needs numBuiltinThemes raised and a row of 32
// colours.
const std::array<BuiltinTheme, numBuiltinThemes> builtinThemes { {
    { "dark", "Dark", { 0x0b0b0a, 0x131617, 0x1c2122, 0x070808, 0x556266, 0xd7ff37, 0xf2f4e8, 0xc5cdd3, 0x97a4ad, 0x586264, 0xc8f500, 0xedff77, 0xd7ff37, 0x1a2700, 0x55b9ff, 0xff7a1a, 0xff3c77, 0xffb23e, 0xff5e6c, 0xf2f4e8, 0xa8b2be, 0x39d4ff, 0xff6ac1, 0xc8f500, 0x7ab8ff, 0xb98cff, 0x1c2122, 0x263032, 0x7a898e, 0xc8f500, 0xf2f4e8, 0xc8f500 } },
    { "velvetReactor", "Velvet Reactor", { 0x130018, 0x1f0028, 0x2a0035, 0x0a0010, 0x7e5e88, 0xd7ff37, 0xeee4f2, 0xc8b8d0, 0x988ca5, 0x605068, 0xbf6bff, 0xe3c5ff, 0xd89aff, 0x281245, 0x55b9ff, 0xff7a1a, 0xff3c77, 0xffb23e, 0xff5e6c, 0xf2f4e8, 0xa8b2be, 0x39d4ff, 0xff6ac1, 0xc8f500, 0x7ab8ff, 0xb98cff, 0x2a0035, 0x3d004d, 0x988ca5, 0xbf6bff, 0xeee4f2, 0xbf6bff } },
    { "limeAfterimage", "Lime Afterimage", { 0x101800, 0x1a2700, 0x253600, 0x080c00, 0x6e7c2e, 0xd7ff37, 0xeef2e2, 0xc8d0ae, 0x98a57e, 0x5e6840, 0xc8f500, 0xedff77, 0xd7ff37, 0x2a3d00, 0x55b9ff, 0xff7a1a, 0xff3c77, 0xffb23e, 0xff5e6c, 0xf2f4e8, 0xa8b2be, 0x39d4ff, 0xff6ac1, 0xc8f500, 0x7ab8ff, 0xb98cff, 0x253600, 0x344800, 0x98a57e, 0xc8f500, 0xeef2e2, 0xc8f500 } },
    { "dataOrchid", "Data Orchid", { 0x0e0030, 0x18004a, 0x250070, 0x070018, 0x6e5ab0, 0xd7ff37, 0xe8e4f2, 0xbdb5d8, 0x8c85ab, 0x554f70, 0x9b6fff, 0xcfb5ff, 0xb98cff, 0x1e0f4a, 0x55b9ff, 0xff7a1a, 0xff3c77, 0xffb23e, 0xff5e6c, 0xf2f4e8, 0xa8b2be, 0x39d4ff, 0xff6ac1, 0xc8f500, 0x7ab8ff, 0xb98cff, 0x250070, 0x320099, 0x8c85ab, 0x9b6fff, 0xe8e4f2, 0x9b6fff } },
    { "bunkerBloom", "Bunker Bloom", { 0x161616, 0x202020, 0x2d2d2d, 0x0d0d0d, 0x6e6e6e, 0xd7ff37, 0xeeeeee, 0xc5c5c5, 0x979797, 0x5e5e5e, 0xff6ac1, 0xffb5de, 0xff8fcd, 0x401029, 0x55b9ff, 0xff7a1a, 0xff3c77, 0xffb23e, 0xff5e6c, 0xf2f4e8, 0xa8b2be, 0x39d4ff, 0xff6ac1, 0xc8f500, 0x7ab8ff, 0xb98cff, 0x2d2d2d, 0x3d3d3d, 0x979797, 0xff6ac1, 0xeeeeee, 0xff6ac1 } },
    { "terracottaPulse", "Terracotta Pulse", { 0x1a0807, 0x2a1110, 0x3d1b19, 0x0f0504, 0x8a4a40, 0xd7ff37, 0xf2e8e6, 0xd3bbb6, 0xa28b83, 0x685550, 0xff8a5c, 0xffc5a8, 0xffa77a, 0x44170d, 0x55b9ff, 0xff7a1a, 0xff3c77, 0xffb23e, 0xff5e6c, 0xf2f4e8, 0xa8b2be, 0x39d4ff, 0xff6ac1, 0xc8f500, 0x7ab8ff, 0xb98cff, 0x3d1b19, 0x4f2520, 0xa28b83, 0xff8a5c, 0xf2e8e6, 0xff8a5c } },
    { "halogenMint", "Halogen Mint", { 0x001619, 0x002429, 0x00343c, 0x000e10, 0x3f8895, 0xd7ff37, 0xe6f2f0, 0xb0cecc, 0x7e9f9d, 0x4f6e6c, 0x5ee7c2, 0xb0ffeb, 0x92f4d2, 0x082e26, 0x55b9ff, 0xff7a1a, 0xff3c77, 0xffb23e, 0xff5e6c, 0xf2f4e8, 0xa8b2be, 0x39d4ff, 0xff6ac1, 0xc8f500, 0x7ab8ff, 0xb98cff, 0x00343c, 0x00444e, 0x7e9f9d, 0x5ee7c2, 0xe6f2f0, 0x5ee7c2 } },
    { "saffronStatic", "Saffron Static", { 0x1a1100, 0x261900, 0x382500, 0x0d0800, 0x7a551e, 0xd7ff37, 0xf2ede0, 0xd3c7a5, 0xa59070, 0x6b5840, 0xffc857, 0xffe19e, 0xffd685, 0x3a2700, 0x55b9ff, 0xff7a1a, 0xff3c77, 0xffb23e, 0xff5e6c, 0xf2f4e8, 0xa8b2be, 0x39d4ff, 0xff6ac1, 0xc8f500, 0x7ab8ff, 0xb98cff, 0x382500, 0x4a3300, 0xa59070, 0xffc857, 0xf2ede0, 0xffc857 } },
    { "cobaltCathedral", "Cobalt Cathedral", { 0x070c1f, 0x101933, 0x1a2a52, 0x03060f, 0x4a6395, 0xd7ff37, 0xe6edf4, 0xb5c0d8, 0x8294b0, 0x505c70, 0x4f8fff, 0xb5d0ff, 0x97bbff, 0x0a1f44, 0x55b9ff, 0xff7a1a, 0xff3c77, 0xffb23e, 0xff5e6c, 0xf2f4e8, 0xa8b2be, 0x39d4ff, 0xff6ac1, 0xc8f500, 0x7ab8ff, 0xb98cff, 0x1a2a52, 0x243669, 0x8294b0, 0x4f8fff, 0xe6edf4, 0x4f8fff } },
    { "oxbloodTape", "Oxblood Tape", { 0x180408, 0x26060c, 0x380a12, 0x0d0205, 0x9b3d4d, 0xd7ff37, 0xf2e8e8, 0xd8b5b5, 0xa88282, 0x6b5050, 0xe54a5c, 0xffa8b0, 0xff7a8a, 0x2d050a, 0x55b9ff, 0xff7a1a, 0xff3c77, 0xffb23e, 0xff5e6c, 0xf2f4e8, 0xa8b2be, 0x39d4ff, 0xff6ac1, 0xc8f500, 0x7ab8ff, 0xb98cff, 0x380a12, 0x4f0e18, 0xa88282, 0xe54a5c, 0xf2e8e8, 0xe54a5c } },
    { "forestCassette", "Forest Cassette", { 0x081a08, 0x122a12, 0x1f3d1b, 0x040d04, 0x4d7e45, 0xd7ff37, 0xe8f2e6, 0xbed5b5, 0x88a582, 0x506850, 0xa8ff60, 0xd5ffa0, 0xc0ff80, 0x1a3505, 0x55b9ff, 0xff7a1a, 0xff3c77, 0xffb23e, 0xff5e6c, 0xf2f4e8, 0xa8b2be, 0x39d4ff, 0xff6ac1, 0xc8f500, 0x7ab8ff, 0xb98cff, 0x1f3d1b, 0x2a4f22, 0x88a582, 0xa8ff60, 0xe8f2e6, 0xa8ff60 } },
    { "saveIcon", "Save Icon", { 0x0a1428, 0x132238, 0x1f3354, 0x05091a, 0x6e89b0, 0xd7ff37, 0xe8f1fb, 0xb8c7de, 0x8497b5, 0x4f5c76, 0x4fb5ff, 0xa7d8ff, 0xffd24a, 0x062046, 0x55b9ff, 0xff7a1a, 0xff3c77, 0xffb23e, 0xff5e6c, 0xf2f4e8, 0xa8b2be, 0x39d4ff, 0xff6ac1, 0xc8f500, 0x7ab8ff, 0xb98cff, 0x1f3354, 0x2a446e, 0x8fa3c0, 0x4fb5ff, 0xe8f1fb, 0xff7a1a } },
    { "dunmothEra", "Dunmoth Era", { 0x1a1815, 0x252320, 0x3d3a30, 0x100e0b, 0x9c9072, 0xd7ff37, 0xf5efdd, 0xd2c8ae, 0x9f947a, 0x645a48, 0xffaa3a, 0xffd58a, 0xff6534, 0x3d2a0a, 0x55b9ff, 0xff7a1a, 0xff3c77, 0xffb23e, 0xff5e6c, 0xf2f4e8, 0xa8b2be, 0x39d4ff, 0xff6ac1, 0xc8f500, 0x7ab8ff, 0xb98cff, 0x3d3a30, 0x4f4b3f, 0xb0a485, 0xffaa3a, 0xf5efdd, 0xffaa3a } },
    { "vaporPlinth", "Vapor Plinth", { 0x12082a, 0x1e1042, 0x2d1b5c, 0x080018, 0x7c68c8, 0xd7ff37, 0xf6e8ff, 0xc8b5e2, 0x9685b5, 0x60547a, 0xff7baa, 0xffb8d4, 0x7de3ff, 0x3d0828, 0x55b9ff, 0xff7a1a, 0xff3c77, 0xffb23e, 0xff5e6c, 0xf2f4e8, 0xa8b2be, 0x39d4ff, 0xff6ac1, 0xc8f500, 0x7ab8ff, 0xb98cff, 0x2d1b5c, 0x3f2980, 0x9e85d6, 0xff7baa, 0xf6e8ff, 0xff7baa } },
    { "dcwWindow", "DCW Window", { 0x10161a, 0x192026, 0x252d34, 0x070a0d, 0x6f8088, 0xd7ff37, 0xe8f0f2, 0xb5c2c8, 0x8898a0, 0x556068, 0x4de57a, 0xa0f4b8, 0xe63125, 0x0a2d1a, 0x55b9ff, 0xff7a1a, 0xff3c77, 0xffb23e, 0xff5e6c, 0xf2f4e8, 0xa8b2be, 0x39d4ff, 0xff6ac1, 0xc8f500, 0x7ab8ff, 0xb98cff, 0x252d34, 0x303a43, 0x8898a0, 0x4de57a, 0xe8f0f2, 0x4de57a } },
    { "dunmothEraDay", "Dunmoth Era Day", { 0xe5dac0, 0xefe5c9, 0xddd2b5, 0xfaf6ea, 0x8a7a55, 0x5f8000, 0x1f1b14, 0x4d442a, 0x7d6f4f, 0xb5a789, 0xa65a00, 0x4d2200, 0xc42e1f, 0xffe9b5, 0x1e5c99, 0xc24a00, 0xb0156d, 0x8c6a00, 0xb5151e, 0x2a1f0e, 0x6b5f47, 0x006b8c, 0x9b1a6b, 0x6b7300, 0x1b4f8a, 0x5f2b9c, 0xddd2b5, 0xecddb0, 0x8a7a55, 0xa65a00, 0x1f1b14, 0xa65a00 } },
    { "saveIconSticker", "Save Icon Sticker", { 0xeceef2, 0xf5f6f9, 0xdde2ea, 0xfcfdff, 0x8898b0, 0x0058c9, 0x0e1828, 0x2d405a, 0x5c6e88, 0x95a2b5, 0x0073b5, 0x003d6e, 0xe6a500, 0xb8dcf5, 0x1b5c9a, 0xb85100, 0xa4156d, 0xb07000, 0xc71b25, 0x1a2438, 0x5c6b85, 0x006a92, 0xb12873, 0x4f7000, 0x143f7a, 0x4c1f92, 0xdde2ea, 0xeaeff5, 0x8898b0, 0x0073b5, 0x0e1828, 0x0073b5 } },
    { "vaporDaydream", "Vapor Daydream", { 0xfce9e0, 0xfef1ed, 0xf5d6cc, 0xfffcfb, 0xb07898, 0xc8156f, 0x2b1340, 0x5a2d7f, 0x8055a8, 0xb89dcc, 0xd62a8a, 0x5c0f3a, 0x1fa0cc, 0xffd8e8, 0x1a85b0, 0xc24a1a, 0xb0156d, 0xb57000, 0xb81525, 0x1f1338, 0x6f5588, 0x006d8e, 0xb0156d, 0x6e7800, 0x1b4fa0, 0x5a1b9f, 0xf5d6cc, 0xffe5dc, 0xb07898, 0xd62a8a, 0x2b1340, 0xd62a8a } },
} };

PaletteSlot themeRoleSlot (int role) noexcept
{
    // Checked in debug builds; in release builds an out-of-range role is clamped, so -1 gives role
    // 0's slot and 40 gives role 31's.
    jassert (role >= 0 && role < numThemeRoles);
    return roleSlots[(size_t) juce::jlimit (0, numThemeRoles - 1, role)];
}

ThemeRoleKey themeRoleKey (int role) noexcept
{
    // Same guard as themeRoleSlot: an out-of-range role reads the first or last key pair.
    jassert (role >= 0 && role < numThemeRoles);
    return roleKeys[(size_t) juce::jlimit (0, numThemeRoles - 1, role)];
}

void applyThemeRecord (const BuiltinTheme& record)
{
    // OR-ing in 0xff000000 makes every colour opaque whatever the top byte holds; only the 32
    // theme slots change, and the other palette slots keep their values.
    for (int role = 0; role < numThemeRoles; ++role)
        Palette[(size_t) roleSlots[(size_t) role]] = juce::Colour (0xff000000u | record.colours[(size_t) role]);
}

bool applyBuiltinTheme (const juce::String& id)
{
    for (const auto& theme : builtinThemes)
    {
        // juce::String equality is case-sensitive, so "Dark" matches no id and false is returned.
        if (id == theme.id)
        {
            applyThemeRecord (theme);
            return true;
        }
    }

    // Older versions stored the theme now called "velvetReactor" under this name.
    if (id == "untitled")
    {
        applyThemeRecord (builtinThemes[velvetReactorIndex]);
        return true;
    }

    return false;
}

void readThemeColour (const juce::var& json, const juce::String& group, const juce::String& key,
                      juce::Colour& slot)
{
    const auto* object = asObject (json);
    // An empty group or key name, like a missing group or key, leaves slot unchanged.
    if (object == nullptr || group.isEmpty() || key.isEmpty())
        return;

    // A group that is an array or a plain value gives no object here, so its keys are ignored.
    const auto* groupObject = asObject (object->getProperty (juce::Identifier (group)));
    if (groupObject == nullptr || ! groupObject->hasProperty (juce::Identifier (key)))
        return;

    // Any value is read as text, trimmed, and stripped of one leading '#': " #12ab34 " becomes
    // "12ab34".
    auto text = groupObject->getProperty (juce::Identifier (key)).toString().trim();
    if (text.startsWithChar ('#'))
        text = text.substring (1);

    // Six digits get full alpha, and eight are read with alpha first: "12ab34" gives 0xff12ab34
    // and "8012ab34" keeps alpha 0x80. Any other length, such as "fff", leaves slot unchanged.
    if (text.length() == hexDigitsRgb)
        slot = juce::Colour (0xff000000u | (juce::uint32) text.getHexValue32());
    else if (text.length() == hexDigitsArgb)
        slot = juce::Colour ((juce::uint32) text.getHexValue32());
}

bool applyThemeJson (const juce::var& json)
{
    if (asObject (json) == nullptr)
        return false;

    // Dark goes in first, so roles the object lacks get dark's colours rather than the previous
    // theme's; a file with only an "accent" group keeps dark for everything else.
    applyThemeRecord (builtinThemes[darkThemeIndex]);

    for (int role = 0; role < numThemeRoles; ++role)
    {
        const auto names = roleKeys[(size_t) role];
        readThemeColour (json, names.group, names.key, Palette[(size_t) roleSlots[(size_t) role]]);
    }

    // True once the value is an object, even when it held no readable colour.
    return true;
}

void restyleComponentTree (juce::Component& root)
{
    // The colour is chosen from the label's text at this moment; a label whose text changes later
    // keeps this colour until the next walk.
    if (auto* label = dynamic_cast<juce::Label*> (&root))
        label->setColour (juce::Label::textColourId, labelTextColour (label->getText (false)));

    // A combo box makes its text label anew whenever it is moved into another window
    // (as a host or the standalone does with the whole editor), colouring the new label
    // from its own text colour: that colour follows the palette too, by the label's rule.
    if (auto* box = dynamic_cast<juce::ComboBox*> (&root))
        box->setColour (juce::ComboBox::textColourId, labelTextColour (box->getText()));

    if (auto* frame = dynamic_cast<kivrel::widgets::SectionFrame*> (&root))
    {
        frame->setFillColour (Palette[bgSurface]);
        frame->setBorderColour (Palette[borderHair]);
    }

    if (drawsTextOntoItsPanel (root))
    {
        root.setColour (kivrel::widgets::primaryTextColourId, Palette[textPrimary]);
        root.setColour (kivrel::widgets::tertiaryTextColourId, Palette[textTertiary]);
    }

    // Each child is restyled recursively, so one call on the top component recolours the whole
    // editor.
    for (auto* child : root.getChildren())
        restyleComponentTree (*child);
}
} // namespace orvanth::ui
