#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orvanth::ui
{
/** True for the symbols this helper draws as shapes: "✕", "→", "←", "↑", "↓" and "✓",
    which the embedded faces lack. */
bool hasSymbolShape (juce::juce_wchar symbol) noexcept;

/** The symbol as a stroked outline fitted into box; empty for other characters. */
juce::Path symbolShape (juce::juce_wchar symbol, juce::Rectangle<float> box, float strokeWidth);

/** Draws one line of text with the graphics' current font and colour. Symbols that
    have a shape are always drawn as shapes: font fallback for missing glyphs differs
    by platform (on Linux they vanish), so this keeps them visible and alike
    everywhere. Other text is drawn as usual. Horizontal placement follows the justification
    (left, centred or right); the line is centred vertically. */
void drawTextWithSymbols (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                          juce::Justification justification);
} // namespace orvanth::ui
