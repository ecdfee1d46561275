/*
 * Shows four envelope parameters two ways: as a curve with draggable handles, and as a row of
 * knobs bound through slider attachments. A 20 Hz timer polls the parameters into shownValues and
 * repaints only the graph when one moves. handlePoints turns those values into positions inside
 * envelopeArea, which both paint and mouseDown use. mouseDown records the press point and starting
 * values, and mouseDrag writes each start value plus the total movement. graphOnly, showGraph and
 * the row's height choose the layout: graph only, knobs only, or a graph band above the knobs.
 */
#include "ui/cards/AdsrRow.h"

#include "ui/style/Palette.h"
#include "ui/style/PanelBox.h"
#include "widgets/SliderDrag.h"

#include <cmath>

namespace orvanth::ui::widgets
{
namespace
{
constexpr int rowWidth = 280;
constexpr int rowHeight = 141;
constexpr int knobGapInRow = 4;
constexpr int knobGapUnderGraph = 8;
constexpr int smallestGraphBand = 16;
constexpr int inset = 8;
/** Below this height a row shows no knobs (and a thin graph). */
constexpr int knobRowMinimumHeight = 44;
constexpr int knobRowMaximumHeight = 96;
/** A graph band needs this much room below it for the knobs. */
constexpr int roomForKnobs = 120;
/** Of the inner height, the knobs keep at least this much under a graph band. */
constexpr int knobsUnderBand = 104;
constexpr float changeThreshold = 0.00001f;
/** Stage values drawn before the first poll. */
constexpr std::array<float, AdsrRow::numStages> unreadValues { 0.1f, 0.1f, 0.7f, 0.2f };
} // namespace

AdsrRow::AdsrRow (juce::AudioProcessorValueTreeState& tree, const EnvelopeFacts& envelope)
{
    const std::array<juce::String, numStages> ids { envelope.attack.id, envelope.decay.id, envelope.sustain.id,
                                                    envelope.release.id };

    for (size_t i = 0; i < (size_t) numStages; ++i)
    {
        // A parameter not found leaves params null and its knob unattached. The poll then reads
        // that stage as 0, and drags on it write nothing.
        params[i] = tree.getParameter (ids[i]);
        knobs[i] = std::make_unique<kivrel::widgets::Knob> (0, false, false);
        knobs[i]->setLabel (labels[i]);
        if (params[i] != nullptr)
            attachments[i] = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (tree, ids[i], *knobs[i]);
    }

    knobRow = std::make_unique<kivrel::widgets::KnobRow> (0);
    knobRow->setGap (knobGapInRow);
    // The KnobRow receives plain pointers; the knobs themselves stay owned by this row.
    knobRow->setKnobs ({ knobs[0].get(), knobs[1].get(), knobs[2].get(), knobs[3].get() });
    addAndMakeVisible (*knobRow);

    setSize (rowWidth, rowHeight);
    startTimerHz (pollHz);
}

AdsrRow::~AdsrRow()
{
    // A drag under way ends while its attachment still listens, so that its gesture closes.
    kivrel::widgets::finishSliderDragsWithin (*this);
    stopTimer();
}

void AdsrRow::setLabels (const juce::String& attack, const juce::String& decay, const juce::String& sustain,
                         const juce::String& release)
{
    labels = { attack, decay, sustain, release };
    for (size_t i = 0; i < (size_t) numStages; ++i)
        knobs[i]->setLabel (labels[i]);
    repaint();
}

void AdsrRow::setGraphHeightRange (int minHeight, int maxHeight)
{
    // The smaller bound wins and is floored at 16. For example, (44, 204) stays as given, while
    // (30, 10) becomes 16 and 16.
    graphMinHeight = juce::jmax (smallestGraphBand, juce::jmin (minHeight, maxHeight));
    graphMaxHeight = juce::jmax (graphMinHeight, maxHeight);
    resized();
    repaint();
}

void AdsrRow::setGraphOnly (bool on)
{
    if (on == graphOnly)
        return;
    graphOnly = on;
    // graphOnly implies showGraph; this setter and setShowGraph keep the pair consistent.
    if (on)
        showGraph = true;
    resized();
    repaint();
}

void AdsrRow::setShowGraph (bool on)
{
    if (on == showGraph)
        return;
    showGraph = on;
    if (! on)
        graphOnly = false;
    resized();
    repaint();
}

bool AdsrRow::hasGraphBand() const noexcept
{
    // A band needs its minimum height plus 120 px for the knobs, e.g. 168 px with the default
    // minimum of 48.
    return showGraph && getHeight() >= graphMinHeight + roomForKnobs;
}

juce::Rectangle<float> AdsrRow::envelopeArea() const
{
    const auto b = getLocalBounds().toFloat();
    const float x = b.getX() + (float) inset;
    const float width = juce::jmax (b.getWidth() - 2.0f * inset, 0.0f);

    if (graphOnly)
        return { x, b.getY() + (float) inset, width, juce::jmax (b.getHeight() - 2.0f * inset, 0.0f) };

    // Rows too short for knobs draw a thin graph with 4 px margins.
    if (getHeight() < knobRowMinimumHeight)
        return { x, b.getY() + 4.0f, width, juce::jmax (b.getHeight() - 8.0f, 0.0f) };

    if (hasGraphBand())
        return { x, b.getY() + (float) inset, width,
                 juce::jmin (b.getHeight() - (float) roomForKnobs, (float) graphMaxHeight) };

    return {};
}

std::array<juce::Point<float>, AdsrRow::numStages> AdsrRow::handlePoints() const
{
    const auto area = envelopeArea();
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return {};

    std::array<float, numStages> v {};
    for (size_t i = 0; i < (size_t) numStages; ++i)
        v[i] = (shownValues[i] < 0.0f || std::isnan (shownValues[i])) ? unreadValues[i] : shownValues[i];

    const float a = v[0], d = v[1], s = v[2], r = v[3];
    // Each stage's width is its share of the total. With 0.1, 0.1, 0.7 and 0.2 the total is 1.4,
    // so attack and decay take about 7% of the width each, sustain 71% and release 14%. The decay
    // end sits 30% down from the top.
    const float total = a + d + 1.0f + r;   // the sustain segment always weighs 1

    const juce::Point<float> peak { area.getX() + a / total * area.getWidth(), area.getY() };
    const juce::Point<float> decayEnd { peak.x + d / total * area.getWidth(), area.getY() + (1.0f - s) * area.getHeight() };
    const juce::Point<float> sustainEnd { decayEnd.x + area.getWidth() / total, decayEnd.y };
    const juce::Point<float> releaseEnd { sustainEnd.x + r / total * area.getWidth(), area.getBottom() };
    return { peak, decayEnd, sustainEnd, releaseEnd };
}

juce::Rectangle<int> AdsrRow::graphRepaintArea() const
{
    const auto area = envelopeArea();
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return {};
    // Handles and the stroke reach a little past the area's edges.
    return area.expanded (handleDiameter * 0.5f + 1.0f).getSmallestIntegerContainer().getIntersection (getLocalBounds());
}

void AdsrRow::resized()
{
    const auto b = getLocalBounds();

    // A graph-only row, or one under 44 px, shows no knobs at all.
    if (graphOnly || b.getHeight() < knobRowMinimumHeight)
    {
        knobRow->setVisible (false);
        knobRow->setBounds ({});
        return;
    }

    knobRow->setVisible (true);
    int knobsTop = b.getY();
    int knobsHeight = b.getHeight();

    if (hasGraphBand())
    {
        const int inner = juce::jmax (b.getHeight() - 2 * inset, 0);
        // For example, a 200 px row has an inner height of 184 and a band of min(80, 72) = 72,
        // plus 8 px of spacing. The knobs then start at 88 and get 104 px, capped at 96.
        const int band = juce::jmin (inner - knobsUnderBand, graphMaxHeight);
        const int space = juce::jmin (inner - band, inset);
        knobsTop = b.getY() + inset + band + space;
        knobsHeight = inner - band - space;
        knobRow->setGap (knobGapUnderGraph);
    }
    else
    {
        knobRow->setGap (knobGapInRow);
    }

    knobRow->setBounds (b.getX() + inset, knobsTop, juce::jmax (b.getWidth() - 2 * inset, 0),
                        juce::jmin (knobsHeight, knobRowMaximumHeight));
}

bool AdsrRow::drawsEnvelope() const noexcept
{
    // Under 52 px this check passes and envelopeArea alone decides; below 44 px it gives a thin
    // graph.
    if (getHeight() < smallRowHeight)
        return true;
    return showGraph && (graphOnly || getHeight() >= graphMinHeight + roomForKnobs);
}

void AdsrRow::paint (juce::Graphics& g)
{
    if (graphOnly || showGraph)
        drawPanelBox (g, getLocalBounds());

    // A row without room for its graph draws no envelope at all, rather than four
    // handles piled up in its corner.
    const auto area = envelopeArea();
    if (! drawsEnvelope() || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    const auto points = handlePoints();
    juce::Path curve;
    // The curve starts at the area's bottom-left and ends at the release handle on the bottom
    // edge.
    curve.startNewSubPath (area.getBottomLeft());
    for (const auto& p : points)
        curve.lineTo (p);

    g.setColour (Palette[accentPrimary]);
    g.strokePath (curve, juce::PathStrokeType (curveThickness));

    g.setColour (Palette[accentModRing]);
    for (const auto& p : points)
        g.fillEllipse (juce::Rectangle<float> (handleDiameter, handleDiameter).withCentre (p));
}

float AdsrRow::startValue (int stage) const
{
    const float shown = shownValues[(size_t) stage];
    // Uses the last polled value if there is one, else the parameter's current value, so a drag
    // before the first poll still starts from the right place.
    if (shown >= 0.0f)
        return shown;
    if (auto* parameter = params[(size_t) stage])
        return parameter->getValue();
    return 0.0f;
}

void AdsrRow::writeStage (int stage, float normalised)
{
    // Envelope drags write without change gestures.
    if (auto* parameter = params[(size_t) stage])
        parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));
}

void AdsrRow::mouseDown (const juce::MouseEvent& e)
{
    const auto points = handlePoints();
    float best = grabDistance;
    dragMode = noDrag;

    // The nearest handle within reach wins; a tie goes to the later handle.
    for (int i = 0; i < numStages; ++i)
    {
        const float distance = e.position.getDistanceFrom (points[(size_t) i]);
        if (distance <= best)
        {
            best = distance;
            // Stages 0 to 3 map to attackDrag through releaseDrag.
            dragMode = i + 1;
        }
    }

    if (dragMode == noDrag)
        return;

    dragStart = e.position;
    // All four start values are recorded at the press, so every drag event is computed from the
    // press point alone and earlier moves do not add up.
    for (int i = 0; i < numStages; ++i)
        dragStartValues[(size_t) i] = startValue (i);
}

void AdsrRow::mouseDrag (const juce::MouseEvent& e)
{
    const auto area = envelopeArea();
    if (dragMode == noDrag || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    // Movement is taken as a fraction of the area. For example, 28 px to the right in a 280 px
    // area gives dx = 0.1 and moves attack from 0.1 to 0.2. dy is flipped because screen y grows
    // downward, so dragging up raises sustain.
    const float dx = (e.position.x - dragStart.x) / juce::jmax (area.getWidth(), 1.0f);
    const float dy = (dragStart.y - e.position.y) / juce::jmax (area.getHeight(), 1.0f);

    switch (dragMode)
    {
        case attackDrag:
            writeStage (0, dragStartValues[0] + dx);
            break;
        case decayDrag:
            // The decay handle sits on the sustain level.
            writeStage (1, dragStartValues[1] + dx);
            writeStage (2, dragStartValues[2] + dy);
            break;
        case sustainDrag:
            writeStage (2, dragStartValues[2] + dy);
            break;
        case releaseDrag:
            writeStage (3, dragStartValues[3] + dx);
            break;
        default:
            break;
    }
}

void AdsrRow::mouseUp (const juce::MouseEvent&)
{
    dragMode = noDrag;
}

void AdsrRow::timerCallback()
{
    bool changed = false;
    for (size_t i = 0; i < (size_t) numStages; ++i)
    {
        // A parameter not found polls as 0. The first poll always replaces the -1 starting values,
        // since they differ from any value in 0 to 1 by more than the threshold.
        const float v = params[i] != nullptr ? params[i]->getValue() : 0.0f;
        if (std::abs (v - shownValues[i]) > changeThreshold)
        {
            shownValues[i] = v;
            changed = true;
        }
    }

    if (changed)
    {
        // Only the graph and its handles are repainted, and nothing at all when the row has no
        // graph.
        if (const auto area = graphRepaintArea(); ! area.isEmpty())
            repaint (area);
    }
}
} // namespace orvanth::ui::widgets
