/*
 * Draws a line of text in which certain symbol characters are replaced by stroked vector shapes.
 * hasSymbolShape decides which characters are taken out of the text. symbolShape builds each one's
 * outline in a unit box and fits it to a target box. drawTextWithSymbols splits the text into text
 * runs and symbol runs, measures them with the current font, places the whole line by the
 * justification and draws each run in turn.
 */
#include "ui/style/SymbolGlyphs.h"

namespace orvanth::ui
{
namespace
{
constexpr juce::juce_wchar crossSymbol = 0x2715;
constexpr juce::juce_wchar arrowRight = 0x2192;
constexpr juce::juce_wchar arrowLeft = 0x2190;
constexpr juce::juce_wchar arrowUp = 0x2191;
constexpr juce::juce_wchar arrowDown = 0x2193;
constexpr juce::juce_wchar checkSymbol = 0x2713;

// Proportions of the font height: a symbol run's advance width, the stroke width and the side of
// the square each symbol is fitted into. At a 14 px font these give 9.8 px, 1.26 px and a 7 px
// box.
constexpr float symbolWidthPerHeight = 0.7f;
constexpr float strokePerHeight = 0.09f;
constexpr float symbolBoxPerHeight = 0.5f;

// Arrow pointing right in a unit box, rotated for the other directions.
juce::Path unitArrow()
{
    juce::Path p;
    p.startNewSubPath (0.0f, 0.5f);
    p.lineTo (1.0f, 0.5f);
    p.startNewSubPath (0.6f, 0.15f);
    p.lineTo (1.0f, 0.5f);
    p.lineTo (0.6f, 0.85f);
    return p;
}

// One piece of the line, either text or a symbol; symbol 0 marks a text run, and width is the
// horizontal advance used for placement.
struct Run
{
    juce::String text;
    juce::juce_wchar symbol = 0;
    float width = 0.0f;
};
} // namespace

// This list must match the cases symbolShape builds, because drawTextWithSymbols takes every
// listed character out of the text and an empty path would leave only a gap.
bool hasSymbolShape (juce::juce_wchar symbol) noexcept
{
    switch (symbol)
    {
        case crossSymbol: case arrowRight: case arrowLeft: case arrowUp: case arrowDown:
        case checkSymbol:
            return true;
        default:
            return false;
    }
}

juce::Path symbolShape (juce::juce_wchar symbol, juce::Rectangle<float> box, float strokeWidth)
{
    juce::Path p;
    const auto unit = juce::Rectangle<float> (0.0f, 0.0f, 1.0f, 1.0f);

    switch (symbol)
    {
        case crossSymbol:
            p.startNewSubPath (0.0f, 0.0f); p.lineTo (1.0f, 1.0f);
            p.startNewSubPath (1.0f, 0.0f); p.lineTo (0.0f, 1.0f);
            break;
        case arrowRight: p = unitArrow(); break;
        // Rotations are about the unit box's centre, so the arrow stays inside the box; with y
        // pointing down, a positive quarter turn makes the right arrow point down.
        case arrowLeft:  p = unitArrow(); p.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi, 0.5f, 0.5f)); break;
        case arrowDown:  p = unitArrow(); p.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi, 0.5f, 0.5f)); break;
        case arrowUp:    p = unitArrow(); p.applyTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, 0.5f, 0.5f)); break;
        case checkSymbol:
            p.startNewSubPath (0.0f, 0.55f); p.lineTo (0.38f, 0.9f); p.lineTo (1.0f, 0.1f);
            break;
        default:
            return {};
    }

    // Keep the unit box's proportions.
    p.applyTransform (juce::RectanglePlacement (juce::RectanglePlacement::centred)
                          .getTransformToFit (unit, box));
    // Stroking comes after fitting, so strokeWidth is in final pixels and the outline reaches half
    // a stroke beyond box.
    juce::Path stroked;
    juce::PathStrokeType (strokeWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (stroked, p);
    return stroked;
}

void drawTextWithSymbols (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                          juce::Justification justification)
{
    const auto font = g.getCurrentFont();
    const float height = font.getHeight();

    juce::Array<Run> runs;
    juce::String pending;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (hasSymbolShape (c))
        {
            if (pending.isNotEmpty())
                runs.add ({ pending, 0, font.getStringWidthFloat (pending) });
            pending.clear();
            runs.add ({ {}, c, height * symbolWidthPerHeight });
        }
        else
        {
            pending += juce::String::charToString (c);
        }
    }
    if (pending.isNotEmpty())
        runs.add ({ pending, 0, font.getStringWidthFloat (pending) });

    float total = 0.0f;
    for (const auto& run : runs)
        total += run.width;

    // Example: a 30 px text run plus an arrow at 14 px height totals 39.8 px; centred in an area
    // from 0 to 100, the line starts at x = 30.1.
    float x = area.getX();
    if (justification.testFlags (juce::Justification::horizontallyCentred))
        x = area.getCentreX() - total * 0.5f;
    else if (justification.testFlags (juce::Justification::right))
        x = area.getRight() - total;

    const float top = area.getCentreY() - height * 0.5f;
    const float symbolBox = height * symbolBoxPerHeight;

    for (const auto& run : runs)
    {
        if (run.symbol != 0)
        {
            const auto box = juce::Rectangle<float> (symbolBox, symbolBox)
                                 .withCentre ({ x + run.width * 0.5f, area.getCentreY() });
            g.fillPath (symbolShape (run.symbol, box, juce::jmax (1.0f, height * strokePerHeight)));
        }
        else
        {
            // One pixel of slack on the measured width, so the run's last glyph is not cut off
            // when drawn in a box exactly its own width.
            g.drawText (run.text, juce::Rectangle<float> (x, top, run.width + 1.0f, height),
                        juce::Justification::centredLeft, false);
        }
        x += run.width;
    }
}
} // namespace orvanth::ui
