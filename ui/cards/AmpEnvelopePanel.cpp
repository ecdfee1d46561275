/*
 * Builds the "AMP ENV" card: a section title and an envelope editor bound to the amplitude
 * envelope's parameters. The editor's graph may take 44 to 158 px. Both children are placed at
 * fixed rectangles.
 */
#include "ui/cards/AmpEnvelopePanel.h"

#include "core/parameters/ParameterFacts.h"

namespace orvanth::ui::widgets
{
namespace
{
const juce::Rectangle<int> titleBounds { 20, 8, 272, 22 };
// At 234 px tall, the editor's knob strip takes 96 px and its graph 138 px.
const juce::Rectangle<int> envelopeBounds { 16, 62, 280, 234 };
constexpr int graphMinHeight = 44;
constexpr int graphMaxHeight = 158;
} // namespace

AmpEnvelopePanel::AmpEnvelopePanel (juce::AudioProcessorValueTreeState& tree)
{
    title = std::make_unique<kivrel::widgets::SectionTitle> ("AMP ENV");
    addAndMakeVisible (*title);

    envelopeEditor = std::make_unique<AdsrEnvelopeEditor> (tree, ParameterFacts::ampEnvelope);
    envelopeEditor->setLabels ("A", "D", "S", "R");
    envelopeEditor->setGraphHeightRange (graphMinHeight, graphMaxHeight);
    addAndMakeVisible (*envelopeEditor);
}

AmpEnvelopePanel::~AmpEnvelopePanel()
{
    // The children are released before the SectionFrame base is destroyed, the editor first.
    envelopeEditor.reset();
    title.reset();
}

void AmpEnvelopePanel::resized()
{
    // Fixed positions whatever the card's size: a smaller card clips its children.
    title->setBounds (titleBounds);
    envelopeEditor->setBounds (envelopeBounds);
}
} // namespace orvanth::ui::widgets
