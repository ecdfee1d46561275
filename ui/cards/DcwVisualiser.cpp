/*
 * Draws one cycle of an oscillator's wave twice, undistorted and at the current DCW depth, from
 * two 128-entry tables filled through the engine's waveform function. A 30 Hz timer calls
 * refreshTables, which reads the wave choice and the raw depth from the tree and recomputes both
 * tables only when the wave index changed or the depth moved by depthStep or more. paint turns
 * each table into a path, and draws nothing inside the frame until the tables have been computed
 * once.
 */
#include "ui/cards/DcwVisualiser.h"

#include "core/dsp/PdWaveform.h"
#include "core/parameters/OscillatorFacts.h"
#include "ui/style/Palette.h"

#include <cmath>

namespace orvanth::ui::widgets
{
namespace
{
constexpr int displaySize = 96;
constexpr float corner = 2.0f;
constexpr float plotInset = 4.0f;
constexpr float heightUsed = 0.85f;
constexpr float flatAlpha = 0.72f;
} // namespace

DcwVisualiser::DcwVisualiser (juce::AudioProcessorValueTreeState& tree, int oscillator)
    : valueTreeState (tree), oscIndex (oscillator)
{
    // Not opaque: the rounded fill leaves the corner pixels unpainted.
    setOpaque (false);
    setSize (displaySize, displaySize);
    // Fills the tables at once, if both parameters exist, so the first paint has curves to draw.
    refreshTables();
    startTimerHz (frameHz);
}

DcwVisualiser::~DcwVisualiser()
{
    // Stops the timer so that no callback reaches a component being destroyed.
    stopTimer();
}

void DcwVisualiser::refreshTables()
{
    const auto facts = oscillatorFacts (oscIndex);
    auto* waveChoice = dynamic_cast<juce::AudioParameterChoice*> (valueTreeState.getParameter (facts.wave.id));
    auto* depthRaw = valueTreeState.getRawParameterValue (facts.dcwDepth.id);
    // A missing parameter leaves the tables and refreshCount untouched, so paint shows only the
    // frame.
    if (waveChoice == nullptr || depthRaw == nullptr)
        return;

    const int wave = waveChoice->getIndex();
    const float depth = depthRaw->load();
    // lastWave starts at -1, so the first call always computes. The depth is compared with the
    // last computed value, not the last read one: 0.300 then 0.304 is skipped, but a later 0.306
    // recomputes.
    if (wave == lastWave && std::abs (depth - lastDepth) < depthStep)
        return;

    lastWave = wave;
    lastDepth = depth;
    // Clamped only for the waveform call; lastWave keeps the unclamped index.
    const int w = juce::jlimit (0, dsp::numPdWaves - 1, wave);
    for (int i = 0; i < tableSize; ++i)
    {
        // Phase runs from 0 to 127/128, so the cycle never repeats its starting point.
        const float phase = (float) i / (float) tableSize;
        flatTable[(size_t) i] = dsp::pdWaveform (w, phase, 0.0f, dsp::engineResonance);
        shapedTable[(size_t) i] = dsp::pdWaveform (w, phase, depth, dsp::engineResonance);
    }
    ++refreshCount;
    repaint();
}

juce::Path DcwVisualiser::makeWavePath (const std::array<float, tableSize>& table, float x0, float x1, float cy, float a)
{
    juce::Path path;
    for (int i = 0; i < tableSize; ++i)
    {
        // X spreads over tableSize - 1 steps, so the first point lands on x0 and the last on x1. Y
        // is clamped to ±1 and scaled to 85 % of the half height: with a = 44, a value of 1 sits
        // 37.4 px above cy.
        const juce::Point<float> p { x0 + (x1 - x0) * (float) i / (float) (tableSize - 1),
                                     cy - juce::jlimit (-1.0f, 1.0f, table[(size_t) i]) * a * heightUsed };
        if (i == 0)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }
    return path;
}

void DcwVisualiser::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    g.setColour (Palette[bgPanel]);
    g.fillRoundedRectangle (b, corner);
    g.setColour (Palette[borderHair]);
    g.drawRoundedRectangle (b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax (b.getWidth() - 1.0f, 0.0f),
                            juce::jmax (b.getHeight() - 1.0f, 0.0f), corner, 1.0f);

    const float iw = juce::jmax (b.getWidth() - 2.0f * plotInset, 0.0f);
    const float ih = juce::jmax (b.getHeight() - 2.0f * plotInset, 0.0f);
    // refreshCount of 0 means the tables were never filled.
    if (iw < 4.0f || ih < 4.0f || refreshCount == 0)
        return;

    const float x0 = b.getX() + plotInset, x1 = x0 + iw;
    // At 96 × 96 this gives x0 = 4, x1 = 92, cy = 48 and a = 44.
    const float cy = b.getY() + plotInset + ih / 2.0f, a = ih / 2.0f;

    g.setColour (Palette[textTertiary].withAlpha (flatAlpha));
    g.strokePath (makeWavePath (flatTable, x0, x1, cy, a),
                  juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    g.setColour (Palette[accentPrimary]);
    g.strokePath (makeWavePath (shapedTable, x0, x1, cy, a), juce::PathStrokeType (1.5f));

    // The centre line goes on last, over both curves.
    g.setColour (Palette[borderHair]);
    g.drawLine (x0, cy, x1, cy, 1.0f);
}
} // namespace orvanth::ui::widgets
