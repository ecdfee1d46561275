/*
 * Draws two cycles of the LFO's shape in a strip, animated by a 30 Hz timer that advances a phase
 * each frame by the rate read from the tree. paint reads shape and depth from the parameters at
 * draw time and plots numPoints samples from shapeValue. The drag handlers turn sideways motion
 * into rate and vertical motion into depth: mouseDown opens a change gesture on each parameter,
 * and endDrag closes them on release, on a new press or on destruction. The parameter pointers are
 * looked up once in the constructor and may be null; every use then falls back to a default.
 */
#include "ui/cards/LfoPreviewStrip.h"

#include "core/parameters/ParameterFacts.h"
#include "ui/modulation/ModulationSourceNames.h"
#include "ui/style/Palette.h"
#include "ui/cards/LfoRate.h"

#include <cmath>

namespace orvanth::ui::widgets
{
namespace
{
constexpr int stripWidth = 280;
constexpr int stripHeight = 96;
constexpr float corner = 4.0f;
constexpr float plotInset = 8.0f;
constexpr float amplitudeOfHeight = 0.4f;
constexpr float centreLineAlpha = 0.18f;
constexpr float faintAlpha = 0.34f;
constexpr float cyclesShown = 2.0f;

/** A parameter's value in its own range. */
float realValue (const juce::RangedAudioParameter* parameter, float fallback)
{
    // getValue is normalised 0..1, so it is converted back into the parameter's own range; the
    // fallback stands in when the parameter is absent.
    return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : fallback;
}

/** The value the engine reads for a parameter (the tree's raw value), for the division. */
float rawValue (juce::AudioProcessorValueTreeState& tree, const char* id, float fallback)
{
    // getRawParameterValue gives null for an unknown id, hence the fallback.
    auto* raw = tree.getRawParameterValue (id);
    return raw != nullptr ? raw->load() : fallback;
}

juce::NormalisableRange<float> rangeOf (const juce::RangedAudioParameter* parameter)
{
    // Without the rate parameter a 0.05..20 range is used, so the synced division lookup still has
    // a range to map against.
    return parameter != nullptr ? parameter->getNormalisableRange() : juce::NormalisableRange<float> { 0.05f, 20.0f };
}
} // namespace

LfoPreviewStrip::LfoPreviewStrip (juce::AudioProcessorValueTreeState& t) : tree (t)
{
    rate = tree.getParameter (ParameterFacts::lfo1Rate.id);
    depth = tree.getParameter (ParameterFacts::lfo1Depth.id);
    shape = tree.getParameter (ParameterFacts::lfo1Shape.id);
    sync = tree.getParameter (ParameterFacts::lfo1Sync.id);
    bpm = tree.getParameter (ParameterFacts::lfoSyncBpm.id);

    setSize (stripWidth, stripHeight);
    // The timer runs from construction; the destructor stops it before closing any drag.
    startTimerHz (frameHz);
}

LfoPreviewStrip::~LfoPreviewStrip()
{
    stopTimer();
    // A drag cut short by closing the window still closes its gestures.
    endDrag();
}

std::uint32_t LfoPreviewStrip::sampleHoldHash (std::uint32_t k) noexcept
{
    // Mixes the cycle number's bits with alternating xor-shifts and multiplications so
    // neighbouring cycles get unrelated levels; the same input always gives the same output.
    k ^= k >> 16;
    k *= 0x7FEB352Du;
    k ^= k >> 15;
    k *= 0x846CA68Bu;
    k ^= k >> 16;
    return k;
}

float LfoPreviewStrip::shapeValue (int shapeIndex, double t) noexcept
{
    switch (shapeIndex)
    {
        case 1:
        {
            // f is the position in the cycle, in [0, 1); |f - 0.5| * 4 - 1 gives 1 at f = 0, 0 at
            // f = 0.25, -1 at f = 0.5 and climbs back to 1.
            const double f = t - std::floor (t);
            return (float) (std::abs (f - 0.5) * 4.0 - 1.0);
        }
        case 2:
            // Plus one over the first half of each cycle, minus one over the second.
            return t - std::floor (t) < 0.5 ? 1.0f : -1.0f;
        case 3:
        {
            // One level per whole cycle: floor goes through int64 and is then cut to 32 bits, so
            // negative cycle numbers wrap rather than misbehave.
            const auto h = sampleHoldHash ((std::uint32_t) (std::int64_t) std::floor (t));
            // The low 16 bits, 0..65535, divided by 32767.5 give 0..2; minus one gives -1..1 (0
            // maps to -1, 65535 to 1).
            return (float) ((double) (h & 0xFFFFu) / 32767.5 - 1.0);
        }
        default:
            // Covers shape 0 and any index outside 1..3.
            return (float) std::sin (juce::MathConstants<double>::twoPi * t);
    }
}

float LfoPreviewStrip::advancePhase (float current, float cyclesPerSecondNow) noexcept
{
    // One frame's step: at 2 cycles per second and 30 frames per second the phase gains 1/15
    // cycle.
    float next = current + cyclesPerSecondNow / (float) frameHz;
    // An infinite or NaN rate resets the phase instead of poisoning it.
    if (! std::isfinite (next))
        return 0.0f;
    // The phase stays in [0, 16): 16 itself wraps to 0.
    next = std::fmod (next, phaseSpan);
    // fmod keeps the sign of its first argument, so a negative step is shifted up into range.
    if (next < 0.0f)
        next += phaseSpan;
    // Adding 16 to a tiny negative value can round to exactly 16.0f, which this maps back to 0.
    return next >= phaseSpan ? 0.0f : next;
}

float LfoPreviewStrip::cyclesPerSecond() const
{
    // The tempo is the sync tempo parameter alone, never the host's.
    const float rateHz = rawValue (tree, ParameterFacts::lfo1Rate.id, 1.0f);
    // The sync value rounds to 0 or 1; anything from 0.5 up counts as synced.
    const bool synced = juce::roundToInt (realValue (sync, 0.0f)) == 1;
    // The rate is the tree's raw value, as the engine reads it; the tempo falls back to 120
    // without its parameter.
    return lfoCyclesPerSecond (rateHz, synced, realValue (bpm, 120.0f), rangeOf (rate));
}

void LfoPreviewStrip::timerCallback()
{
    phase = advancePhase (phase, cyclesPerSecond());
    repaint();
}

void LfoPreviewStrip::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    g.setColour (Palette[bgPanel]);
    g.fillRoundedRectangle (b, corner);
    g.setColour (Palette[borderHair]);
    // Inset by half a pixel so the 1-pixel border falls inside the bounds; jmax keeps sizes from
    // going negative on a tiny strip.
    g.drawRoundedRectangle (b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax (0.0f, b.getWidth() - 1.0f),
                            juce::jmax (0.0f, b.getHeight() - 1.0f), corner, 1.0f);

    const float x0 = b.getX() + plotInset, y0 = b.getY() + plotInset;
    const float pw = juce::jmax (0.0f, b.getWidth() - 2.0f * plotInset);
    const float ph = juce::jmax (0.0f, b.getHeight() - 2.0f * plotInset);
    // A strip no wider than twice the inset gets only its background and border.
    if (pw <= 0.0f)
        return;

    // The rounding mode defaults to nearest-even, so 2.5 gives 2, not 3.
    const int shapeIndex = (int) std::nearbyint (realValue (shape, 0.0f));   // halves to even
    // Depth is taken normalised, 0..1, as the scale of the drawn curve.
    const float depthValue = depth != nullptr ? depth->getValue() : 0.0f;
    const float mid = y0 + ph / 2.0f;

    g.setColour (Palette[borderHair].withAlpha (centreLineAlpha));
    g.drawLine (x0, mid, x0 + pw, mid, 1.0f);

    // Below faintDepth the curve is drawn at the fixed faintDrawnDepth in a dim colour, so the
    // shape stays readable even at zero depth.
    const bool faint = depthValue < faintDepth;
    // At full depth the peaks reach 0.4 of the plot height from the centre line, staying inside
    // the plot.
    const float amplitude = amplitudeOfHeight * ph;
    const float drawnDepth = faint ? faintDrawnDepth : depthValue;

    juce::Path curve;
    for (int i = 0; i < numPoints; ++i)
    {
        // The samples span phase to phase + 2 cycles; with 256 points each step is 2/255 of a
        // cycle.
        const double t = (double) phase + cyclesShown * (double) i / (double) (numPoints - 1);
        const juce::Point<float> p { x0 + pw * (float) i / (float) (numPoints - 1),
                                     mid - drawnDepth * shapeValue (shapeIndex, t) * amplitude };
        if (i == 0)
            curve.startNewSubPath (p);
        else
            curve.lineTo (p);
    }

    g.setColour (faint ? Palette[textSecondary].withAlpha (faintAlpha) : sourceColour ("lfo1"));
    g.strokePath (curve, juce::PathStrokeType (faint ? 1.0f : 1.5f, juce::PathStrokeType::mitered,
                                               juce::PathStrokeType::butt));
}

void LfoPreviewStrip::mouseDown (const juce::MouseEvent& e)
{
    endDrag();   // a press that never saw its release closes its gestures first
    dragging = true;
    dragStart = e.getPosition();
    // Start values are normalised; the drag offsets are added to them.
    startRate = rate != nullptr ? rate->getValue() : 0.0f;
    startDepth = depth != nullptr ? depth->getValue() : 0.0f;
    if (rate != nullptr)
        rate->beginChangeGesture();
    if (depth != nullptr)
        depth->beginChangeGesture();
}

void LfoPreviewStrip::mouseDrag (const juce::MouseEvent& e)
{
    // Drag events without a recorded press are ignored.
    if (! dragging)
        return;

    const auto position = e.getPosition();
    if (rate != nullptr)
        rate->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, startRate + (float) (position.x - dragStart.x) / pixelsForFullRate));
    if (depth != nullptr)
        depth->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, startDepth + (float) (dragStart.y - position.y) / pixelsForFullDepth));
}

void LfoPreviewStrip::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}

void LfoPreviewStrip::endDrag()
{
    if (! dragging)
        return;
    // Cleared first, so a second call returns early and each begun gesture ends once.
    dragging = false;
    if (rate != nullptr)
        rate->endChangeGesture();
    if (depth != nullptr)
        depth->endChangeGesture();
}
} // namespace orvanth::ui::widgets
