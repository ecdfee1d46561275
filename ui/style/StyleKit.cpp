/*
 * Provides the editor's shared drawing and text helpers: fonts by role, the control box that
 * buttons and combo boxes sit on, header captions, and number-to-text formatters. A font role
 * indexes a fixed descriptor table. The descriptor's typeface index picks one of six embedded
 * faces, each created lazily and cached; when that face is unavailable, the descriptor's fallback
 * family and style go through the system font lookup. Most formatters build on formatDecimals,
 * which rounds to a whole number of units and splits that number with integer division and
 * remainder.
 */
#include "ui/style/StyleKit.h"

#include "core/resources/EmbeddedResources.h"
#include "ui/style/FontHelper.h"
#include "ui/style/Palette.h"

#include <cmath>

namespace orvanth::ui
{
namespace
{
constexpr int defaultFontRole = static_cast<int> (FontRole::body);
constexpr int headerCaptionMaxHeight = 22;
constexpr float controlCornerSize = 2.0f;
constexpr float activeBarHeight = 2.0f;
constexpr float focusOutlineThickness = 2.0f;
constexpr float disabledBorderAlpha = 0.28f;
constexpr double glideZeroBelow = 0.0005;
constexpr double kiloHertz = 1000.0;
// Above 2^53 a double no longer holds every integer, so scaled values at or past this limit are
// not cast to int64 below.
constexpr double largestExactInteger = 9007199254740992.0; // 2^53

// Rows follow FontRole order. The tracking column is in pixels and becomes a kerning factor by
// division by the height.
const FontDescriptor fontRoles[numFontRoles] {
    { 2, "Inter", "Semi Bold", 20.0f, 0.0f },          // header wordmark
    { 3, "Inter", "Bold", 18.0f, 0.0f },               // alert window titles
    { 2, "Inter", "Medium", 13.0f, 0.5f },             // footer values, matrix, navigation strip
    { 0, "Inter", "Regular", 14.0f, 0.0f },            // body text, alert messages, popup menus
    { 0, "Inter", "Regular", 11.0f, 0.0f },            // settings labels, small body text
    { 4, "JetBrains Mono", "Regular", 11.0f, 0.0f },   // numeric readouts, combo box text
    { 5, "JetBrains Mono", "Medium", 10.0f, 1.2f },    // chip, tab and button captions
    { 5, "JetBrains Mono", "Medium", 9.0f, 1.08f },    // small upper-case captions
    { 5, "JetBrains Mono", "Medium", 10.0f, 1.2f },    // matrix source pills
    { 5, "Inter", "Bold", 28.0f, 0.0f },               // browser detail title
};

// Resource names of the six embedded faces, by typeface index.
const char* const embeddedFontNames[numEmbeddedTypefaces] {
    "SansBook_otf", "SansBookItalic_otf", "SansSemibold_otf",
    "SansBold_otf", "SansWideBook_otf", "SansWideBold_otf",
};

// Returns null when the named resource is empty, which makes makeFont use the fallback family.
juce::Typeface::Ptr createEmbeddedTypeface (int index)
{
    const auto font = orvanth::resources::getNamed (embeddedFontNames[index]);
    if (font.isEmpty())
        return nullptr;

    return juce::Typeface::createSystemTypefaceFor (font.data, (size_t) font.size);
}

juce::String fromUtf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}
} // namespace

const FontDescriptor& fontDescriptorFor (int role) noexcept
{
    // An out-of-range role reads the body descriptor instead of indexing past the table.
    if (role < 0 || role >= numFontRoles)
        role = defaultFontRole;
    return fontRoles[role];
}

juce::Typeface::Ptr embeddedTypeface (int index)
{
    // One function-local static per face: each is created on its first request.
    switch (index)
    {
        // Each static is set only once, so a face whose resource was empty stays null for the life
        // of the process.
        case 0: { static const auto t = createEmbeddedTypeface (0); return t; }
        case 1: { static const auto t = createEmbeddedTypeface (1); return t; }
        case 2: { static const auto t = createEmbeddedTypeface (2); return t; }
        case 3: { static const auto t = createEmbeddedTypeface (3); return t; }
        case 4: { static const auto t = createEmbeddedTypeface (4); return t; }
        case 5: { static const auto t = createEmbeddedTypeface (5); return t; }
        // An index outside 0..5 also yields null and therefore the fallback family.
        default: return nullptr;
    }
}

juce::Font makeFont (const FontDescriptor& descriptor, juce::Typeface::Ptr typeface)
{
    if (typeface != nullptr)
        return fontFromTypeface (typeface, descriptor.height);

    return fontFromFamily (descriptor.fallbackFamily, descriptor.height, descriptor.fallbackStyle);
}

juce::Font getFont (int role)
{
    const auto& d = fontDescriptorFor (role);
    auto font = makeFont (d, embeddedTypeface (d.typefaceIndex));

    // Tracking in pixels becomes a fraction of the height: 1.2 at height 10 gives 0.12. Zero
    // tracking leaves the face's spacing alone, and a zero height is skipped so there is no
    // division by it.
    if (d.tracking != 0.0f && d.height > 0.0f) // a NaN tracking counts as set
        font.setExtraKerningFactor (d.tracking / d.height);

    return font;
}

juce::Font getFont (FontRole role)
{
    return getFont (static_cast<int> (role));
}

void drawHeaderCaption (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text)
{
    // The text is upper-cased, confined to a band at most 22 pixels tall from the area's top,
    // left-aligned and vertically centred in that band. Overlong text ends in an ellipsis.
    g.drawText (text.toUpperCase(),
                area.withHeight (juce::jmin (area.getHeight(), headerCaptionMaxHeight)),
                juce::Justification::centredLeft, true);
}

void drawControlBox (juce::Graphics& g, juce::Rectangle<float> bounds, bool hover, bool pressed,
                     bool active, bool focused, bool enabled)
{
    // Layers from bottom to top: the base or active fill, the active tint with a 2-pixel
    // value-coloured bar across the top, then the hover, pressed and disabled veils. Each later
    // layer shades the ones below it.
    g.setColour (Palette[active ? controlFillActive : controlFill]);
    g.fillRoundedRectangle (bounds, controlCornerSize);

    if (active)
    {
        g.setColour (Palette[activeVeil]);
        g.fillRoundedRectangle (bounds, controlCornerSize);
        g.setColour (Palette[controlValue]);
        g.fillRect (bounds.withHeight (activeBarHeight));
    }

    if (hover)
    {
        g.setColour (Palette[hoverVeil]);
        g.fillRoundedRectangle (bounds, controlCornerSize);
    }

    if (pressed)
    {
        g.setColour (Palette[pressedVeil]);
        g.fillRoundedRectangle (bounds, controlCornerSize);
    }

    if (! enabled)
    {
        g.setColour (Palette[disabledVeil]);
        g.fillRoundedRectangle (bounds, controlCornerSize);
    }

    // This uses the same half-pixel inset as the panel box, so the outline stays inside the
    // bounds.
    const juce::Rectangle<float> outline (bounds.getX() + 0.5f, bounds.getY() + 0.5f,
                                          juce::jmax (0.0f, bounds.getWidth() - 1.0f),
                                          juce::jmax (0.0f, bounds.getHeight() - 1.0f));
    // Focus replaces the normal border with a 2-pixel focus-coloured outline, even on a disabled
    // control. Without focus, a disabled control's border fades to alpha 0.28.
    if (focused)
    {
        g.setColour (Palette[borderFocus]);
        g.drawRoundedRectangle (outline, controlCornerSize, focusOutlineThickness);
    }
    else
    {
        g.setColour (enabled ? Palette[controlBorder] : Palette[controlBorder].withAlpha (disabledBorderAlpha));
        g.drawRoundedRectangle (outline, controlCornerSize, 1.0f);
    }
}

juce::String formatDecimals (double value, int decimals)
{
    // Decimals are clamped to 0..9, so 12 behaves as 9 and -3 as 0.
    decimals = juce::jlimit (0, 9, decimals);
    const double scale = std::pow (10.0, decimals);

    // Beyond exact integers (or not a number) the digits come from JUCE's own conversion.
    if (! std::isfinite (value) || std::abs (value) * scale >= largestExactInteger)
        return juce::String (value, decimals);
    // With 2 decimals, 3.04 becomes 304 units. Then 304 / 100 = 3 and 304 % 100 = 4, padded to
    // "04", which gives "3.04".
    const double magnitude = std::round (std::abs (value) * scale); // halves away from zero
    const auto units = (juce::int64) magnitude;
    const auto divisor = (juce::int64) scale;

    // A value that rounds to zero loses its sign: -0.004 with 2 decimals prints "0.00".
    juce::String text = value < 0.0 && units != 0 ? "-" : "";
    text << juce::String (units / divisor);
    if (decimals > 0)
        text << "." << juce::String (units % divisor).paddedLeft ('0', decimals);
    return text;
}

juce::String formatGlideTime (double seconds)
{
    // Under half a millisecond the time reads "0 ms". Under a second it is whole milliseconds, so
    // 0.25 gives "250 ms". From one second up it uses two decimals, so 1.5 gives "1.50 s". Here
    // 0.9996 prints "1000 ms", unlike in formatTime.
    if (seconds < glideZeroBelow)
        return "0 ms";
    if (seconds < 1.0)
        return juce::String (juce::roundToInt (seconds * 1000.0)) + " ms";
    return formatDecimals (seconds, 2) + " s";
}

juce::String formatTime (double seconds, int decimals, bool spaced, std::optional<double> zeroBelow)
{
    const juce::String gap = spaced ? " " : "";
    // Without a threshold, tiny and negative times still take the millisecond branch, so -0.002
    // reads "-2ms" when unspaced.
    if (zeroBelow.has_value() && seconds < *zeroBelow)
        return "0" + gap + "ms";
    if (seconds < 1.0)
    {
        // A time that rounds to a whole second reads in seconds ("1.0s", not "1000ms").
        if (const int milliseconds = juce::roundToInt (seconds * 1000.0); milliseconds < 1000)
            return juce::String (milliseconds) + gap + "ms";
    }
    // 0.9996 rounds to 1000 ms, so it falls through to here, and with 1 decimal it prints "1.0 s"
    // or "1.0s".
    return formatDecimals (seconds, decimals) + gap + "s";
}

juce::String formatSigned (double value, int decimals, bool showPlus, bool unicodeMinus, bool plusAtZero)
{
    // A negative value gets the chosen prefix and then its magnitude, so formatDecimals only sees
    // non-negative input. A tiny negative such as -0.001 at 1 decimal still gets the prefix before
    // "0.0".
    if (value < 0.0)
        return (unicodeMinus ? fromUtf8 ("\xe2\x88\x92") : juce::String ("-")) + formatDecimals (-value, decimals);

    // Zero gets a plus sign only when both showPlus and plusAtZero are set.
    const bool plus = showPlus && (value > 0.0 || plusAtZero);
    return (plus ? "+" : "") + formatDecimals (value, decimals);
}

juce::String formatFrequency (double hz)
{
    // Below 1000 Hz the value is whole hertz, so 440.4 gives "440 Hz" and 999.6 gives "1000 Hz".
    // From 1000 up it is kilohertz with one decimal, so 12345 gives "12.3 kHz".
    if (hz < kiloHertz)
        return juce::String (juce::roundToInt (hz)) + " Hz";
    return formatDecimals (hz / kiloHertz, 1) + " kHz";
}

juce::String formatLevel (double db, double floorDb)
{
    // Any level at or below the floor prints the fixed floor text instead of a number.
    if (db <= floorDb)
        return fromUtf8 ("\xe2\x88\x92\xe2\x88\x9e dB");
    return formatDecimals (db, 1) + " dB";
}

juce::String formatPhase (double degrees)
{
    // The angle is rounded to whole degrees and followed by a fixed suffix string.
    return juce::String (juce::roundToInt (degrees)) + fromUtf8 ("\xc2\xb0");
}
} // namespace orvanth::ui
