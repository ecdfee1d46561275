#include "support/WidgetTestProcessor.h"
#include "widgets/BipolarBar.h"
#include "widgets/FieldBox.h"
#include "widgets/Knob.h"
#include "widgets/SectionHeader.h"
#include "widgets/WidgetTheme.h"

#include <gtest/gtest.h>

using namespace kivrel::widgets;

// Every role is an opaque RGB colour, exactly ten are stored, and getTheme returns the same object
// on each call.
TEST (WidgetTheme, HoldsTheTenOpaqueColourRoles)
{
    const struct { int role; juce::uint8 r, g, b; } cases[] = {
        { ground, 11, 11, 10 },       { surface, 19, 22, 23 },       { surface2, 28, 33, 34 },
        { hair, 85, 98, 102 },        { focus, 215, 255, 55 },       { textPrimary, 242, 244, 232 },
        { textTertiary, 151, 164, 173 }, { textDisabled, 88, 98, 100 }, { accent, 200, 245, 0 },
        { modRing, 85, 185, 255 },
    };

    const auto& theme = getTheme();
    EXPECT_EQ (theme.colours.size(), 10u);
    EXPECT_EQ (&theme, &getTheme());

    for (const auto& c : cases)
        EXPECT_EQ (theme.colour (c.role), juce::Colour (c.r, c.g, c.b)) << "role " << c.role;
}

// Font roles are plain ints. Roles 0 and 9 both give the same 14 px regular font that role 3
// gives.
TEST (WidgetTheme, FontRolesHaveTheirHeightAndWeight)
{
    const struct { int role; float height; bool bold; } cases[] = {
        { 1, 18.0f, true }, { 2, 13.0f, true }, { 3, 14.0f, false }, { 4, 11.0f, false },
        { 5, 11.0f, false }, { 6, 10.0f, true }, { 9, 14.0f, false }, { 0, 14.0f, false },
    };

    for (const auto& c : cases)
    {
        const auto font = fontForRole (c.role);
        EXPECT_FLOAT_EQ (font.getHeight(), c.height) << "role " << c.role;
        EXPECT_EQ (font.isBold(), c.bold) << "role " << c.role;
    }
}

namespace
{
// Draws text in white, centred, with the given font role onto a transparent 120 × 24 image.
juce::Image drawn (int role, const juce::String& text)
{
    juce::Image image (juce::Image::ARGB, 120, 24, true);
    juce::Graphics g (image);
    drawText (g, role, text, { 0, 0, 120, 24 }, juce::Colours::white, juce::Justification::centred);
    return image;
}

// Compares every pixel of a against b at the same position. b must be at least as large as a,
// which holds here since both images come from drawn.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}
} // namespace

// Caption and heading text is upper-cased before drawing, so lower- and upper-case input give
// identical pixels. The knob value font keeps case, and the last check confirms that this font
// draws visible white text at all.
TEST (WidgetTheme, CaptionAndHeadingTextsAreUpperCasedOthersKeepTheirCase)
{
    EXPECT_TRUE (samePixels (drawn (captionFont, "cutoff"), drawn (captionFont, "CUTOFF")));
    EXPECT_TRUE (samePixels (drawn (headingFont, "filter"), drawn (headingFont, "FILTER")));
    EXPECT_FALSE (samePixels (drawn (knobValueFont, "cutoff"), drawn (knobValueFont, "CUTOFF")));
    EXPECT_GT (widgettest::countPixels (drawn (knobValueFont, "cutoff"), juce::Colours::white, 60), 10);
}

TEST (WidgetTheme, PanelBorderLiesInsideTheArea)
{
    // The border rectangle is inset by half the stroke, so the stroke stays inside the area: 96 ×
    // 44 with a 2 px stroke becomes (1, 1, 94, 42). A 4 px stroke in a 1 × 1 area would turn it
    // inside out, and the width comes out as 0.
    EXPECT_EQ (panelBorderRect ({ 0.0f, 0.0f, 96.0f, 44.0f }, 2.0f), juce::Rectangle<float> (1.0f, 1.0f, 94.0f, 42.0f));
    EXPECT_EQ (panelBorderRect ({ 0.0f, 0.0f, 1.0f, 1.0f }, 4.0f).getWidth(), 0.0f);

    const auto& theme = getTheme();
    juce::Image plain (juce::Image::ARGB, 96, 44, true), bordered (juce::Image::ARGB, 96, 44, true);
    {
        juce::Graphics g (plain);
        // The two panels differ only in the last argument. With 0, no focus-coloured pixel is
        // drawn; with 2, the border covers row 1 while the middle keeps the surface2 fill.
        drawPanel (g, { 0.0f, 0.0f, 96.0f, 44.0f }, surface2, 2.0f, focus, 0.0f);
        juce::Graphics g2 (bordered);
        drawPanel (g2, { 0.0f, 0.0f, 96.0f, 44.0f }, surface2, 2.0f, focus, 2.0f);
    }
    EXPECT_EQ (widgettest::countPixels (plain, theme.colour (focus)), 0);
    EXPECT_EQ (plain.getPixelAt (48, 1), theme.colour (surface2));
    EXPECT_EQ (bordered.getPixelAt (48, 1), theme.colour (focus));
    EXPECT_EQ (bordered.getPixelAt (48, 22), theme.colour (surface2));
}

namespace
{
/** A face that holds no glyph at all and has nothing to fall back on. */
struct NoGlyphTypeface : juce::CustomTypeface
{
    // Ascent 0.8 and default character 0, so nothing stands in for a missing glyph.
    NoGlyphTypeface() { setCharacteristics ("No glyphs", "Regular", 0.8f, 0); }

    // Every character maps to glyph 0 at offset 0. The offsets list gets one entry more than the
    // glyphs, as JUCE expects, for the end position.
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphNumbers, juce::Array<float>& offsets) override
    {
        offsets.add (0.0f);

        for (int i = 0; i < text.length(); ++i)
        {
            glyphNumbers.add (0);
            offsets.add (0.0f);
        }
    }

    // No glyph has an outline, so text in this face draws nothing.
    bool getOutlineForGlyph (int, juce::Path&) override { return false; }
};

// Counts the pixels whose alpha is above 100, leaving out faint edge pixels.
int visiblePixels (const juce::Image& image)
{
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt (x, y).getAlpha() > 100 ? 1 : 0;

    return count;
}
} // namespace

// With a face that holds no glyphs, each symbol in the text is swapped for the ASCII spelled out
// in the expectation, and plain ASCII passes through unchanged. The value font's face has these
// symbols, so the text comes back as it was and its first symbol renders visible pixels.
TEST (WidgetTheme, SymbolsAFontCannotDrawGetPlainStandIns)
{
    const juce::Font bare (juce::Typeface::Ptr (new NoGlyphTypeface()));
    const auto text = juce::String::fromUTF8 ("\xe2\x88\x92" "3 dB \xe2\x86\x92 \xe2\x88\x9e \xc2\xb7 a\xe2\x80\x94" "b");
    EXPECT_EQ (withFallbackGlyphs (bare, text), "-3 dB -> inf . a-b");
    EXPECT_EQ (withFallbackGlyphs (bare, "plain 12%"), "plain 12%");

    // The widget font draws these symbols itself, unchanged.
    EXPECT_EQ (withFallbackGlyphs (fontForRole (valueFont), text), text);
    EXPECT_GT (visiblePixels (drawn (valueFont, juce::String::fromUTF8 ("\xe2\x88\x92"))), 0);
}

// Text drawn by a widget uses the owner's primaryTextColourId and tertiaryTextColourId when they
// are set, and falls back to the theme colour of its role when they are not.
TEST (WidgetTheme, TextsOutsideTheFaceTakeTheOwnersColoursWhileFacesKeepTheTheme)
{
    const auto& theme = getTheme();
    const juce::Colour ownPrimary (0xffb01830), ownTertiary (0xff2050c0);

    // The knob and the title appear in two cases each: the knob's label and value, and the title
    // and its badge, each checked in its own area.
    Knob knob (1, false, false);
    knob.setLabel ("cutoff");
    SectionTitle title ("filter");
    title.setSize (200, 30);
    title.setBadge ("bypassed");
    SectionHeader header;
    header.setSize (200, 30);
    header.setTitleText ("display");
    FieldBox field ("route");
    field.setSize (80, 60);
    BipolarBar bar;
    bar.setValue (0.35f);

    const struct
    {
        const char* what;
        juce::Component& widget;
        juce::Rectangle<int> area;
        int role;
    } cases[] = {
        { "knob label", knob, { 0, 56, 56, 22 }, textTertiary },
        { "knob value", knob, { 0, 78, 56, 22 }, textPrimary },
        { "section title", title, { 0, 0, 100, 30 }, textPrimary },
        { "title badge", title, { 140, 0, 60, 30 }, textTertiary },
        { "header title", header, { 0, 0, 200, 30 }, textTertiary },
        { "field caption", field, field.getCaptionArea(), textTertiary },
        { "bar value", bar, { 184, 0, 88, 44 }, textPrimary },
    };

    for (const auto& c : cases)
    {
        // Each case checks only its own role, so it expects the owner colour that matches that
        // role.
        const auto own = c.role == textPrimary ? ownPrimary : ownTertiary;
        // Both overrides are cleared first, because an earlier case may have set them on the same
        // widget.
        c.widget.removeColour (primaryTextColourId);
        c.widget.removeColour (tertiaryTextColourId);
        auto image = widgettest::render (c.widget);
        // Without an override the text comes out in the theme colour of its role. With both
        // overrides set, that theme colour is gone from the area.
        EXPECT_GT (widgettest::countPixels (image, theme.colour (c.role), 40, c.area), 5) << c.what << ": the theme without an owner's colour";

        c.widget.setColour (primaryTextColourId, ownPrimary);
        c.widget.setColour (tertiaryTextColourId, ownTertiary);
        image = widgettest::render (c.widget);
        EXPECT_GT (widgettest::countPixels (image, own, 40, c.area), 5) << c.what;
        EXPECT_EQ (widgettest::countPixels (image, theme.colour (c.role), 40, c.area), 0) << c.what;
    }

    // The knob's own face keeps the theme: the face and its pointer dot.
    const auto dial = widgettest::render (knob);
    const auto centre = knob.getDialCentre().toInt();
    EXPECT_EQ (dial.getPixelAt (centre.x, centre.y), theme.colour (surface2));
    EXPECT_GT (widgettest::countPixels (dial, theme.colour (textPrimary), 40, { 0, 0, 56, 56 }), 3) << "pointer dot";
    EXPECT_EQ (widgettest::countPixels (dial, ownPrimary, 40, { 0, 0, 56, 56 }), 0);
}
