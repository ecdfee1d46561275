#include "WidgetTheme.h"

namespace kivrel::widgets
{

namespace
{
struct RoleFont
{
    float height;
    bool bold;
};

// Maps a font role to a height and a weight; any unlisted number, including 0, falls to the
// 14-pixel plain body font.
RoleFont roleFontFor (int role)
{
    switch (role)
    {
        case titleFont:     return { 18.0f, true };
        case headingFont:   return { 13.0f, true };
        case knobValueFont: return { 11.0f, false };
        case valueFont:     return { 11.0f, false };
        case captionFont:   return { 10.0f, true };
        case bodyFont:
        default:            return { 14.0f, false };
    }
}

/** True when the font's typeface has an outline for the character (whitespace always counts). */
bool fontHasGlyph (const juce::Font& font, juce::juce_wchar c)
{
    // ASCII and whitespace count as present without asking the typeface, so plain text needs no
    // glyph lookups.
    if (juce::CharacterFunctions::isWhitespace (c) || c < 128)
        return true;

    auto typeface = font.getTypefacePtr();

    if (typeface == nullptr)
        return false;

    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    typeface->getGlyphPositions (juce::String::charToString (c), glyphs, offsets);

    // A missing or negative glyph index means no mapping; a mapped glyph whose outline comes back
    // empty is treated as missing too.
    if (glyphs.isEmpty() || glyphs.getFirst() < 0)
        return false;

    juce::Path outline;
    typeface->getOutlineForGlyph (glyphs.getFirst(), outline);
    return ! outline.isEmpty();
}

juce::String fallbackFor (juce::juce_wchar c)
{
    switch (c)
    {
        case 0x2212: // minus sign
        case 0x2013: // en dash
        case 0x2014: // em dash
        case 0x2010: // hyphen
            return "-";
        case 0x00b7: return ".";
        case 0x2192: return "->";
        case 0x221e: return "inf";
        case 0x00b0: return "deg";
        default:     return "?";
    }
}
} // namespace

juce::Colour Theme::colour (int role) const
{
    const auto found = colours.find (role);
    return found != colours.end() ? found->second : juce::Colour (255, 0, 255);
}

Theme createDarkTheme()
{
    Theme theme;
    theme.colours[ground] = juce::Colour (11, 11, 10);
    theme.colours[surface] = juce::Colour (19, 22, 23);
    theme.colours[surface2] = juce::Colour (28, 33, 34);
    theme.colours[hair] = juce::Colour (85, 98, 102);
    theme.colours[focus] = juce::Colour (215, 255, 55);
    theme.colours[textPrimary] = juce::Colour (242, 244, 232);
    theme.colours[textTertiary] = juce::Colour (151, 164, 173);
    theme.colours[textDisabled] = juce::Colour (88, 98, 100);
    theme.colours[accent] = juce::Colour (200, 245, 0);
    theme.colours[modRing] = juce::Colour (85, 185, 255);
    return theme;
}

const Theme& getTheme()
{
    // A function-local static is initialised once, thread-safely, on first call, and the returned
    // reference stays valid for the rest of the program.
    static const Theme theme = createDarkTheme();
    return theme;
}

juce::Colour panelTextColour (const juce::Component& component, int role)
{
    // Only the two text roles have override ids; any other role yields 0 and skips the component
    // lookup.
    const auto id = role == textPrimary    ? (int) primaryTextColourId
                  : role == textTertiary ? (int) tertiaryTextColourId
                                         : 0;

    // The check comes first because findColour on an unset id would fall back to the
    // look-and-feel's colour, not the theme's.
    if (id != 0 && component.isColourSpecified (id))
        return component.findColour (id);

    return getTheme().colour (role);
}

juce::Font makeWidgetFont (float height, bool bold)
{
    // No typeface name: the look-and-feel in force resolves the default sans-serif.
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
}

juce::Font fontForRole (int role)
{
    const auto roleFont = roleFontFor (role);
    return makeWidgetFont (roleFont.height, roleFont.bold);
}

bool isUpperCaseRole (int role)
{
    return role == headingFont || role == captionFont;
}

float measureTextWidth (const juce::Font& font, const juce::String& text)
{
    return font.getStringWidthFloat (text);
}

juce::String withFallbackGlyphs (const juce::Font& font, const juce::String& text)
{
    bool allPresent = true;

    // The first pass only checks, so a fully drawable string is returned as is, without building a
    // copy.
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (! fontHasGlyph (font, p.getAndAdvance()))
            allPresent = false;

    if (allPresent)
        return text;

    juce::String result;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // For example, "−3 dB" without a minus glyph becomes "-3 dB", and a missing "∞" becomes
        // "inf", so the text can grow wider.
        result += fontHasGlyph (font, c) ? juce::String::charToString (c) : fallbackFor (c);
    }

    return result;
}

void drawText (juce::Graphics& g, int fontRole, const juce::String& text, juce::Rectangle<int> area,
               juce::Colour colour, juce::Justification justification)
{
    const auto font = fontForRole (fontRole);
    g.setColour (colour);
    g.setFont (font);
    const auto shown = isUpperCaseRole (fontRole) ? text.toUpperCase() : text;
    // The final 1 limits the text to a single line; text that does not fit is squashed or
    // truncated rather than wrapped.
    g.drawFittedText (withFallbackGlyphs (font, shown), area, justification, 1);
}

juce::Rectangle<float> panelBorderRect (juce::Rectangle<float> area, float borderWidth)
{
    // A stroke is centred on its path, so insetting by half its width keeps the outer edge on the
    // area. For example, area (0,0,100,40) with width 2 gives (1,1,98,38). jmax keeps the size at
    // zero or above when the border is wider than the area.
    const auto half = borderWidth / 2.0f;
    return { area.getX() + half, area.getY() + half,
             juce::jmax (0.0f, area.getWidth() - borderWidth),
             juce::jmax (0.0f, area.getHeight() - borderWidth) };
}

void drawPanel (juce::Graphics& g, juce::Rectangle<float> area, int fillRole, float cornerRadius,
                int borderRole, float borderWidth)
{
    const auto& theme = getTheme();
    g.setColour (theme.colour (fillRole));
    g.fillRoundedRectangle (area, cornerRadius);

    // A zero or negative width leaves only the fill.
    if (borderWidth > 0.0f)
    {
        g.setColour (theme.colour (borderRole));
        g.drawRoundedRectangle (panelBorderRect (area, borderWidth), cornerRadius, borderWidth);
    }
}

void drawChipFrame (juce::Graphics& g, juce::Rectangle<float> bounds, bool focused, bool emphasised)
{
    constexpr float cornerRadius = 2.0f;
    const auto& theme = getTheme();
    g.setColour (theme.colour (surface2));
    g.fillRoundedRectangle (bounds, cornerRadius);

    g.setColour (theme.colour (focused ? accent : hair));
    // The half-pixel inset centres a 1-pixel line on the outermost pixel row inside the bounds,
    // whatever the line width.
    g.drawRoundedRectangle (bounds.getX() + 0.5f, bounds.getY() + 0.5f,
                            juce::jmax (0.0f, bounds.getWidth() - 1.0f), juce::jmax (0.0f, bounds.getHeight() - 1.0f),
                            cornerRadius, (focused || emphasised) ? 2.0f : 1.0f);
}

} // namespace kivrel::widgets
