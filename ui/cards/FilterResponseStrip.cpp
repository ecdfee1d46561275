/*
 * Renders and edits the voice filter's response. The cutoff, resonance and model parameters are
 * looked up once and watched two ways: by a listener that posts refresh to the message thread, and
 * by a 15 Hz timer that calls refresh too. refresh compares normalised values with a cache and
 * rebuilds the stored path only when one moved or the path is empty. resized recomputes the plot
 * and clears the path to force that rebuild. paint draws the grid, labels, curve and handle; a
 * drag that starts on the handle writes cutoff and resonance.
 */
#include "ui/cards/FilterResponseStrip.h"

#include "core/parameters/ParameterFacts.h"
#include "ui/cards/FilterResponseCurve.h"
#include "ui/style/Palette.h"
#include "ui/style/StyleKit.h"

#include <cmath>
#include <vector>

namespace orvanth::ui::widgets
{
namespace
{
// The ids are built once so that adding and removing listeners use the same strings.
const juce::String cutoffId (ParameterFacts::filterCutoff.id);
const juce::String resonanceId (ParameterFacts::filterReso.id);
const juce::String modelId (ParameterFacts::filterModel.id);

constexpr int initialWidth = 580;
constexpr int initialHeight = 96;
constexpr int margin = 8;
constexpr int labelBand = 16;
constexpr float cornerSize = 4.0f;
// Compared against normalised 0..1 values, not real units.
constexpr float changeThreshold = 0.00001f;
constexpr float curveThickness = 1.5f;
constexpr float handleDiameter = 12.0f;
constexpr float handleRingThickness = 2.0f;
constexpr int labelWidth = 32;
constexpr int labelHeight = 12;
constexpr auto labelFontRole = FontRole::caption;

constexpr float levelLineAlpha = 0.14f;
constexpr float decadeLineAlpha = 0.28f;
constexpr float halfDecadeLineAlpha = 0.18f;
constexpr float otherLineAlpha = 0.10f;
constexpr double gridLevels[] { -24.0, -12.0, 0.0, 12.0 };

struct FrequencyLabel
{
    double frequency;
    const char* text;
};
constexpr FrequencyLabel frequencyLabels[] { { 20.0, "20" }, { 100.0, "100" }, { 1000.0, "1k" }, { 10000.0, "10k" }, { 20000.0, "20k" } };

juce::Colour paletteColour (PaletteSlot slot) { return Palette[(size_t) slot]; }

// Converts the normalised value to real units (Hz, model index); a null parameter gives 0.
float realValueOf (const juce::RangedAudioParameter* p)
{
    return p != nullptr ? p->convertFrom0to1 (p->getValue()) : 0.0f;
}
} // namespace

FilterResponseStrip::ParamListener::ParamListener (FilterResponseStrip& o) : owner (&o) {}

void FilterResponseStrip::ParamListener::parameterChanged (const juce::String&, float)
{
    // The listener can be called off the message thread, so refresh is posted. The SafePointer
    // makes a call that was queued before the strip was deleted do nothing.
    juce::MessageManager::callAsync ([safe = owner]
    {
        if (auto* strip = safe.getComponent())
            strip->refresh();
    });
}

FilterResponseStrip::FilterResponseStrip (juce::AudioProcessorValueTreeState& t) : tree (t)
{
    listener = std::make_unique<ParamListener> (*this);
    cutoff = tree.getParameter (cutoffId);
    resonance = tree.getParameter (resonanceId);
    model = tree.getParameter (modelId);

    for (auto* id : { &cutoffId, &resonanceId, &modelId })
        tree.addParameterListener (*id, listener.get());

    setSize (initialWidth, initialHeight);
    startTimerHz (refreshHz);
}

FilterResponseStrip::~FilterResponseStrip()
{
    // Listeners go first so no callback arrives during teardown. A drag still under way has its
    // cutoff gesture closed so the host does not see it left open.
    for (auto* id : { &cutoffId, &resonanceId, &modelId })
        tree.removeParameterListener (*id, listener.get());
    stopTimer();

    if (dragging && cutoff != nullptr)
        cutoff->endChangeGesture();
}

float FilterResponseStrip::frequencyToX (double frequency) const noexcept
{
    return (float) (plotArea.getX() + plotArea.getWidth() * filterdisplay::axisPosition (frequency));
}

double FilterResponseStrip::xToFrequency (float x) const noexcept
{
    // The width is floored at 1 to avoid dividing by zero in an empty plot.
    return filterdisplay::frequencyAt ((x - (float) plotArea.getX()) / (float) juce::jmax (plotArea.getWidth(), 1));
}

float FilterResponseStrip::levelToY (double db) const noexcept
{
    // Y grows downward: 0 dB sits at (0 + 36) / 48 = 0.75 of the height above the bottom.
    return (float) (plotArea.getBottom() - plotArea.getHeight() * filterdisplay::levelPosition (db));
}

void FilterResponseStrip::resized()
{
    const auto b = getLocalBounds();
    const int pw = juce::jmax (0, b.getWidth() - 2 * margin);
    const int inner = juce::jmax (0, b.getHeight() - 2 * margin);
    // At height 96, inner is 80 and the plot 64. At height 20, inner is 4 and the plot height is
    // 0, an empty plot.
    const int ph = inner - juce::jmin (inner, labelBand);
    plotArea = { b.getX() + margin, b.getY() + margin, pw, ph };
    // Clearing the path makes refresh rebuild it even though no parameter moved.
    responsePath.clear();
    refresh();
}

void FilterResponseStrip::buildResponsePath (juce::Path& path, float cutoffHz, float q, int modelIndex) const
{
    path.clear();
    if (plotArea.getWidth() < 1 || plotArea.getHeight() < 1)
        return;

    for (int i = 0; i < numPoints; ++i)
    {
        // Points are evenly spaced in position, so logarithmically in frequency: i / 95 from 20 Hz
        // to 20 kHz.
        const double f = filterdisplay::frequencyAt ((double) i / (numPoints - 1));
        const juce::Point<float> point { frequencyToX (f), levelToY (filterdisplay::levelDb (f, cutoffHz, q, modelIndex)) };

        if (i == 0)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }
}

void FilterResponseStrip::refresh()
{
    const float c = cutoff != nullptr ? cutoff->getValue() : 0.0f;
    const float r = resonance != nullptr ? resonance->getValue() : 0.0f;
    const float m = model != nullptr ? model->getValue() : 0.0f;

    // The cache starts at -1, outside 0..1, so the first call always rebuilds.
    const bool changed = std::abs (c - cachedCutoff) >= changeThreshold || std::abs (r - cachedResonance) >= changeThreshold
                         || std::abs (m - cachedModel) >= changeThreshold || responsePath.isEmpty();
    if (! changed)
        return;

    cachedCutoff = c;
    cachedResonance = r;
    cachedModel = m;

    // With an empty plot the path stays empty, so each later refresh tries again.
    if (! plotArea.isEmpty())
        buildResponsePath (responsePath, realValueOf (cutoff), realValueOf (resonance), juce::roundToInt (realValueOf (model)));

    repaint();
}

juce::Point<float> FilterResponseStrip::cutoffHandlePosition() const
{
    if (cutoff == nullptr || plotArea.isEmpty())
        return {};

    const float normalisedResonance = resonance != nullptr ? resonance->getValue() : 0.0f;
    // X comes from the real cutoff on the log axis; y comes from the normalised resonance, so 0.5
    // puts the handle halfway up the plot.
    return { frequencyToX (realValueOf (cutoff)), (float) plotArea.getBottom() - (float) plotArea.getHeight() * normalisedResonance };
}

void FilterResponseStrip::mouseDown (const juce::MouseEvent& e)
{
    if (plotArea.isEmpty() || cutoff == nullptr)
        return;
    // Only a press within 8 px of the handle starts a drag.
    if (e.position.getDistanceFrom (cutoffHandlePosition()) > handleGrabDistance)
        return;

    dragging = true;
    cutoff->beginChangeGesture();
}

void FilterResponseStrip::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging || plotArea.isEmpty())
        return;

    if (cutoff != nullptr)
    {
        const auto& range = cutoff->getNormalisableRange();
        // The pointer's frequency can fall outside the parameter's range, so it is limited before
        // being normalised.
        const auto hz = juce::jlimit (range.start, range.end, (float) xToFrequency (e.position.x));
        cutoff->setValueNotifyingHost (range.convertTo0to1 (hz));
    }

    if (resonance != nullptr)
        resonance->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, 1.0f - (e.position.y - (float) plotArea.getY()) / (float) plotArea.getHeight()));
}

void FilterResponseStrip::mouseUp (const juce::MouseEvent&)
{
    if (dragging && cutoff != nullptr)
        cutoff->endChangeGesture();
    dragging = false;
}

void FilterResponseStrip::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (paletteColour (bgPanel));
    g.fillRoundedRectangle (bounds, cornerSize);
    // The half-pixel shift and 1-px shrink put the 1-px outline on pixel centres inside the
    // bounds.
    const auto outline = bounds.translated (0.5f, 0.5f).withSize (juce::jmax (0.0f, bounds.getWidth() - 1.0f),
                                                                  juce::jmax (0.0f, bounds.getHeight() - 1.0f));
    g.setColour (paletteColour (borderHair));
    g.drawRoundedRectangle (outline, cornerSize, 1.0f);

    if (plotArea.isEmpty())
        return;

    {
        juce::Graphics::ScopedSaveState clip (g);
        // Clipping keeps grid lines out of the margins and the label band.
        g.reduceClipRegion (plotArea);

        g.setColour (paletteColour (borderHair).withAlpha (levelLineAlpha));
        for (auto db : gridLevels)
            g.fillRect (juce::Rectangle<float> ((float) plotArea.getX(), levelToY (db), (float) plotArea.getWidth(), 1.0f));

        // d and i cover 10 Hz to 90 kHz; only the values from 20 Hz to 20 kHz are drawn.
        for (int d = 1; d <= 4; ++d)
            for (int i = 1; i <= 9; ++i)
            {
                const double f = i * std::pow (10.0, d);
                if (f < filterdisplay::lowestFrequency || f > filterdisplay::highestFrequency)
                    continue;

                // Decades and the two axis ends are strongest, 2x and 5x lines medium, the rest
                // faint.
                const bool edge = i == 1 || juce::approximatelyEqual (f, filterdisplay::lowestFrequency)
                                  || juce::approximatelyEqual (f, filterdisplay::highestFrequency);
                const float alpha = edge ? decadeLineAlpha : (i == 2 || i == 5) ? halfDecadeLineAlpha : otherLineAlpha;
                g.setColour (paletteColour (borderHair).withAlpha (alpha));
                // Rounding x to a whole pixel keeps each 1-px line sharp.
                g.fillRect (juce::Rectangle<float> ((float) juce::roundToInt (frequencyToX (f)), (float) plotArea.getY(), 1.0f,
                                                    (float) plotArea.getHeight()));
            }
    }

    g.setColour (paletteColour (textTertiary));
    const auto font = getFont (labelFontRole);
    g.setFont (font);
    const int labelTop = plotArea.getBottom();
    const int numLabels = (int) std::size (frequencyLabels);

    // Each label's box and the part of it its text covers; the first and last are always shown.
    struct Placed
    {
        juce::Rectangle<int> box;
        juce::Justification justification;
        juce::Rectangle<float> ink;
    };
    std::vector<Placed> placed;
    for (int i = 0; i < numLabels; ++i)
    {
        const int x = (int) frequencyToX (frequencyLabels[i].frequency);
        const float textWidth = font.getStringWidthFloat (frequencyLabels[i].text);
        Placed p { { x - labelWidth / 2, labelTop, labelWidth, labelHeight }, juce::Justification::centred,
                   { (float) x - textWidth / 2.0f, (float) labelTop, textWidth, (float) labelHeight } };

        // The first label starts at its tick and the last ends at its tick, so both stay inside
        // the strip; the middle ones are centred.
        if (i == 0)
            p = { { x, labelTop, labelWidth, labelHeight }, juce::Justification::centredLeft,
                  { (float) x, (float) labelTop, textWidth, (float) labelHeight } };
        else if (i == numLabels - 1)
            p = { { x - labelWidth, labelTop, labelWidth, labelHeight }, juce::Justification::centredRight,
                  { (float) x - textWidth, (float) labelTop, textWidth, (float) labelHeight } };

        placed.push_back (p);
    }

    // In a narrow strip a middle label that would run into a shown neighbour is left out.
    constexpr float labelSpacing = 2.0f;
    auto collides = [&] (const Placed& a, const Placed& b) { return a.ink.expanded (labelSpacing, 0.0f).intersects (b.ink); };
    const Placed* previous = nullptr;
    for (int i = 0; i < numLabels; ++i)
    {
        const auto& p = placed[(size_t) i];
        const bool middle = i > 0 && i < numLabels - 1;
        // A middle label is tested against the last label shown and against the final label, which
        // is always drawn, as is the first.
        if (middle && ((previous != nullptr && collides (p, *previous)) || collides (p, placed.back())))
            continue;

        g.drawText (frequencyLabels[i].text, p.box, p.justification, false);
        // Pointing into placed is stable because the vector no longer grows.
        previous = &p;
    }

    g.setColour (paletteColour (accentPrimary));
    g.strokePath (responsePath, juce::PathStrokeType (curveThickness));

    const auto handle = juce::Rectangle<float> (handleDiameter, handleDiameter).withCentre (cutoffHandlePosition());
    g.fillEllipse (handle);
    g.setColour (paletteColour (bgSurface));
    g.drawEllipse (handle, handleRingThickness);
}
} // namespace orvanth::ui::widgets
