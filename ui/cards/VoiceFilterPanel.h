#pragma once

#include "ui/cards/EnableDot.h"
#include "ui/cards/FilterResponseStrip.h"
#include "widgets/BypassablePanel.h"
#include "widgets/HeaderChoice.h"
#include "widgets/Knob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace orvanth::ui
{
class ModulationContext;
}

namespace orvanth::ui::widgets
{
class AdsrEnvelopeEditor;

/** The "FILTER" card: the response strip, the filter envelope, the model choice, an enable dot
    that bypasses the card, and the CUTOFF, RESO, PHASE, NOTCH and ENV knobs; PHASE and NOTCH
    show only while the phase model is chosen. */
class VoiceFilterPanel : public kivrel::widgets::BypassablePanel,
                         private juce::Timer
{
public:
    static constexpr int refreshHz = 15;
    static constexpr int dotTimerHz = 12;

    VoiceFilterPanel (juce::AudioProcessorValueTreeState& tree, ModulationContext& modulation);
    ~VoiceFilterPanel() override;

    /** The enable dot's rectangle in a card of the given width. */
    static juce::Rectangle<int> enableDotBounds (int width, int top, int rightMargin);

    /** Value texts of the knobs. */
    static juce::String cutoffText (double hz);
    static juce::String envelopeText (double semitones);

    /** One poll of the filter's model and enable state (the timer's work). */
    void refreshFromParameters();

    FilterResponseStrip& getResponseStrip() noexcept { return *responseStrip; }
    AdsrEnvelopeEditor& getEnvelopeEditor() noexcept { return *envelopeEditor; }
    kivrel::widgets::HeaderChoice& getModelChoice() noexcept { return *modelChoice; }
    EnableDot& getEnableDot() noexcept { return *enableDot; }
    kivrel::widgets::Knob& getCutoffKnob() noexcept { return *cutoffKnob; }
    kivrel::widgets::Knob& getResonanceKnob() noexcept { return *resonanceKnob; }
    kivrel::widgets::Knob& getPhaseKnob() noexcept { return *phaseKnob; }
    kivrel::widgets::Knob& getNotchKnob() noexcept { return *notchKnob; }
    kivrel::widgets::Knob& getEnvelopeKnob() noexcept { return *envelopeKnob; }
    bool arePhaseControlsShown() const noexcept { return phaseControlsShown; }

    void resized() override;

private:
    void timerCallback() override { refreshFromParameters(); }

    juce::AudioProcessorValueTreeState& tree;
    std::unique_ptr<FilterResponseStrip> responseStrip;
    std::unique_ptr<AdsrEnvelopeEditor> envelopeEditor;
    std::unique_ptr<kivrel::widgets::HeaderChoice> modelChoice;
    std::unique_ptr<EnableDot> enableDot;
    std::unique_ptr<kivrel::widgets::Knob> cutoffKnob, resonanceKnob, phaseKnob, notchKnob, envelopeKnob;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> cutoffAttachment, resonanceAttachment,
        phaseAttachment, notchAttachment, envelopeAttachment;
    bool enabledShown = true;
    bool phaseControlsShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceFilterPanel)
};
} // namespace orvanth::ui::widgets
