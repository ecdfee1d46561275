#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orvanth::ui
{
/** True for the symbols this helper can draw as shapes ("✕", "→", "←", "↑", "↓", "✓", "−", "∞"). */
bool hasSymbolShape (juce::juce_wchar symbol) noexcept;

/** True when the font's typeface has its own outline for the character. */
bool fontHasGlyph (const juce::Font& font, juce::juce_wchar character);

/** The symbol as a stroked outline fitted into box; empty for other characters. */
juce::Path symbolShape (juce::juce_wchar symbol, juce::Rectangle<float> box, float strokeWidth);

/** Draws one line of text with the graphics' current font and colour. Symbols the
    font lacks but that have a shape are drawn as shapes, so they never vanish;
    other text is drawn as usual. Horizontal placement follows the justification
    (left, centred or right); the line is centred vertically. */
void drawTextWithSymbols (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                          juce::Justification justification);
} // namespace orvanth::ui
