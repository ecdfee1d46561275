/*
 * Pixel and font checks of the look and feel under the built-in "bunkerBloom" theme, which the
 * fixture applies in `SetUp`. Tests draw buttons and combo boxes through the `paint` helpers and
 * compare chosen pixels with `Palette` entries, within a tolerance where one is given. Tests that
 * need keyboard focus put their buttons inside a `Window` placed on the desktop. Other tests draw
 * detached components directly.
 */
#include "support/HeadlessDisplay.h"
#include "support/PaintProbe.h"
#include "support/PaletteScope.h"
#include "ui/style/LookAndFeel.h"
#include "ui/style/Palette.h"
#include "ui/style/StyleKit.h"
#include "ui/style/Themes.h"

#include <gtest/gtest.h>

using namespace orvanth::ui;

namespace
{
struct LookAndFeelTest : ::testing::Test
{
    void SetUp() override { applyBuiltinTheme ("bunkerBloom"); }

    // Declared before `lnf`, so it is constructed before the look and feel and destroyed after it.
    PaletteScope scope;
    LookAndFeel lnf;
};

/** A component on the desktop so that its children can hold keyboard focus. */
struct Window : juce::Component
{
    explicit Window (juce::LookAndFeel& lnf)
    {
        // Called before `addToDesktop`, which comes later in this constructor.
        tolerateMissingWindowManager();
        setLookAndFeel (&lnf);
        setBounds (0, 0, 300, 100);
        // Style flags of 0: the window gets no title bar or other native decoration.
        addToDesktop (0);
        setVisible (true);
    }
    // Clears the look-and-feel pointer so the component holds no pointer to `lnf` as it goes away.
    ~Window() override { setLookAndFeel (nullptr); }
};

// Draws only the button text onto a transparent image, takes its most opaque pixel and forces full
// alpha. This way the colour can be compared whatever the anti-aliasing coverage.
juce::Colour textColour (LookAndFeel& lnf, juce::TextButton& button, bool highlighted)
{
    const auto image = paint::render (button.getWidth(), button.getHeight(), [&] (juce::Graphics& g)
    {
        lnf.drawButtonText (g, button, highlighted, false);
    });
    // Drawn on transparent pixels, text keeps its colour at any coverage.
    return paint::mostOpaquePixel (image, image.getBounds()).withAlpha ((juce::uint8) 255);
}
} // namespace

TEST_F (LookAndFeelTest, ToggledButtonIsActiveWithControlText)
{
    Window window (lnf);
    juce::TextButton button ("MMMM");
    window.addAndMakeVisible (button);
    button.setBounds (0, 0, 80, 30);
    button.setToggleState (true, juce::dontSendNotification);
    // The expected colours below come from `Palette` entries, not from this colour ID.
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::red); // has no effect here

    const auto image = paint::renderComponent (button);
    // Pixel (40, 1) on the top edge is expected to be `controlValue`. Pixel (4, 26) inside the
    // lower left is expected to be the active fill with the active veil laid over it.
    EXPECT_TRUE (paint::near (image.getPixelAt (40, 1), Palette[controlValue]));
    EXPECT_TRUE (paint::near (image.getPixelAt (4, 26), Palette[controlFillActive].overlaidWith (Palette[activeVeil])));
    EXPECT_TRUE (paint::near (textColour (lnf, button, false), Palette[controlText], 3));
}

TEST_F (LookAndFeelTest, ButtonTextColours)
{
    juce::TextButton button ("MMMM");
    button.setBounds (0, 0, 80, 30);

    EXPECT_TRUE (paint::near (textColour (lnf, button, false), Palette[textSecondary], 3));
    EXPECT_TRUE (paint::near (textColour (lnf, button, true), Palette[controlText], 3));
    button.setEnabled (false);
    EXPECT_TRUE (paint::near (textColour (lnf, button, true), Palette[textDisabled], 3));
}

TEST_F (LookAndFeelTest, SymbolButtonTextIsVisible)
{
    // The label is a single symbol given as UTF-8 bytes rather than letters.
    juce::TextButton close (juce::String::fromUTF8 ("\xe2\x9c\x95"));
    close.setBounds (0, 0, 28, 28);
    const auto image = paint::render (28, 28, [&] (juce::Graphics& g) { lnf.drawButtonText (g, close, false, false); });
    // The 10 × 10 square at (9, 9) is the middle of the 28 × 28 button, and more than 10 of its
    // pixels must be painted.
    EXPECT_GT (paint::countPaintedPixels (image, { 9, 9, 10, 10 }), 10);
}

TEST_F (LookAndFeelTest, FocusedButtonHasTwoPixelFocusOutline)
{
    Window window (lnf);
    juce::TextButton button ("Save"), other ("Load");
    window.addAndMakeVisible (button);
    window.addAndMakeVisible (other);
    button.setBounds (0, 0, 80, 30);
    other.setBounds (100, 0, 80, 30);
    button.setWantsKeyboardFocus (true);
    button.grabKeyboardFocus();
    // The checks below mean nothing without real focus, so the test stops here if the grab failed.
    ASSERT_TRUE (button.hasKeyboardFocus (false));

    const auto focused = paint::renderComponent (button);
    // Both the left edge (x 0) and the top edge (y 0) carry the focus colour.
    EXPECT_TRUE (paint::near (focused.getPixelAt (0, 15), Palette[borderFocus]));
    EXPECT_TRUE (paint::near (focused.getPixelAt (40, 0), Palette[borderFocus]));
    // Pixel x 1 must still differ from the plain fill, which shows that the outline is two pixels
    // wide.
    EXPECT_FALSE (paint::near (focused.getPixelAt (1, 15), Palette[controlFill], 20)); // two pixels wide

    const auto unfocused = paint::renderComponent (other);
    // The unfocused neighbour shows the ordinary border at the same spot.
    EXPECT_TRUE (paint::near (unfocused.getPixelAt (0, 15), Palette[controlBorder]));
}

TEST_F (LookAndFeelTest, TextButtonFonts)
{
    struct Case { const char* text; int height; float fontHeight; float kerning; };
    // Each case gives the text, the height passed to `getTextButtonFont`, and the expected font
    // height and extra kerning. The role noted beside a case is inferred from those two values.
    const Case cases[] {
        { "Import theme", 44, 14.0f, 0.0f },  // role 3
        { "OK", 44, 10.0f, 0.12f },           // two characters: role 6
        { "MENU", 44, 10.0f, 0.12f },         // short upper case: role 6
        { "SETTINGS", 44, 14.0f, 0.0f },      // upper case but long: role 3
        { "Import theme", 24, 10.0f, 0.12f }, // below 25 pixels: role 6
        { "Import theme", 18, 10.0f, 0.12f },
        { "Import theme", 16, 8.0f, 0.12f },
        { "Import theme", 19, 11.0f, 0.12f },
        { "Import theme", 10, 8.0f, 0.12f },
    };
    for (const auto& c : cases)
    {
        juce::TextButton button (c.text);
        const auto font = lnf.getTextButtonFont (button, c.height);
        EXPECT_FLOAT_EQ (font.getHeight(), c.fontHeight) << c.text << " at " << c.height;
        EXPECT_NEAR (font.getExtraKerningFactor(), c.kerning, 1.0e-6f) << c.text << " at " << c.height;
    }
}

TEST_F (LookAndFeelTest, FontsByRole)
{
    // `getFont (n)` returns the font for role n, and each look-and-feel font is expected to equal
    // its role's font.
    EXPECT_EQ (lnf.getAlertWindowTitleFont(), getFont (1));
    EXPECT_EQ (lnf.getAlertWindowMessageFont(), getFont (3));
    EXPECT_EQ (lnf.getAlertWindowFont(), getFont (3));
    EXPECT_EQ (lnf.getPopupMenuFont(), getFont (3));

    juce::ComboBox box;
    juce::Slider slider;
    EXPECT_EQ (lnf.getComboBoxFont (box), getFont (5));
    EXPECT_EQ (lnf.getSliderPopupFont (slider), getFont (5));

    juce::Label label;
    label.setFont (juce::Font (23.0f));
    // A label's own font height is expected to pass through unchanged.
    EXPECT_FLOAT_EQ (lnf.getLabelFont (label).getHeight(), 23.0f);
}

TEST_F (LookAndFeelTest, ComboBoxCompactOrNot)
{
    struct Case { const char* property; bool compact; };
    // Either property name marks a combo box as compact; with neither set, it is normal.
    const Case cases[] { { nullptr, false }, { "orvanth.compactChoice", true }, { "kivrel.compactChoice", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.property != nullptr ? c.property : "(none)");
        juce::ComboBox box;
        if (c.property != nullptr)
            box.getProperties().set (c.property, true);
        box.setJustificationType (juce::Justification::centred);
        box.setSize (120, 24);
        EXPECT_EQ (LookAndFeel::isCompactComboBox (box), c.compact);

        juce::Label label;
        lnf.positionComboBoxText (box, label);
        // Both label rectangles are 22 pixels high, out of 24. The compact label runs from x 4 to
        // 110, and the normal one from 8 to 98, leaving more room on the right for the larger
        // chevron.
        EXPECT_EQ (label.getBounds(), c.compact ? juce::Rectangle<int> (4, 1, 106, 22)
                                                : juce::Rectangle<int> (8, 1, 90, 22));
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), c.compact ? 9.0f : 11.0f);
        EXPECT_NEAR (label.getFont().getExtraKerningFactor(), c.compact ? 0.12f : 0.0f, 1.0e-6f);
        EXPECT_EQ (label.getJustificationType(), juce::Justification::centred);

        // The chevron's tip sits 8 (compact) or 14 pixels from the right edge.
        const auto image = paint::render (120, 24, [&] (juce::Graphics& g)
        {
            lnf.drawComboBox (g, 120, 24, false, 0, 0, 0, 0, box);
        });
        // On row 14 the compact chevron's tip falls at x 112 and the normal one's at x 106.
        // Exactly one of these two pixels should differ from the fill, depending on the mode.
        const auto tipCompact = image.getPixelAt (120 - 8, 14);
        const auto tipNormal = image.getPixelAt (120 - 14, 14);
        const auto fill = image.getPixelAt (60, 12);
        EXPECT_TRUE (paint::near (fill, Palette[controlFill]));
        EXPECT_EQ (paint::near (tipCompact, fill, 30), ! c.compact);
        EXPECT_EQ (paint::near (tipNormal, fill, 30), c.compact);
    }
}

TEST_F (LookAndFeelTest, DisabledComboBoxChevronUsesDisabledText)
{
    juce::ComboBox box;
    box.setSize (120, 24);
    box.setEnabled (false);
    const auto image = paint::render (120, 24, [&] (juce::Graphics& g)
    {
        lnf.drawComboBox (g, 120, 24, false, 0, 0, 0, 0, box);
    });
    // Expected chevron colour: the disabled veil over the fill, then the disabled text colour over
    // that. The search covers x 100 to 111 and y 8 to 15, with a tolerance of 6.
    const auto expected = Palette[controlFill].overlaidWith (Palette[disabledVeil]).overlaidWith (Palette[textDisabled]);
    bool found = false;
    for (int x = 100; x < 112 && ! found; ++x)
        for (int y = 8; y < 16 && ! found; ++y)
            found = paint::near (image.getPixelAt (x, y), expected, 6);
    EXPECT_TRUE (found);
}
