#pragma once

#include "core/dsp/PdWaveform.h"
#include "core/parameters/OscillatorFacts.h"
#include "ui/cards/AdsrEnvelopeEditor.h"
#include "ui/cards/DcwVisualiser.h"
#include "ui/cards/WaveCell.h"
#include "widgets/Knob.h"
#include "widgets/KnobRow.h"
#include "widgets/SectionFrame.h"
#include "widgets/SectionHeader.h"
#include "widgets/ValueChip.h"

#include <array>
#include <memory>

namespace orvanth::ui
{
class ModulationContext;
}

namespace orvanth::ui::widgets
{
/** The SEMI chip's text: "+1 st" above zero, "0 st" and "-12 st" otherwise. */
juce::String formatSemitones (double semitones);

/** The LEVEL knob's text: one decimal with a Unicode minus and " dB", whole decibels from
    -10 dB down (where the decimal would not fit the knob); "−∞ dB" at or below -90. */
juce::String formatOscLevel (double db);

/** The card of one phase-distortion oscillator: a cell per wave, the DCW display, the DCW
    envelope, the DCW, LEVEL and MORPH knobs (modulation destinations) and the SEMI and
    FINE chips. */
class OscCard : public kivrel::widgets::SectionFrame
{
public:
    static constexpr int numWaves = dsp::numPdWaves;

    /** The card of oscillator 1 or 2, its knobs wired through the window's modulation. */
    OscCard (ModulationContext& modulation, int oscillator);
    ~OscCard() override;

    /** Lights the cell of the wave parameter's current index (cell 0 without one). */
    void syncWaveCells();

    int getOscIndex() const noexcept { return oscIndex; }
    int getRadioGroupId() const noexcept { return radioGroupId; }
    WaveCell& getWaveCell (int wave) { return *waveCells[(size_t) wave]; }
    DcwVisualiser& getDcwVisualiser() noexcept { return *dcwVisualiser; }
    AdsrEnvelopeEditor& getDcwEnvelope() noexcept { return *dcwEnvelope; }
    kivrel::widgets::Knob& getDcwKnob() noexcept { return *dcwKnob; }
    kivrel::widgets::Knob& getLevelKnob() noexcept { return *levelKnob; }
    kivrel::widgets::Knob& getMorphKnob() noexcept { return *morphKnob; }
    kivrel::widgets::ValueChip& getSemitoneChip() noexcept { return *semitoneChip; }
    kivrel::widgets::ValueChip& getFineChip() noexcept { return *fineChip; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    /** Brings the cells up to date after any change of the wave parameter, from any thread. */
    class WaveListener : public juce::AudioProcessorValueTreeState::Listener
    {
    public:
        explicit WaveListener (OscCard& owner) : card (owner) {}
        void parameterChanged (const juce::String& parameterId, float newValue) override;

    private:
        OscCard& card;
    };

    void selectWave (int wave);

    juce::AudioProcessorValueTreeState& valueTreeState;
    int oscIndex;
    const OscillatorFacts facts;
    std::unique_ptr<DcwVisualiser> dcwVisualiser;
    std::unique_ptr<kivrel::widgets::SectionTitle> title;
    std::array<std::unique_ptr<WaveCell>, numWaves> waveCells;
    int radioGroupId;
    std::unique_ptr<WaveListener> waveListener;
    std::unique_ptr<AdsrEnvelopeEditor> dcwEnvelope;
    std::unique_ptr<kivrel::widgets::Knob> dcwKnob, levelKnob, morphKnob;
    std::unique_ptr<kivrel::widgets::KnobRow> knobRow;
    std::unique_ptr<kivrel::widgets::ValueChip> semitoneChip, fineChip;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> dcwAttachment, levelAttachment, morphAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscCard)
};
} // namespace orvanth::ui::widgets
