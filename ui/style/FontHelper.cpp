/*
 * Builds fonts either from an already loaded typeface or from a system family name. When the
 * system lacks the family, a default family is substituted.
 */
#include "ui/style/FontHelper.h"

namespace orvanth::ui
{
namespace
{
bool systemHasFamily (const juce::String& family)
{
    // The system's family list is fetched once, on first use, and reused after that. The match
    // ignores case.
    static const juce::StringArray names = juce::Font::findAllTypefaceNames();
    return names.contains (family, true);
}
} // namespace

juce::Font fontFromTypeface (const juce::Typeface::Ptr& typeface, float height)
{
    juce::Font font (typeface);
    font.setHeight (height);
    return font;
}

juce::Font fontFromFamily (const juce::String& family, float height, const char* style)
{
    const juce::String styleName (style != nullptr ? style : "");
    // A null style, an empty style and "Regular" all mean the plain face, so no style name is
    // applied for them.
    const bool plainStyle = styleName.isEmpty() || styleName == "Regular";

    if (systemHasFamily (family))
    {
        juce::Font font (family, height, juce::Font::plain);
        if (! plainStyle)
            font.setTypefaceStyle (styleName);
        return font;
    }

    // A family containing "Mono" in any case falls back to the monospaced default. Only "Bold" in
    // the style survives the fallback, so "Semi Bold" becomes bold and "Medium" becomes plain.
    const auto substitute = family.containsIgnoreCase ("Mono") ? juce::Font::getDefaultMonospacedFontName()
                                                               : juce::Font::getDefaultSansSerifFontName();
    const bool bold = styleName.containsIgnoreCase ("Bold");
    return juce::Font (substitute, height, bold ? juce::Font::bold : juce::Font::plain);
}
} // namespace orvanth::ui
