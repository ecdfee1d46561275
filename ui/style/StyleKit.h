#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace orvanth::ui
{
/** Number of editor font roles (0..9). */
constexpr int numFontRoles = 10;
/** Number of embedded typefaces (0..5). */
constexpr int numEmbeddedTypefaces = 6;

/** How one font role is drawn: an embedded typeface, the system family used when
    it is unavailable, a height in pixels and extra letter spacing in pixels. */
struct FontDescriptor
{
    int typefaceIndex;
    const char* fallbackFamily;
    const char* fallbackStyle;
    float height;
    float tracking;
};

/** The editor's font roles, by what each is for; the number is the role. */
enum class FontRole : int
{
    wordmark = 0,      // the header's wordmark
    alertTitle = 1,    // alert window titles
    strongLabel = 2,   // footer values, matrix slide-out, navigation strip, the browser's load button
    body = 3,          // body text, alert messages, popup menus
    smallBody = 4,     // settings labels, small body text
    readout = 5,       // numeric readouts and their editors, combo box text, slider popups
    caption = 6,       // chip, tab and text-button captions, browser captions
    smallCaption = 7,  // small upper-case captions (header, footer, compact combo boxes)
    pill = 8,          // the matrix rows' source pills
    detailTitle = 9    // the preset browser's detail title
};

/** The role's descriptor; role 3's for any role outside 0..9. */
const FontDescriptor& fontDescriptorFor (int role) noexcept;

/** The embedded typeface at this index, created once per process; null outside
    0..5 or when the font data is not available. */
juce::Typeface::Ptr embeddedTypeface (int index);

/** A font for the descriptor: on the typeface when there is one, else from the
    fallback family and style. No tracking applied. */
juce::Font makeFont (const FontDescriptor& descriptor, juce::Typeface::Ptr typeface);

/** The font of an editor font role, with the role's tracking as extra kerning. */
juce::Font getFont (int role);
juce::Font getFont (FontRole role);

/** Draws text in upper case, centred-left with an ellipsis, in the top 22 pixels of
    area, with the graphics' current font and colour. */
void drawHeaderCaption (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text);

/** The background of every standard editor control: fill, state veils and outline. */
void drawControlBox (juce::Graphics& g, juce::Rectangle<float> bounds, bool hover, bool pressed,
                     bool active, bool focused, bool enabled);

/** A glide time: "0 ms" below 0.5 ms, whole milliseconds below 1 s, else "1.50 s". */
juce::String formatGlideTime (double seconds);

/** A time: whole milliseconds below 1 s (up to 999), else seconds with the given decimals;
    the unit follows a space when spaced. Below zeroBelow (when given) the text is "0 ms". */
juce::String formatTime (double seconds, int decimals, bool spaced, std::optional<double> zeroBelow = {});

/** A signed number with the given decimals; a negative value keeps its sign even
    when it rounds to zero. */
juce::String formatSigned (double value, int decimals, bool showPlus, bool unicodeMinus, bool plusAtZero);

/** value with exactly `decimals` digits after the point, halves rounded away from zero. */
juce::String formatDecimals (double value, int decimals);

/** An audio frequency: whole " Hz" below 1000, one decimal and " kHz" from 1000 up. */
juce::String formatFrequency (double hz);

/** A level: one decimal and " dB"; at or below floorDb the text is "−∞ dB". */
juce::String formatLevel (double db, double floorDb);

/** A phase in whole degrees with "°". */
juce::String formatPhase (double degrees);
} // namespace orvanth::ui
