/*
 * Stacks two AdsrRows over the same envelope parameters. One shows only the draggable graph, the
 * other only the knobs, so each can be sized on its own. resized gives the knobs a fixed 96 px
 * strip at the bottom and the graph all the height above it. An optional component owned by the
 * caller can sit left of the knobs.
 */
#include "ui/cards/AdsrEnvelopeEditor.h"

#include "ui/style/StyleKit.h"

namespace orvanth::ui::widgets
{
namespace
{
constexpr int graphRowMinHeight = 44;
constexpr int graphRowMaxHeight = 204;
constexpr int timeDecimals = 1;
} // namespace

AdsrEnvelopeEditor::AdsrEnvelopeEditor (juce::AudioProcessorValueTreeState& tree, const EnvelopeFacts& envelope)
{
    graphRow = std::make_unique<AdsrRow> (tree, envelope);
    graphRow->setGraphOnly (true);
    graphRow->setGraphHeightRange (graphRowMinHeight, graphRowMaxHeight);
    addAndMakeVisible (*graphRow);

    knobRow = std::make_unique<AdsrRow> (tree, envelope);
    knobRow->setShowGraph (false);
    knobRow->setLabels ("A", "D", "S", "R");
    addAndMakeVisible (*knobRow);

    // Times show with one decimal through formatTime. Sustain, a level from 0 to 1, shows as a
    // whole percent, e.g. 0.7 gives "70 %".
    auto timeText = [] (double seconds) { return formatTime (seconds, timeDecimals, false); };
    knobRow->getKnob (0).setValueToText (timeText);
    knobRow->getKnob (1).setValueToText (timeText);
    knobRow->getKnob (2).setValueToText ([] (double level) { return juce::String (juce::roundToInt (level * 100.0)) + " %"; });
    knobRow->getKnob (3).setValueToText (timeText);
}

AdsrEnvelopeEditor::~AdsrEnvelopeEditor()
{
    // The side component belongs to the caller, so it is only detached here, not deleted.
    if (auto* side = sideComponent.getComponent())
        removeChildComponent (side);
    knobRow.reset();
    graphRow.reset();
}

void AdsrEnvelopeEditor::setGap (int newGap)
{
    gap = newGap < 1 ? 0 : newGap;
    resized();
}

void AdsrEnvelopeEditor::setLabels (const juce::String& attack, const juce::String& decay, const juce::String& sustain,
                                    const juce::String& release)
{
    knobRow->setLabels (attack, decay, sustain, release);
}

void AdsrEnvelopeEditor::setSideComponent (juce::Component* component)
{
    if (component == sideComponent.getComponent())
        return;

    if (auto* previous = sideComponent.getComponent())
        removeChildComponent (previous);

    sideComponent = component;
    if (component != nullptr)
        addAndMakeVisible (component);
    resized();
}

void AdsrEnvelopeEditor::setGraphHeightRange (int minHeight, int maxHeight)
{
    graphRow->setGraphHeightRange (minHeight, maxHeight);
}

void AdsrEnvelopeEditor::resized()
{
    const int x = 0, y = 0, w = getWidth(), h = getHeight();
    if (w <= 0 || h <= 0)
        return;

    // For example, a 234 px editor gets a 138 px graph and a 96 px rest. The rest loses 8 px of
    // spacing, leaving 88 px for the knobs. At 96 px or less there is no graph and the knobs take
    // everything.
    const int graphHeight = h >= knobRowHeight + 1 ? h - knobRowHeight : 0;
    graphRow->setBounds (x, y, w, graphHeight);

    auto rest = juce::Rectangle<int> (x, y + graphHeight, w, h - graphHeight);
    if (graphHeight > 0 && ! rest.isEmpty())
        rest.removeFromTop (juce::jmin (graphKnobSpace, rest.getHeight()));

    if (auto* side = sideComponent.getComponent())
    {
        const int sw = juce::jmin (w, sideWidth);
        const int sh = juce::jmin (rest.getHeight(), sideMaxHeight);
        side->setBounds (x, rest.getY() + (rest.getHeight() - sh) / 2, sw, sh);
        // The gap is capped by the width the side component leaves, so the knob row's width never
        // goes negative.
        const int g = juce::jmin (gap, w - sw);
        knobRow->setBounds (x + sw + g, rest.getY(), w - sw - g, rest.getHeight());
    }
    else
    {
        knobRow->setBounds (rest);
    }
}
} // namespace orvanth::ui::widgets
