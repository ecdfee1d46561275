/*
 * Draws the wave buttons of an oscillator card. Each wave index has one glyph path in a 28 x 9
 * unit box and one tooltip text, and both tables are built once and looked up by wave. Most glyphs
 * are fixed polylines or curves. The resonant ones are sampled from dsp::pdWaveform. A WaveCell is
 * a 44 px toggle button that strokes its wave's glyph, scaled to fit a 2 px inset, over the shared
 * control box.
 */
#include "ui/cards/WaveCell.h"

#include "core/dsp/PdWaveform.h"
#include "ui/style/Palette.h"
#include "ui/style/StyleKit.h"
#include "ui/cards/LfoIcons.h"

#include <initializer_list>
#include <iterator>

namespace orvanth::ui::widgets
{
namespace
{
// The glyph box, plus the fixed settings used when sampling resonant waves for their glyphs.
constexpr float glyphWidth = 28.0f;
constexpr float glyphHeight = 9.0f;
constexpr int resonantGlyphPoints = 40;
constexpr float resonantGlyphDcw = 0.38f;
constexpr float resonantGlyphResonance = 4.0f;
constexpr int cellSize = 44;
constexpr float glyphInset = 2.0f;

// Hand-drawn glyphs keep y between 0.5 and 8.5, the same band the resonant glyphs are mapped into.
juce::Path makeSawGlyph() { return polyline ({ { 0.0f, 0.5f }, { 28.0f, 8.5f }, { 28.0f, 0.5f } }); }

juce::Path makePulseGlyph()
{
    return polyline ({ { 0.0f, 8.5f }, { 7.0f, 8.5f }, { 7.0f, 0.5f }, { 14.0f, 0.5f }, { 14.0f, 8.5f }, { 28.0f, 8.5f } });
}

juce::Path makeShortPulseGlyph()
{
    return polyline ({ { 0.0f, 8.5f }, { 4.0f, 8.5f }, { 4.0f, 0.5f }, { 10.0f, 0.5f }, { 10.0f, 8.5f }, { 18.0f, 8.5f },
                       { 18.0f, 0.5f }, { 24.0f, 0.5f }, { 24.0f, 8.5f }, { 28.0f, 8.5f } });
}

juce::Path makeHalfSineGlyph()
{
    juce::Path path;
    path.startNewSubPath (0.0f, 8.5f);
    path.lineTo (4.0f, 8.5f);
    path.cubicTo (8.0f, 8.5f, 8.0f, 0.5f, 14.0f, 0.5f);
    path.cubicTo (20.0f, 0.5f, 20.0f, 8.5f, 24.0f, 8.5f);
    path.lineTo (28.0f, 8.5f);
    return path;
}

/** One cycle of a resonant wave, drawn by the waveform function the engine plays. */
juce::Path makeResonantGlyph (int wave, float dcw)
{
    juce::Path path;
    for (int i = 0; i < resonantGlyphPoints; ++i)
    {
        // Forty samples take p from 0 to 1 inclusive, so the path spans the full 28 units.
        const float p = (float) i / (float) (resonantGlyphPoints - 1);
        const float v = juce::jlimit (-1.0f, 1.0f, dsp::pdWaveform (wave, p, dcw, resonantGlyphResonance));
        // A value of 1 maps to y = 4.5 - 4 = 0.5 and -1 maps to 8.5, matching the hand-drawn
        // glyphs; the clamp keeps resonant peaks inside that band.
        const juce::Point<float> point { glyphWidth * p, glyphHeight / 2.0f - 4.0f * v };
        if (i == 0)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }
    return path;
}

juce::Path makePwmGlyph() { return polyline ({ { 0.0f, 0.5f }, { 10.0f, 0.5f }, { 10.0f, 8.5f }, { 28.0f, 8.5f } }); }
} // namespace

const juce::Path& waveGlyph (int wave)
{
    // One glyph per wave, in wave index order.
    static const juce::Path glyphs[] {
        makeSawGlyph(),
        makeSquareIcon(),
        makePulseGlyph(),
        makeShortPulseGlyph(),
        makeHalfSineGlyph(),
        makeResonantGlyph (dsp::waveResSaw, resonantGlyphDcw),
        makeResonantGlyph (dsp::waveResTriangle, resonantGlyphDcw),
        makeResonantGlyph (dsp::waveResTrapezoid, resonantGlyphDcw),
        makePwmGlyph(),
        makeResonantGlyph (dsp::waveResPulse, resonantGlyphDcw),
    };
    static_assert (std::size (glyphs) == dsp::numPdWaves);
    return glyphs[(size_t) (juce::isPositiveAndBelow (wave, dsp::numPdWaves) ? wave : 0)];
}

juce::String waveDescription (int wave)
{
    static const char* const texts[] {
        "Sawtooth \xe2\x80\x94 bright, classic",
        "Square \xe2\x80\x94 hollow, woody",
        "Pulse \xe2\x80\x94 narrow, nasal",
        "Short pulse \xe2\x80\x94 thin, buzzy",
        "Half sine \xe2\x80\x94 soft, dark",
        "Resonant saw \xe2\x80\x94 vocal, formant-y",
        "Resonant triangle \xe2\x80\x94 chimey, glassy",
        "Resonant trapezoid \xe2\x80\x94 hollow formant",
        "Pulse-width modulation \xe2\x80\x94 band-limited rect, duty via PW knob",
        "Resonant pulse \xe2\x80\x94 nasal formant pulse",
    };
    static_assert (std::size (texts) == dsp::numPdWaves);
    // fromUTF8 is needed because the texts hold multi-byte UTF-8 sequences.
    return juce::isPositiveAndBelow (wave, dsp::numPdWaves) ? juce::String::fromUTF8 (texts[wave]) : juce::String();
}

WaveCell::WaveCell (int waveIndex) : juce::Button ({}), wave (waveIndex)
{
    // A click toggles the state, which paintButton shows through the control box and the glyph's
    // colour.
    setClickingTogglesState (true);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setSize (cellSize, cellSize);
    setTooltip (waveDescription (wave));
}

void WaveCell::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto b = getLocalBounds().toFloat();
    drawControlBox (g, b, highlighted, down, getToggleState(), hasKeyboardFocus (false), isEnabled());

    const float innerW = juce::jmax (b.getWidth() - 2.0f * glyphInset, 0.0f);
    const float innerH = juce::jmax (b.getHeight() - 2.0f * glyphInset, 0.0f);
    // A uniform scale that fits the glyph in the inset area. A 44 px cell gives 40 / 28 = 1.43
    // against 40 / 9 = 4.44, so s = 1.43, and the 40 x 12.9 glyph is placed at x 2, y about 15.6.
    const float s = juce::jmin (innerH / glyphHeight, innerW / glyphWidth);
    // This is a copy, so the transform leaves the shared glyph untouched.
    auto glyph = waveGlyph (wave);
    glyph.applyTransform (juce::AffineTransform::scale (s).translated (innerW / 2.0f + b.getX() + glyphInset - glyphWidth / 2.0f * s,
                                                                       innerH / 2.0f + b.getY() + glyphInset - glyphHeight / 2.0f * s));

    // Disabled takes precedence; otherwise a selected or hovered cell draws its glyph brighter.
    if (! isEnabled())
        g.setColour (Palette[textDisabled]);
    else
        g.setColour (getToggleState() || highlighted ? Palette[controlText] : Palette[textSecondary]);
    g.strokePath (glyph, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace orvanth::ui::widgets
