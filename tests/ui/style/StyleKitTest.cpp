/*
 * Exercises the style kit's font roles, number formatters and drawing helpers by rendering into
 * images and reading pixels back. Fonts come from getFont, which maps a role number to a
 * descriptor and an embedded typeface. Formatters are checked as plain strings. drawControlBox,
 * drawHeaderCaption and drawTextWithSymbols are drawn through paint::render, and the results are
 * compared with colours built from Palette slots. The control-box test applies the dark theme
 * inside a PaletteScope, so its expected colours come from the same palette the drawing reads.
 */
#include "support/PaintProbe.h"
#include "support/PaletteScope.h"
#include "ui/style/Palette.h"
#include "ui/style/StyleKit.h"
#include "ui/style/SymbolGlyphs.h"
#include "ui/style/Themes.h"

#include <gtest/gtest.h>

using namespace orvanth::ui;

namespace
{
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// Lays each veil over the base in the order given, so the expected colour matches a fill with its
// veils painted on top in that order.
juce::Colour overlay (juce::Colour base, std::initializer_list<PaletteSlot> veils)
{
    for (auto veil : veils)
        base = base.overlaidWith (Palette[(size_t) veil]);
    return base;
}

constexpr int boxW = 60, boxH = 24;

// Draws one control box over the whole 60 by 24 image; the flags follow drawControlBox's argument
// order.
juce::Image box (bool hover, bool pressed, bool active, bool focused, bool enabled)
{
    return paint::render (boxW, boxH, [&] (juce::Graphics& g)
    {
        drawControlBox (g, { 0.0f, 0.0f, (float) boxW, (float) boxH }, hover, pressed, active, focused, enabled);
    });
}
} // namespace

TEST (StyleKitTest, FontRoles)
{
    // Outside 0..9 every role is role 3.
    EXPECT_EQ (getFont (42), getFont (3));
    EXPECT_EQ (getFont (-1), getFont (3));
    // An out-of-range role returns the very same descriptor object as role 3, so the two addresses
    // are equal.
    EXPECT_EQ (&fontDescriptorFor (10), &fontDescriptorFor (3));

    struct Case { int role; float height; float kerning; };
    // Role 2's kerning is half a unit at its height of 13; roles 6 to 8 use a fixed 0.12.
    const Case cases[] {
        { 0, 20.0f, 0.0f }, { 1, 18.0f, 0.0f }, { 2, 13.0f, 0.5f / 13.0f }, { 3, 14.0f, 0.0f },
        { 4, 11.0f, 0.0f }, { 5, 11.0f, 0.0f }, { 6, 10.0f, 0.12f }, { 7, 9.0f, 0.12f },
        { 8, 10.0f, 0.12f }, { 9, 28.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        const auto font = getFont (c.role);
        EXPECT_FLOAT_EQ (font.getHeight(), c.height) << "role " << c.role;
        EXPECT_NEAR (font.getExtraKerningFactor(), c.kerning, 1.0e-6f) << "role " << c.role;
    }

    // Face indices outside the embedded set give a null pointer rather than some fallback face.
    EXPECT_EQ (embeddedTypeface (-1), nullptr);
    EXPECT_EQ (embeddedTypeface (6), nullptr);
}

TEST (StyleKitTest, RolesUseTheEmbeddedFaces)
{
    for (int index = 0; index < numEmbeddedTypefaces; ++index)
    {
        ASSERT_NE (embeddedTypeface (index), nullptr) << "face " << index;
        // Two calls return the same pointer, so each face is made once and then reused.
        EXPECT_EQ (embeddedTypeface (index).get(), embeddedTypeface (index).get()) << "created once";
    }

    // Entry n is the embedded face index that role n must use; several roles share a face, as
    // roles 6 to 9 share face 5.
    const int expectedFace[numFontRoles] { 2, 3, 2, 0, 0, 4, 5, 5, 5, 5 };
    for (int role = 0; role < numFontRoles; ++role)
        EXPECT_EQ (getFont (role).getTypefacePtr().get(), embeddedTypeface (expectedFace[role]).get()) << "role " << role;

    // Without its typeface a descriptor still yields a usable font of its height.
    const auto fallback = makeFont (fontDescriptorFor (5), nullptr);
    EXPECT_FLOAT_EQ (fallback.getHeight(), 11.0f);
    EXPECT_NE (fallback.getTypefacePtr(), nullptr);
}

TEST (StyleKitTest, FontsDrawVisibleText)
{
    // Whatever typeface a role resolves to, it must draw its glyphs.
    for (int role = 0; role < numFontRoles; ++role)
    {
        const auto image = paint::render (200, 40, [role] (juce::Graphics& g)
        {
            g.setColour (juce::Colours::white);
            g.setFont (getFont (role));
            g.drawText ("Rate 440", 0, 0, 200, 40, juce::Justification::centred);
        });
        // More than 20 painted pixels in the 200 by 40 image counts as visible text for that role.
        EXPECT_GT (paint::countPaintedPixels (image, image.getBounds()), 20) << "role " << role;
    }
}

TEST (StyleKitTest, Formatters)
{
    struct Case { juce::String actual, expected; };
    // Glide times under a second show whole milliseconds, and a second or more shows seconds with
    // two decimals. 0.9996 s stays in milliseconds as 1000 ms because the value itself is below
    // one. formatTime instead switches to seconds once the rounded milliseconds reach 1000, and
    // its last argument floors tiny values to 0. In formatSigned, the third argument adds a plus
    // to positive values, zero takes one only with the fifth, and the fourth swaps the ASCII minus
    // for another character.
    const Case cases[] {
        { formatGlideTime (0.0004), "0 ms" },
        { formatGlideTime (0.0005), "0 ms" }, // 0.5 rounds to the even 0
        { formatGlideTime (0.0015), "2 ms" },
        { formatGlideTime (0.25), "250 ms" },
        { formatGlideTime (0.9996), "1000 ms" },
        { formatGlideTime (1.0), "1.00 s" },
        { formatGlideTime (1.5), "1.50 s" },
        { formatGlideTime (-1.0), "0 ms" },
        { formatTime (0.25, 1, false), "250ms" },
        { formatTime (0.9994, 1, false), "999ms" },
        { formatTime (0.9996, 1, false), "1.0s" }, // rounds to a whole second
        { formatTime (1.5, 1, false), "1.5s" },
        { formatTime (12.0, 1, false), "12.0s" },
        { formatTime (0.25, 1, true), "250 ms" },
        { formatTime (2.345, 2, true), "2.35 s" }, // halves away from zero
        { formatTime (0.0004, 1, true, 0.001), "0 ms" },
        { formatTime (0.0004, 1, false, 0.001), "0ms" },
        { formatTime (0.002, 1, true, 0.001), "2 ms" },
        { formatSigned (-3.04, 1, false, false, false), "-3.0" },
        { formatSigned (2.5, 1, true, false, false), "+2.5" },
        { formatSigned (0.0, 1, true, false, false), "0.0" },
        { formatSigned (0.0, 1, true, false, true), "+0.0" },
        { formatSigned (-1.25, 2, false, true, false), utf8 ("\xe2\x88\x92" "1.25") },
        { formatSigned (-0.04, 1, false, false, false), "-0.0" },
        { formatSigned (0.25, 1, false, false, false), "0.3" },
        { formatSigned (-0.25, 1, true, false, false), "-0.3" },
        { formatSigned (7.0, 0, true, false, false), "+7" },
        { formatFrequency (440.4), "440 Hz" },
        { formatFrequency (999.0), "999 Hz" },
        { formatFrequency (1000.0), "1.0 kHz" },
        { formatFrequency (12345.0), "12.3 kHz" },
        { formatLevel (-6.0, -60.0), "-6.0 dB" },
        { formatLevel (-60.0, -60.0), utf8 ("\xe2\x88\x92\xe2\x88\x9e dB") },
        { formatPhase (90.4), utf8 ("90\xc2\xb0") },
        { formatDecimals (1.0e300, 1).substring (0, 2), "10" }, // no overflow on huge values
    };
    // Frequencies switch to kHz with one decimal at 1000, so 12345 reads 12.3 kHz; formatLevel at
    // its floor prints a special string instead of a number.
    for (const auto& c : cases)
        EXPECT_EQ (c.actual, c.expected);
}

TEST (StyleKitTest, ControlBoxStates)
{
    PaletteScope scope;
    // The expected colours below are read from the same palette this theme sets, so they follow
    // whatever dark holds.
    applyBuiltinTheme ("dark");
    // For the 60 by 24 box the centre is (30, 12), and column 0 on that row lies on the border.
    const int midY = boxH / 2, midX = boxW / 2;

    {
        SCOPED_TRACE ("plain");
        const auto image = box (false, false, false, false, true);
        EXPECT_TRUE (paint::near (image.getPixelAt (midX, midY), Palette[controlFill]));
        EXPECT_TRUE (paint::near (image.getPixelAt (0, midY), Palette[controlBorder]));
    }
    {
        SCOPED_TRACE ("hovered and pressed: both veils, hover first");
        const auto image = box (true, true, false, false, true);
        EXPECT_TRUE (paint::near (image.getPixelAt (midX, midY),
                                  overlay (Palette[controlFill], { hoverVeil, pressedVeil })));
    }
    {
        SCOPED_TRACE ("active: active fill, veil and a 2-pixel value bar on top");
        const auto image = box (false, false, true, false, true);
        EXPECT_TRUE (paint::near (image.getPixelAt (midX, midY), overlay (Palette[controlFillActive], { activeVeil })));
        // Row 1 lies inside the 2-pixel value bar at the top; row 3 lies below it, where the
        // colour must differ by more than the tolerance of 20.
        EXPECT_TRUE (paint::near (image.getPixelAt (midX, 1), Palette[controlValue]));
        EXPECT_FALSE (paint::near (image.getPixelAt (midX, 3), Palette[controlValue], 20));
    }
    {
        SCOPED_TRACE ("focused and disabled: disabled veil and the 2-pixel focus outline");
        const auto image = box (false, false, false, true, false);
        EXPECT_TRUE (paint::near (image.getPixelAt (midX, midY), overlay (Palette[controlFill], { disabledVeil })));
        // The focus outline replaces the border on every side, so both the left column and the top
        // row show borderFocus.
        EXPECT_TRUE (paint::near (image.getPixelAt (0, midY), Palette[borderFocus]));
        EXPECT_TRUE (paint::near (image.getPixelAt (midX, 0), Palette[borderFocus]));
        // Two pixels wide: the second column is half outline, the third is fill.
        EXPECT_FALSE (paint::near (image.getPixelAt (1, midY), overlay (Palette[controlFill], { disabledVeil }), 20));
        EXPECT_TRUE (paint::near (image.getPixelAt (2, midY), overlay (Palette[controlFill], { disabledVeil })));
    }
    {
        SCOPED_TRACE ("disabled: border alpha replaced by 0.28");
        const auto image = box (false, false, false, false, false);
        const auto expected = overlay (Palette[controlFill], { disabledVeil })
                                  .overlaidWith (Palette[controlBorder].withAlpha (0.28f));
        // The expected edge is the veiled fill with the border laid over it at alpha 0.28; the
        // tolerance of 3 absorbs rounding in the blend.
        EXPECT_TRUE (paint::near (image.getPixelAt (0, midY), expected, 3));
    }
}

TEST (StyleKitTest, HeaderCaptionIsUpperCaseInTheTop22Pixels)
{
    // Draws either through drawHeaderCaption in a 120 by 96 box, or with a plain drawText of
    // already-cased text in the top 22 rows, both in role 7's font.
    auto caption = [] (const juce::String& text, bool upperCased)
    {
        return paint::render (120, 96, [&] (juce::Graphics& g)
        {
            g.setColour (juce::Colours::white);
            g.setFont (getFont (7));
            if (upperCased)
                drawHeaderCaption (g, { 0, 0, 120, 96 }, text);
            else
                g.drawText (text, 0, 0, 120, 22, juce::Justification::centredLeft, true);
        });
    };

    const auto image = caption ("glide", true);
    EXPECT_GT (paint::countPaintedPixels (image, { 0, 0, 120, 22 }), 10);
    // Nothing may reach rows 22 to 95, so the caption keeps to its 22-pixel band however tall the
    // box is.
    EXPECT_EQ (paint::countPaintedPixels (image, { 0, 22, 120, 74 }), 0);

    const auto reference = caption ("GLIDE", false);
    // The result is pixel-equal to plain upper-case text, so the helper only upper-cases and
    // places the text, with no change of font or colour.
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_EQ (image.getPixelAt (x, y), reference.getPixelAt (x, y)) << x << ", " << y;
}

TEST (StyleKitTest, SymbolsNeverDrawAsBlanks)
{
    // Each symbol is visible whatever the font holds, in the middle of its text.
    for (const char* symbol : { "\xe2\x9c\x95", "\xe2\x86\x92", "\xe2\x86\x90", "\xe2\x86\x91", "\xe2\x86\x93", "\xe2\x9c\x93" })
    {
        const auto image = paint::render (120, 30, [symbol] (juce::Graphics& g)
        {
            g.setColour (juce::Colours::white);
            g.setFont (getFont (3));
            drawTextWithSymbols (g, utf8 (symbol), { 0.0f, 0.0f, 120.0f, 30.0f }, juce::Justification::centred);
        });
        // The 20 by 20 window at (50, 5) is the middle of the 120 by 30 image, where centred text
        // holding one symbol lands.
        EXPECT_GT (paint::countPaintedPixels (image, { 50, 5, 20, 20 }), 4) << symbol;
    }

    // A font without any glyph still shows the symbol.
    juce::Font empty (juce::Typeface::Ptr (new juce::CustomTypeface()));
    empty.setHeight (14.0f);
    const auto image = paint::render (120, 30, [&] (juce::Graphics& g)
    {
        g.setColour (juce::Colours::white);
        g.setFont (empty);
        drawTextWithSymbols (g, utf8 ("\xe2\x9c\x95"), { 0.0f, 0.0f, 120.0f, 30.0f }, juce::Justification::centred);
    });
    EXPECT_GT (paint::countPaintedPixels (image, { 50, 5, 20, 20 }), 4);
    // An ordinary character has no symbol shape, so it is left to the font.
    EXPECT_TRUE (symbolShape ('a', { 0.0f, 0.0f, 10.0f, 10.0f }, 1.0f).isEmpty());

    // Text around a symbol keeps its place: "A → B" is wider than "A B" by the arrow.
    auto inkColumns = [] (const juce::String& text)
    {
        const auto img = paint::render (200, 30, [&] (juce::Graphics& g)
        {
            g.setColour (juce::Colours::white);
            g.setFont (getFont (3));
            drawTextWithSymbols (g, text, { 0.0f, 0.0f, 200.0f, 30.0f }, juce::Justification::centredLeft);
        });
        // Returns the rightmost column with any paint, or 0 for a blank image.
        int right = 0;
        for (int x = 0; x < 200; ++x)
            if (paint::countPaintedPixels (img, { x, 0, 1, 30 }) > 0)
                right = x;
        return right;
    };
    // The arrow text must end more than 5 columns further right than two plain spaces, so the
    // symbol takes room of its own in the line.
    EXPECT_GT (inkColumns (utf8 ("A \xe2\x86\x92 B")), inkColumns ("A  B") + 5);
}
