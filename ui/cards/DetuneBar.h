#pragma once

#include "widgets/ChoiceDropdown.h"
#include "widgets/FieldBox.h"
#include "widgets/Knob.h"
#include "widgets/SectionFrame.h"
#include "widgets/SectionHeader.h"
#include "widgets/SegmentField.h"
#include "widgets/SegmentedControl.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace orvanth::ui::widgets
{
/** The "OSC LINK" card: how oscillator 2 relates to oscillator 1. Its DETUNE knob edits the
    cents or the hertz detune as `detuneMode` says; when the user switches the unit from the
    editor, the offset is carried over into the other unit, and any other change of the mode
    (a preset, a state, the host) only rebinds the knob. */
class DetuneBar : public kivrel::widgets::SectionFrame,
                  private juce::AudioProcessorValueTreeState::Listener
{
public:
    explicit DetuneBar (juce::AudioProcessorValueTreeState& tree);
    ~DetuneBar() override;

    /** Binds the DETUNE knob to the parameter that `detuneMode` selects; with convert, the
        offset it was bound to is first written into that parameter in its unit. */
    void syncDetuneBinding (bool convert);

    /** The identifier the DETUNE knob is attached to; empty before the first binding. */
    const juce::String& getBoundDetuneId() const noexcept { return boundDetuneId; }

    kivrel::widgets::Knob& getDetuneKnob() noexcept { return *detuneKnob; }
    kivrel::widgets::Knob& getPhaseKnob() noexcept { return *phaseKnob; }
    kivrel::widgets::Knob& getDriftKnob() noexcept { return *driftKnob; }
    kivrel::widgets::Knob& getStereoKnob() noexcept { return *stereoKnob; }
    /** The CT / HZ control; null when `detuneMode` is not a choice parameter. */
    kivrel::widgets::SegmentedControl* getUnitControl() noexcept { return unitControl.get(); }
    kivrel::widgets::ChoiceDropdown& getPhaseModeDropdown() noexcept { return *phaseModeDropdown; }

    /** Value texts of the knobs. */
    static juce::String centsText (double cents);
    static juce::String hertzText (double hertz);
    static juce::String phaseText (double degrees);

    void resized() override;

private:
    /** Notes whether a change of `detuneMode` arrives inside a change gesture: the editor's
        own controls wrap the user's choice in one; presets, states and the host do not. */
    class GestureWatch : public juce::AudioProcessorParameter::Listener
    {
    public:
        explicit GestureWatch (juce::AudioProcessorParameter* parameter);
        ~GestureWatch() override;

        bool isGestureOpen() const noexcept { return gestureOpen.load(); }

    private:
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override { gestureOpen = starting; }

        juce::AudioProcessorParameter* parameter;
        std::atomic<bool> gestureOpen { false };
    };

    void parameterChanged (const juce::String& parameterID, float) override;

    juce::AudioProcessorValueTreeState& tree;
    std::unique_ptr<kivrel::widgets::SectionTitle> title;
    std::unique_ptr<kivrel::widgets::Knob> detuneKnob, phaseKnob, driftKnob, stereoKnob;
    std::unique_ptr<kivrel::widgets::SegmentField> unitField;
    std::unique_ptr<kivrel::widgets::FieldBox> phaseField;
    std::unique_ptr<kivrel::widgets::SegmentedControl> unitControl;
    std::unique_ptr<kivrel::widgets::ChoiceDropdown> phaseModeDropdown;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> detuneAttachment, phaseAttachment,
        driftAttachment, stereoAttachment;
    juce::String boundDetuneId;
    std::unique_ptr<GestureWatch> gestureWatch;
    // Set by a user's unit change, taken by the posted rebinding it causes.
    std::atomic<bool> conversionRequested { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DetuneBar)
};
} // namespace orvanth::ui::widgets
