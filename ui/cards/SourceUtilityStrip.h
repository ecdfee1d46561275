#pragma once

#include "core/dsp/PdWaveform.h"
#include "widgets/ChoiceDropdown.h"
#include "widgets/FieldBox.h"
#include "widgets/RouteSwitch.h"
#include "widgets/SectionFrame.h"
#include "widgets/SectionHeader.h"
#include "widgets/SegmentField.h"
#include "widgets/SegmentedControl.h"
#include "widgets/ValueChip.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class OrvanthAudioProcessor;

namespace orvanth::ui::widgets
{
/** The synth-page card with the SUB and NOISE columns. One dropdown sets the sub's mode and
    wave together (SINE, or one of nine phase-distortion waves); the other controls edit one
    parameter each: the sub's routing, level and drive send, the noise's colour, routing and level. */
class SourceUtilityStrip : public juce::Component,
                           private juce::AudioProcessorValueTreeState::Listener
{
public:
    /** Dropdown item of the sine sub, and the first of the phase-distortion waves (saw to pwm). */
    static constexpr int sineItem = 1;
    static constexpr int firstWaveItem = 2;
    static constexpr int numItems = firstWaveItem - sineItem + dsp::wavePwm + 1;

    explicit SourceUtilityStrip (OrvanthAudioProcessor& processor);
    ~SourceUtilityStrip() override;

    /** Selects the dropdown item of the current `subMode` and `subWave` (none when the pair
        has no item). */
    void syncSubWaveDropdown();

    /** Writes a choice index in one change gesture when it differs from the current one. */
    static void setChoiceIfChanged (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID, int index);

    /** The dropdown item that shows a sub mode (0 sine, 1 phase distortion) and wave index. */
    static int itemForSub (int modeIndex, int waveIndex) noexcept;

    /** The level text of a chip whose floor is `floorDb`: "−∞ dB" at or below it. */
    static juce::String levelText (double db, double floorDb);

    kivrel::widgets::ChoiceDropdown& getSubWaveDropdown() noexcept { return *subWaveDropdown; }
    kivrel::widgets::SegmentedControl* getSubRoutingControl() noexcept { return subRoutingControl.get(); }
    kivrel::widgets::SegmentedControl* getNoiseColourControl() noexcept { return noiseColourControl.get(); }
    kivrel::widgets::RouteSwitch& getNoiseRoutingSwitch() noexcept { return *noiseRoutingSwitch; }
    kivrel::widgets::ValueChip& getSubLevelChip() noexcept { return *subLevelChip; }
    kivrel::widgets::ValueChip& getSubDriveSendChip() noexcept { return *subDriveSendChip; }
    kivrel::widgets::ValueChip& getNoiseLevelChip() noexcept { return *noiseLevelChip; }

    void resized() override;

private:
    void parameterChanged (const juce::String& parameterID, float) override;
    void subWaveChosen();

    juce::AudioProcessorValueTreeState& tree;
    std::unique_ptr<kivrel::widgets::SectionFrame> subFrame, noiseFrame;
    std::unique_ptr<kivrel::widgets::SectionTitle> subTitle, noiseTitle;
    std::unique_ptr<kivrel::widgets::ChoiceDropdown> subWaveDropdown;
    std::unique_ptr<kivrel::widgets::FieldBox> waveField;
    std::unique_ptr<kivrel::widgets::SegmentedControl> subRoutingControl;
    std::unique_ptr<kivrel::widgets::SegmentField> subRoutingField;
    std::unique_ptr<kivrel::widgets::SegmentedControl> noiseColourControl;
    std::unique_ptr<kivrel::widgets::SegmentField> noiseColourField;
    std::unique_ptr<kivrel::widgets::RouteSwitch> noiseRoutingSwitch;
    std::unique_ptr<kivrel::widgets::FieldBox> noiseRoutingField;
    std::unique_ptr<kivrel::widgets::FieldBox> subLevelField, dirtField, noiseLevelField;
    std::unique_ptr<kivrel::widgets::ValueChip> subLevelChip, subDriveSendChip, noiseLevelChip;
    bool syncingSubWave = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SourceUtilityStrip)
};
} // namespace orvanth::ui::widgets
