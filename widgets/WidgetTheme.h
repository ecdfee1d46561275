#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace kivrel::widgets
{

/** Colour roles of the widget theme. The numbers are stable keys; 2 and 11 to 13 are unused. */
enum ColourRole : int
{
    ground = 0,
    surface = 1,
    surface2 = 3,
    hair = 4,
    focus = 5,
    textPrimary = 6,
    textTertiary = 7,
    textDisabled = 8,
    accent = 9,
    modRing = 10
};

/** JUCE colour ids of the texts a widget draws outside its own face, straight onto the panel
    behind it: section titles and badges, a knob's label and value rows, field captions, the
    bipolar bar's value. An owner that paints that panel in colours of its own sets them on the
    widget; while an id is not set, the widget draws in the theme's colour of the same role. What
    a widget paints on its own face (knob face, chip, cell, tab) always keeps the theme. */
enum ColourIds : int
{
    primaryTextColourId = 0x4b570006,  // titles and values, in place of textPrimary
    tertiaryTextColourId = 0x4b570007  // labels and captions, in place of textTertiary
};

/** Font roles of the widget theme. A role number without a row of its own gets the body font. */
enum FontRole : int
{
    titleFont = 1,
    headingFont = 2,
    bodyFont = 3,
    knobValueFont = 4,
    valueFont = 5,
    captionFont = 6
};

/** The fixed dark theme of the widget library: one opaque colour per role. */
struct Theme
{
    std::map<int, juce::Colour> colours;

    /** The colour of a role; a role without an entry gives opaque magenta, so a slip shows at once. */
    juce::Colour colour (int role) const;
};

/** The process-wide theme, built on first use and never changed. */
const Theme& getTheme();

/** The colour of a text that the component draws outside its own face in the role
    (textPrimary or textTertiary): the component's own colour for the role's id when it is set,
    else the theme's. Any other role gives the theme's colour. */
juce::Colour panelTextColour (const juce::Component& component, int role);

/** A theme holding the ten colour roles of the dark look. */
Theme createDarkTheme();

/** The font of a role: its height, bold for the title, heading and caption roles. */
juce::Font fontForRole (int role);

/** True for the roles whose text `drawText` upper-cases (heading and caption). */
bool isUpperCaseRole (int role);

/** A font of the widget library's typeface at the given height. The one place that picks the
    typeface: today the look-and-feel's default sans-serif, later the embedded faces. */
juce::Font makeWidgetFont (float height, bool bold);

/** Width in pixels of the text set in the font, not rounded. */
float measureTextWidth (const juce::Font& font, const juce::String& text);

/** The text with every character that the font cannot draw replaced by a plain stand-in
    (minus signs and dashes by "-", the middle dot by ".", the arrow by "->", infinity by "inf"),
    so that no symbol silently disappears. Characters the font has stay as they are. */
juce::String withFallbackGlyphs (const juce::Font& font, const juce::String& text);

/** Draws one line of text fitted into the area in the role's font and the colour; heading and
    caption texts are upper-cased. */
void drawText (juce::Graphics& g, int fontRole, const juce::String& text, juce::Rectangle<int> area,
               juce::Colour colour, juce::Justification justification);

/** Fills a rounded rectangle in the fill role's colour and, for a border width above 0, strokes
    its border inside the area in the border role's colour. */
void drawPanel (juce::Graphics& g, juce::Rectangle<float> area, int fillRole, float cornerRadius,
                int borderRole, float borderWidth);

/** The frame of the chip-like controls (value chip, route switch): a surface2 fill with
    2-pixel corners and a hairline half a pixel inside the bounds, in accent when focused;
    the line is 2 pixels wide when focused or emphasised (hovered, pressed). */
void drawChipFrame (juce::Graphics& g, juce::Rectangle<float> bounds, bool focused, bool emphasised);

/** The rectangle that `drawPanel` strokes: the area inset by half the border width. */
juce::Rectangle<float> panelBorderRect (juce::Rectangle<float> area, float borderWidth);

} // namespace kivrel::widgets
