/*
 * Builds and lays out the filter card: a response strip, an envelope editor that also hosts the
 * ENV knob, a model choice in the header row, an enable dot and a row of knobs. Each knob is bound
 * to its parameter by a slider attachment and wired into the modulation context. A timer polls the
 * model and enable parameters through refreshFromParameters. That poll shows PHASE and NOTCH only
 * for the phase model, re-runs resized when this changes, and dims the card through setActive when
 * the filter is off.
 */
#include "ui/cards/VoiceFilterPanel.h"

#include "core/dsp/FilterUnit.h"
#include "core/parameters/ParameterFacts.h"
#include "ui/cards/AdsrEnvelopeEditor.h"
#include "ui/cards/CardValues.h"
#include "ui/modulation/ModulationContext.h"
#include "ui/style/StyleKit.h"
#include "widgets/SliderDrag.h"

namespace orvanth::ui::widgets
{
namespace
{
// Height limits for the envelope editor's graph, and the gap between the editor's own knobs and
// the ENV knob it hosts.
constexpr int envelopeGraphMin = 44;
constexpr int envelopeGraphMax = 96;
constexpr int envelopeSideGap = 8;

constexpr int dotTop = 8;
constexpr int dotRightMargin = 20;
constexpr int dotWidth = 28;
constexpr int dotHeight = 22;

// Header row: the title starts 20 px in, 40 px of side margins in all, 48 px kept free for the
// dot, and the model choice sits 4 px lower than the title with 8 px between them.
constexpr int headerTop = 8;
constexpr int headerHeight = 22;
constexpr int titleLeft = 20;
constexpr int headerSideMargins = 40;
constexpr int dotReserve = 48;
constexpr int choiceTopOffset = 4;
constexpr int choiceGap = 8;

// Knob row: 52 x 96 knobs, 4 px apart, 216 px down. With only two knobs the row is centred in 204
// px: 2 * 52 + 4 = 108, so it runs from x + 48 to x + 156.
constexpr int knobRowTop = 216;
constexpr int knobWidth = 52;
constexpr int knobHeight = 96;
constexpr int knobGap = 4;
constexpr int twoKnobSpan = 204;
// Four knobs centred in the card's left 224 px end at x + 222, clear of the envelope editor
// (x + 232) and the ENV knob at its left edge.
constexpr int fourKnobSpan = 224;

const juce::Rectangle<int> responseBounds { 16, 62, 172, 126 };
const juce::Rectangle<int> envelopeBounds { 232, 62, 280, 234 };
} // namespace

juce::Rectangle<int> VoiceFilterPanel::enableDotBounds (int width, int top, int rightMargin)
{
    // Example: width 540 with margin 20 puts the dot at x = 540 - 20 - 28 = 492.
    return { width - rightMargin - dotWidth, top, dotWidth, dotHeight };
}

juce::String VoiceFilterPanel::cutoffText (double hz)
{
    return formatFrequency (hz);
}

juce::String VoiceFilterPanel::envelopeText (double semitones)
{
    return formatSigned (semitones, 1, true, false, false) + " st";
}

VoiceFilterPanel::VoiceFilterPanel (juce::AudioProcessorValueTreeState& t, ModulationContext& modulation)
    : kivrel::widgets::BypassablePanel ("FILTER"), tree (t)
{
    responseStrip = std::make_unique<FilterResponseStrip> (tree);
    envelopeEditor = std::make_unique<AdsrEnvelopeEditor> (tree, ParameterFacts::filterEnvelope);
    envelopeEditor->setGraphHeightRange (envelopeGraphMin, envelopeGraphMax);
    addAndMakeVisible (*responseStrip);
    addAndMakeVisible (*envelopeEditor);
    addBodyComponent (responseStrip.get());
    addBodyComponent (envelopeEditor.get());

    modelChoice = std::make_unique<kivrel::widgets::HeaderChoice> (tree, ParameterFacts::filterModel.id, "Filter model");
    addAndMakeVisible (*modelChoice);
    addBodyComponent (modelChoice.get());

    enableDot = std::make_unique<EnableDot> (tree, ParameterFacts::filterEnabled.id, "Filter enable", "Enable filter.", dotTimerHz);
    addAndMakeVisible (*enableDot);

    // Holds the member pointers by reference, so the loop below fills the card's own knob and
    // attachment members.
    struct KnobSetup
    {
        std::unique_ptr<kivrel::widgets::Knob>& knob;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>& attachment;
        const char* label;
        const char* parameterId;
        bool bipolar;
        int destination;
        std::function<juce::String (double)> text;
    };

    const auto percent = [] (double v) { return formatPercent (v, true); };
    KnobSetup knobSetups[] {
        { cutoffKnob, cutoffAttachment, "CUTOFF", ParameterFacts::filterCutoff.id, false, destCutoff, cutoffText },
        { resonanceKnob, resonanceAttachment, "RESO", ParameterFacts::filterReso.id, false, destResonance, percent },
        { phaseKnob, phaseAttachment, "PHASE", ParameterFacts::phaseMix.id, false, destPhaseMix, percent },
        { notchKnob, notchAttachment, "NOTCH", ParameterFacts::phaseNotch.id, false, destPhaseNotch, percent },
        { envelopeKnob, envelopeAttachment, "ENV", ParameterFacts::filterEnvAmount.id, true, destFilterEnv, envelopeText },
    };

    for (auto& entry : knobSetups)
    {
        // Every knob, ENV included, gets its attachment and modulation wiring here, though ENV is
        // not added to the card below.
        entry.knob = std::make_unique<kivrel::widgets::Knob> (0, entry.bipolar, false);
        entry.knob->setLabel (entry.label);
        entry.knob->setValueToText (entry.text);
        entry.attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (tree, entry.parameterId, *entry.knob);
        modulation.wireKnob (*entry.knob, entry.parameterId, entry.destination);
    }

    // Only the four row knobs become the card's children and body components; the ENV knob is left
    // to the envelope editor.
    for (auto* knob : { cutoffKnob.get(), resonanceKnob.get(), phaseKnob.get(), notchKnob.get() })
    {
        addAndMakeVisible (*knob);
        addBodyComponent (knob);
    }

    // The envelope editor holds the ENV knob beside its own knobs (and dims it with itself).
    envelopeEditor->setSideComponent (envelopeKnob.get());
    envelopeEditor->setGap (envelopeSideGap);

    // The first poll runs now rather than a tick later. phaseControlsShown starts false and
    // enabledShown starts true, so a saved phase model triggers resized and a disabled filter
    // triggers setActive from the start.
    startTimerHz (refreshHz);
    refreshFromParameters();
}

VoiceFilterPanel::~VoiceFilterPanel()
{
    // A drag under way ends while its attachment still listens, so that its gesture closes.
    kivrel::widgets::finishSliderDragsWithin (*this);
    stopTimer();
    // The envelope editor lets go of the ENV knob before the knob is destroyed.
    if (envelopeEditor != nullptr)
        envelopeEditor->setSideComponent (nullptr);

    // Resetting the attachments here runs before any member is destroyed, so each one goes while
    // its knob still exists.
    cutoffAttachment.reset();
    resonanceAttachment.reset();
    phaseAttachment.reset();
    notchAttachment.reset();
    envelopeAttachment.reset();
}

void VoiceFilterPanel::refreshFromParameters()
{
    const auto* enabledValue = tree.getRawParameterValue (ParameterFacts::filterEnabled.id);
    const auto* modelValue = tree.getRawParameterValue (ParameterFacts::filterModel.id);
    // A missing enable parameter counts as on; a missing model parameter counts as not phase,
    // which hides PHASE and NOTCH.
    const bool enabled = enabledValue == nullptr || enabledValue->load() >= 0.5f;
    const bool phase = modelValue != nullptr && juce::roundToInt (modelValue->load()) == dsp::FilterUnit::phaseModel;

    // Visibility is set on every poll; the layout and the active state below change only when the
    // shown state differs.
    phaseKnob->setVisible (phase);
    notchKnob->setVisible (phase);

    if (phase != phaseControlsShown)
    {
        phaseControlsShown = phase;
        resized();
    }

    if (enabled != enabledShown)
    {
        enabledShown = enabled;
        setActive (enabled);
    }
}

void VoiceFilterPanel::resized()
{
    kivrel::widgets::BypassablePanel::resized();

    const auto b = getLocalBounds();
    const int x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();

    enableDot->setBounds (enableDotBounds (getWidth(), dotTop, dotRightMargin));

    // The header row is 8 px down and 22 px tall, both cut to the card's height; a card 20 px high
    // gets a 12 px row.
    const int top = y + juce::jmin (h, headerTop);
    const int rowHeight = juce::jmax (0, juce::jmin (h - headerTop, headerHeight));
    int available = w > headerSideMargins ? w - headerSideMargins : 0;
    available -= juce::jmin (available, dotReserve);

    // The choice takes its ideal width, but no more than a third of the space, and sits at the
    // right end. Example: w = 540 leaves 452 px; with an ideal width of 120 the choice spans x +
    // 352 to x + 472 and the title gets 452 - 120 - 8 = 324 px.
    const int choiceWidth = juce::jmin (modelChoice->getIdealWidth(), available / 3, available);
    modelChoice->setBounds (x + titleLeft + available - choiceWidth, top + choiceTopOffset, choiceWidth, rowHeight);
    available -= choiceWidth;
    available -= juce::jmin (choiceGap, available);
    getTitle().setBounds (x + titleLeft, top, available, rowHeight);

    const int numKnobs = phaseControlsShown ? 4 : 2;
    const int span = phaseControlsShown ? fourKnobSpan : twoKnobSpan;
    const int rowWidth = numKnobs * knobWidth + (numKnobs - 1) * knobGap;
    // With four knobs the row is 4 * 52 + 3 * 4 = 220 px in a 224 px span, so it starts at x + 2.
    int knobX = x + (span - rowWidth) / 2;

    for (auto* knob : { cutoffKnob.get(), resonanceKnob.get(), phaseKnob.get(), notchKnob.get() })
    {
        // When PHASE and NOTCH are hidden the loop stops at PHASE, and both keep their last
        // bounds.
        if (knob == phaseKnob.get() && ! phaseControlsShown)
            break;
        knob->setBounds (knobX, y + knobRowTop, knobWidth, knobHeight);
        knobX += knobWidth + knobGap;
    }

    responseStrip->setBounds (responseBounds.translated (x, y));
    envelopeEditor->setBounds (envelopeBounds.translated (x, y));
}
} // namespace orvanth::ui::widgets
