/*
 * Builds the LFO card: title, source chip, preview strip, shape selector, mode selector, and a row
 * of rate and depth knobs, all placed at fixed positions in resized. Slider attachments bind the
 * knobs to their parameters, and the modulation context registers both. The rate knob's text comes
 * from rateText and depends on the sync parameter, so the card listens to sync and repaints that
 * knob when it changes. The destructor ends drags, removes the listener, then resets attachments
 * before the widgets they bind.
 */
#include "ui/cards/LfoCard.h"

#include "core/parameters/ParameterFacts.h"
#include "ui/modulation/ModulationContext.h"
#include "ui/cards/CardValues.h"
#include "ui/cards/LfoIcons.h"
#include "ui/cards/LfoRate.h"
#include "widgets/SliderDrag.h"

#include <cmath>

namespace orvanth::ui::widgets
{
namespace
{
constexpr int shapeGap = 4;
constexpr int knobGap = 8;
// The header's right edge: the mode selector is right-aligned to it and the title fills the space
// to its left.
constexpr int headerRight = 184;
constexpr int modeMaxWidth = 54;
// The shape cells are only 21 px wide: their icons run across the cell, 3 px in from its sides.
constexpr float shapeIconInset = 3.0f;

const juce::Rectangle<float> iconBox { 0.0f, 0.0f, 28.0f, 9.0f };
const juce::Rectangle<int> previewBounds { 16, 62, 172, 126 };
const juce::Rectangle<int> knobRowBounds { 0, 216, 96, 96 };
const juce::Rectangle<int> shapeBounds { 108, 216, 96, 44 };
const juce::Rectangle<int> chipBounds { 124, 268, 64, 36 };
} // namespace

LfoCard::LfoCard (juce::AudioProcessorValueTreeState& t, ModulationContext& modulation) : tree (t)
{
    title = std::make_unique<kivrel::widgets::SectionTitle> ("LFO");
    addAndMakeVisible (*title);

    sourceChip = std::make_unique<SourceChip> ("lfo1", "LFO");
    sourceChip->setValueTreeState (&tree);
    addAndMakeVisible (*sourceChip);

    preview = std::make_unique<LfoPreviewStrip> (tree);
    addAndMakeVisible (*preview);

    // The selector exists only when the shape parameter is a choice; resized checks for null.
    if (auto* shapeChoice = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (ParameterFacts::lfo1Shape.id)))
    {
        shapeSelector = std::make_unique<kivrel::widgets::SegmentedControl> (
            *shapeChoice, juce::StringArray { "SINE", "TRI", "SQR", "S&H" });
        shapeSelector->setGap (shapeGap);
        const juce::Path icons[] { makeSineIcon(), makeTriangleIcon(), makeSquareIcon(), makeSampleHoldIcon() };
        const char* tips[] { "Sine LFO.", "Triangle LFO.", "Square LFO.", "Sample-and-hold LFO." };
        // jmin stops the loop at the four icons and tips even if the choice has more cells.
        for (int i = 0; i < juce::jmin (4, shapeSelector->getNumCells()); ++i)
        {
            // The cell draws an icon only inside a view box: the icons' own 28 x 9 box.
            shapeSelector->getCell (i).setIcon (icons[i], iconBox);
            shapeSelector->getCell (i).setIconInset (shapeIconInset);
            shapeSelector->getCell (i).setTooltip (tips[i]);
        }
        addAndMakeVisible (*shapeSelector);
    }

    modeSelector = std::make_unique<kivrel::widgets::HeaderChoice> (tree, ParameterFacts::lfo1Sync.id, "LFO mode");
    addAndMakeVisible (*modeSelector);

    rateKnob = std::make_unique<kivrel::widgets::Knob> (0, false, false);
    rateKnob->setLabel ("RATE");
    // The lambda captures this; the knob is owned by the card and reset in its destructor.
    rateKnob->setValueToText ([this] (double value) { return rateText (value); });
    rateAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (tree, ParameterFacts::lfo1Rate.id, *rateKnob);
    modulation.wireKnob (*rateKnob, ParameterFacts::lfo1Rate.id, destLfo1Rate);

    depthKnob = std::make_unique<kivrel::widgets::Knob> (0, false, false);
    depthKnob->setLabel ("DEPTH");
    depthKnob->setValueToText ([] (double value) { return formatPercent (value, true); });
    depthAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (tree, ParameterFacts::lfo1Depth.id, *depthKnob);
    modulation.wireKnob (*depthKnob, ParameterFacts::lfo1Depth.id, destLfo1Depth);

    knobRow = std::make_unique<kivrel::widgets::KnobRow> (0);
    knobRow->setGap (knobGap);
    knobRow->setKnobs ({ rateKnob.get(), depthKnob.get() });
    addAndMakeVisible (*knobRow);

    // The rate's text names a division in sync mode: it changes with the mode.
    tree.addParameterListener (ParameterFacts::lfo1Sync.id, this);
}

LfoCard::~LfoCard()
{
    // A drag under way ends while its attachment still listens, so that its gesture closes.
    kivrel::widgets::finishSliderDragsWithin (*this);
    tree.removeParameterListener (ParameterFacts::lfo1Sync.id, this);
    // Attachments are reset before the knobs they are attached to.
    depthAttachment.reset();
    rateAttachment.reset();
    knobRow.reset();
    depthKnob.reset();
    rateKnob.reset();
    modeSelector.reset();
    shapeSelector.reset();
    preview.reset();
    sourceChip.reset();
    title.reset();
}

juce::String LfoCard::rateText (double value) const
{
    auto* rate = tree.getParameter (ParameterFacts::lfo1Rate.id);
    auto* sync = tree.getParameter (ParameterFacts::lfo1Sync.id);
    // A sync value that rounds to 1 counts as synced; a missing sync parameter counts as free.
    const bool synced = sync != nullptr && juce::roundToInt (sync->convertFrom0to1 (sync->getValue())) == 1;
    if (rate == nullptr)
        return formatLfoRate ((float) value, false, {});

    // Synced, the division comes from the value the engine reads, so that a rate on a
    // division boundary names the division that plays.
    const auto* raw = tree.getRawParameterValue (ParameterFacts::lfo1Rate.id);
    const auto range = rate->getNormalisableRange();
    // The parameter's raw value is used only when the formatted value matches it within 1e-5 on
    // the normalised scale; any other value is formatted as given.
    const bool showsParameter = raw != nullptr && std::abs (range.convertTo0to1 (raw->load()) - range.convertTo0to1 ((float) value)) < 1.0e-5f;
    return formatLfoRate (synced && showsParameter ? raw->load() : (float) value, synced, range);
}

void LfoCard::parameterChanged (const juce::String&, float)
{
    // The listener can be called off the message thread, so the repaint is posted; the SafePointer
    // makes it do nothing once the knob is gone.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<kivrel::widgets::Knob> (rateKnob.get())]
                                     {
                                         if (auto* knob = safe.getComponent())
                                             knob->repaint();
                                     });
}

void LfoCard::resized()
{
    // An ideal width of 70 is capped to 54, placing the selector at x 130 and leaving the title
    // 184 - 20 - 54 - 8 = 102 px.
    const int modeWidth = juce::jmin (modeSelector->getIdealWidth(), modeMaxWidth);
    modeSelector->setBounds (headerRight - modeWidth, 12, modeWidth, 22);
    title->setBounds (20, 8, headerRight - 20 - modeWidth - 8, 22);
    preview->setBounds (previewBounds);
    knobRow->setBounds (knobRowBounds);
    if (shapeSelector != nullptr)
        shapeSelector->setBounds (shapeBounds);
    sourceChip->setBounds (chipBounds);
}
} // namespace orvanth::ui::widgets
