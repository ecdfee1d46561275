/*
 * Builds and lays out one oscillator's card and formats its knob and chip texts. The constructor
 * creates each child, binds the knobs to parameters through slider attachments and the modulation
 * context, and registers a wave listener. The wave cells share a radio group, and which cell is
 * lit is reset from the wave parameter by syncWaveCells, after a click and after each parameter
 * change the listener hears. The destructor tears down in a set order: it finishes drags, removes
 * the listener, then drops attachments before the widgets they are bound to. Layout uses fixed
 * rectangles.
 */
#include "ui/cards/OscCard.h"

#include "core/parameters/ParameterFacts.h"
#include "core/processor/OrvanthAudioProcessor.h"
#include "ui/modulation/ModulationContext.h"
#include "ui/style/ChoiceWriter.h"
#include "ui/style/Palette.h"
#include "ui/style/StyleKit.h"
#include "widgets/SliderDrag.h"

#include <cmath>

namespace orvanth::ui::widgets
{
namespace
{
// Base of the radio group ids; the first card made gets one above it.
constexpr int firstWaveCellGroup = 4000;
constexpr double silentLevelDb = -90.0;
constexpr double levelSnapWidth = 0.5;
constexpr int envelopeMinGraph = 30;
constexpr int envelopeMaxGraph = 54;

const juce::Rectangle<int> titleBounds { 20, 8, 164, 22 };
const juce::Rectangle<int> visualiserBounds { 16, 62, 172, 126 };
const juce::Rectangle<int> envelopeCaptionBounds { 236, 8, 164, 22 };
const juce::Rectangle<int> envelopeBounds { 232, 62, 172, 126 };
// The knobs fill the room between the wave cells (right edge 188) and the chips (333):
// three 39-pixel columns 4 apart, wide enough for every value text of the row.
const juce::Rectangle<int> knobRowBounds { 200, 216, 125, 96 };
constexpr int knobGap = 4;
const juce::Rectangle<int> semitoneBounds { 333, 216, 87, 44 };
const juce::Rectangle<int> fineBounds { 333, 268, 87, 44 };
// Cells 28 wide on a 36 pitch leave 8-pixel gaps; the fifth cell starts at 16 + 4 * 36 = 160 and
// ends at 188.
constexpr int cellsLeft = 16, cellPitch = 36, cellWidth = 28, cellHeight = 24, firstRowY = 232, secondRowY = 264;
// Waves 0 to 4 fill the first row and the rest the second, each in column i % 5.
constexpr int cellsPerRow = 5;

/** The radio group of the next card: every card ever made in the process has its own. */
int nextWaveCellGroup()
{
    // A function-local static, so ids keep rising across every card made in the process and two
    // cards never share a group.
    static int waveCellGroupCounter = firstWaveCellGroup;
    return ++waveCellGroupCounter;
}

juce::String unicodeMinusSigned (double value) { return formatSigned (value, 1, false, true, false); }

// A 0..1 value as a whole percent: 0.456 shows "46%".
juce::String formatDcwPercent (double value) { return juce::String (juce::roundToInt (value * 100.0)) + "%"; }
} // namespace

juce::String formatSemitones (double semitones)
{
    // Rounds first, so 0.4 shows "0 st" and 0.6 "+1 st"; negative values carry their own minus
    // from juce::String.
    const int n = juce::roundToInt (semitones);
    return (n >= 1 ? "+" : "") + juce::String (n) + " st";
}

juce::String formatOscLevel (double db)
{
    // Levels at or below silentLevelDb show the silent text rather than a number.
    if (db <= silentLevelDb)
        return juce::String::fromUTF8 ("\xe2\x88\x92\xe2\x88\x9e dB");

    // From -10 dB down the level shows whole decibels (-12 dB, beside -9.5 dB): with its
    // decimal it would not fit the knob's value row.
    if (std::round (db * 10.0) <= -100.0)
        return formatSigned (db, 0, false, true, false) + " dB";

    return unicodeMinusSigned (db) + " dB";
}

void OscCard::WaveListener::parameterChanged (const juce::String&, float)
{
    // The tree may call this from a non-message thread; cells are touched directly only on the
    // message thread, otherwise the update is posted there.
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        card.syncWaveCells();
        return;
    }

    // The SafePointer skips the update if the card was deleted before the posted call runs.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<OscCard> (&card)]
                                     {
                                         if (auto* c = safe.getComponent())
                                             c->syncWaveCells();
                                     });
}

OscCard::OscCard (ModulationContext& modulation, int oscillator)
    : valueTreeState (modulation.getProcessor().parameterTree),
      oscIndex (oscillator),
      facts (oscillatorFacts (oscillator)),
      radioGroupId (nextWaveCellGroup())
{
    const auto n = juce::String (oscIndex);

    title = std::make_unique<kivrel::widgets::SectionTitle> ("OSC " + n);
    addAndMakeVisible (*title);

    dcwVisualiser = std::make_unique<DcwVisualiser> (valueTreeState, oscIndex);
    addAndMakeVisible (*dcwVisualiser);

    for (int i = 0; i < numWaves; ++i)
    {
        auto cell = std::make_unique<WaveCell> (i);
        // The shared group id makes turning one cell on turn the others off.
        cell->setRadioGroupId (radioGroupId, juce::sendNotification);
        cell->setClickingTogglesState (true);
        // Because clicking toggles, a click on the lit cell turns it off; selectWave resyncs so
        // the parameter decides.
        cell->onClick = [this, i] { selectWave (i); };
        addAndMakeVisible (*cell);
        waveCells[(size_t) i] = std::move (cell);
    }

    dcwEnvelope = std::make_unique<AdsrEnvelopeEditor> (valueTreeState, facts.dcwEnvelope);
    dcwEnvelope->setGraphHeightRange (envelopeMinGraph, envelopeMaxGraph);
    dcwEnvelope->setLabels ("A", "D", "S", "R");
    addAndMakeVisible (*dcwEnvelope);

    dcwKnob = std::make_unique<kivrel::widgets::Knob> (0, false, false);
    dcwKnob->setLabel ("DCW");
    dcwKnob->setValueToText (formatDcwPercent);
    dcwKnob->setTooltip ("Phase distortion amount for this oscillator.");
    dcwAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (valueTreeState, facts.dcwDepth.id, *dcwKnob);
    // Oscillator 2 feeds its own destinations; any other index takes oscillator 1's.
    modulation.wireKnob (*dcwKnob, facts.dcwDepth.id, oscIndex == 2 ? destOsc2Dcw : destOsc1Dcw);

    levelKnob = std::make_unique<kivrel::widgets::Knob> (0, false, false);
    levelKnob->setLabel ("LEVEL");
    levelKnob->setValueToText (formatOscLevel);
    levelKnob->setCentreSnap (true, levelSnapWidth);
    levelKnob->setTooltip ("Oscillator level into the main filter.");
    levelAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (valueTreeState, facts.level.id, *levelKnob);
    modulation.wireKnob (*levelKnob, facts.level.id, oscIndex == 2 ? destOsc2Level : destOsc1Level);

    morphKnob = std::make_unique<kivrel::widgets::Knob> (0, false, false);
    morphKnob->setLabel ("MORPH");
    morphKnob->setValueToText (formatDcwPercent);
    morphKnob->setTooltip ("Morphs both PD oscillators toward the next wave shape.");
    // MORPH is bound to one shared parameter, so the MORPH knobs of both cards edit the same
    // value.
    morphAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (valueTreeState, ParameterFacts::pdMorphAmount.id,
                                                                                              *morphKnob);
    modulation.wireKnob (*morphKnob, ParameterFacts::pdMorphAmount.id, destPdMorph);

    knobRow = std::make_unique<kivrel::widgets::KnobRow> (0);
    knobRow->setGap (knobGap);
    knobRow->setKnobs ({ dcwKnob.get(), levelKnob.get(), morphKnob.get() });
    addAndMakeVisible (*knobRow);

    semitoneChip = std::make_unique<kivrel::widgets::ValueChip> (valueTreeState, facts.semitone.id, "SEMI");
    semitoneChip->setValueToText (formatSemitones);
    semitoneChip->setTooltip ("OSC " + n + " coarse pitch in semitones.");
    semitoneChip->setShowArrows (false);
    addAndMakeVisible (*semitoneChip);

    fineChip = std::make_unique<kivrel::widgets::ValueChip> (valueTreeState, facts.fine.id, "FINE");
    fineChip->setValueToText ([] (double cents) { return unicodeMinusSigned (cents) + " c"; });
    fineChip->setTooltip ("OSC " + n + " fine pitch in cents.");
    fineChip->setShowArrows (false);
    addAndMakeVisible (*fineChip);

    waveListener = std::make_unique<WaveListener> (*this);
    // Registered before the first sync, so no later wave change is missed.
    valueTreeState.addParameterListener (facts.wave.id, waveListener.get());
    syncWaveCells();
}

OscCard::~OscCard()
{
    // A drag under way ends while its attachment still listens, so that its gesture closes.
    kivrel::widgets::finishSliderDragsWithin (*this);
    // The listener is removed before waveListener is reset, so the tree never calls a destroyed
    // listener.
    valueTreeState.removeParameterListener (facts.wave.id, waveListener.get());
    // Attachments go before the knobs they are bound to.
    dcwAttachment.reset();
    levelAttachment.reset();
    morphAttachment.reset();
    fineChip.reset();
    semitoneChip.reset();
    knobRow.reset();
    morphKnob.reset();
    levelKnob.reset();
    dcwKnob.reset();
    dcwEnvelope.reset();
    waveListener.reset();
    for (auto& cell : waveCells)
        cell.reset();
    title.reset();
    dcwVisualiser.reset();
}

void OscCard::selectWave (int wave)
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (valueTreeState.getParameter (facts.wave.id));
    // With no choice parameter, or the wave already chosen, nothing is written; the resync still
    // relights the right cell after the toggle.
    if (choice == nullptr || choice->getIndex() == wave)
    {
        syncWaveCells();   // the click toggled the cell; the parameter decides what is lit
        return;
    }

    writeChoiceIndex (*choice, wave);
    syncWaveCells();
}

void OscCard::syncWaveCells()
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (valueTreeState.getParameter (facts.wave.id));
    // Without a choice parameter cell 0 is lit.
    const int index = choice != nullptr ? choice->getIndex() : 0;
    for (int i = 0; i < numWaves; ++i)
        waveCells[(size_t) i]->setToggleState (i == index, juce::dontSendNotification);
}

void OscCard::paint (juce::Graphics& g)
{
    SectionFrame::paint (g);
    g.setFont (getFont (FontRole::smallCaption));
    g.setColour (Palette[textSecondary]);
    // The caption is painted over the frame, not held as a child.
    g.drawText (juce::String ("DCW ENV").toUpperCase(), envelopeCaptionBounds, juce::Justification::centredLeft, true);
}

void OscCard::resized()
{
    title->setBounds (titleBounds);
    dcwVisualiser->setBounds (visualiserBounds);
    for (int i = 0; i < numWaves; ++i)
    {
        const int column = i % cellsPerRow;
        waveCells[(size_t) i]->setBounds (cellsLeft + cellPitch * column, i < cellsPerRow ? firstRowY : secondRowY,
                                          cellWidth, cellHeight);
    }
    dcwEnvelope->setBounds (envelopeBounds);
    knobRow->setBounds (knobRowBounds);
    semitoneChip->setBounds (semitoneBounds);
    fineChip->setBounds (fineBounds);
}
} // namespace orvanth::ui::widgets
