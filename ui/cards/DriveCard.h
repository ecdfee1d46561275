#pragma once

#include "ui/cards/DriveThumbnail.h"
#include "widgets/BypassablePanel.h"
#include "widgets/ChoiceDropdown.h"
#include "widgets/FieldBox.h"
#include "widgets/Knob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace orvanth::ui
{
class ModulationContext;
}

namespace orvanth::ui::widgets
{
/** What a drive card shows and edits: its texts, parameters and the AMOUNT knob's modulation
    destination. */
struct DriveCardSetup
{
    juce::String title, modeCaption, amountLabel, mixLabel, modeParameterId, amountParameterId, mixParameterId;
    int amountDestination = 0;
};

/** What the synth page's drive card shows and binds. */
DriveCardSetup driveCardSetup();

/** The "DRIVE" card: the transfer-curve thumbnail (dragged or typed into to set the drive),
    the mode dropdown and the AMOUNT, MIX and FDBK knobs. Never dimmed. */
class DriveCard : public kivrel::widgets::BypassablePanel
{
public:
    DriveCard (juce::AudioProcessorValueTreeState& tree, ModulationContext& modulation);
    ~DriveCard() override;

    /** Value text of the AMOUNT knob. */
    static juce::String amountText (double db);

    DriveThumbnail& getThumbnail() noexcept { return *thumbnail; }
    kivrel::widgets::ChoiceDropdown& getModeDropdown() noexcept { return *modeDropdown; }
    kivrel::widgets::Knob& getAmountKnob() noexcept { return *amountKnob; }
    kivrel::widgets::Knob& getMixKnob() noexcept { return *mixKnob; }
    kivrel::widgets::Knob& getFeedbackKnob() noexcept { return *feedbackKnob; }

    void resized() override;

private:
    juce::AudioProcessorValueTreeState& tree;
    DriveCardSetup setup;
    std::unique_ptr<DriveThumbnail> thumbnail;
    std::unique_ptr<kivrel::widgets::ChoiceDropdown> modeDropdown;
    std::unique_ptr<kivrel::widgets::FieldBox> modeField;
    std::unique_ptr<kivrel::widgets::Knob> amountKnob, mixKnob, feedbackKnob;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> amountAttachment, mixAttachment, feedbackAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DriveCard)
};
} // namespace orvanth::ui::widgets
