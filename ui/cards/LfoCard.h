#pragma once

#include "ui/cards/LfoPreviewStrip.h"
#include "ui/modulation/SourceChip.h"
#include "widgets/HeaderChoice.h"
#include "widgets/Knob.h"
#include "widgets/KnobRow.h"
#include "widgets/SectionFrame.h"
#include "widgets/SectionHeader.h"
#include "widgets/SegmentedControl.h"

#include <memory>

namespace orvanth::ui
{
class ModulationContext;
}

namespace orvanth::ui::widgets
{
/** The LFO card: rate and depth knobs (both modulation destinations), the shape as four
    icon cells, free or sync mode, the LFO's source chip and an animated preview that
    also edits rate and depth by dragging. */
class LfoCard : public kivrel::widgets::SectionFrame,
                private juce::AudioProcessorValueTreeState::Listener
{
public:
    LfoCard (juce::AudioProcessorValueTreeState& tree, ModulationContext& modulation);
    ~LfoCard() override;

    kivrel::widgets::Knob& getRateKnob() noexcept { return *rateKnob; }
    kivrel::widgets::Knob& getDepthKnob() noexcept { return *depthKnob; }
    SourceChip& getSourceChip() noexcept { return *sourceChip; }
    LfoPreviewStrip& getPreview() noexcept { return *preview; }
    /** Null only when the tree lacks the shape parameter. */
    kivrel::widgets::SegmentedControl* getShapeSelector() noexcept { return shapeSelector.get(); }
    kivrel::widgets::HeaderChoice& getModeSelector() noexcept { return *modeSelector; }

    void resized() override;

private:
    void parameterChanged (const juce::String& parameterId, float newValue) override;
    juce::String rateText (double value) const;

    juce::AudioProcessorValueTreeState& tree;
    std::unique_ptr<kivrel::widgets::SectionTitle> title;
    std::unique_ptr<SourceChip> sourceChip;
    std::unique_ptr<LfoPreviewStrip> preview;
    std::unique_ptr<kivrel::widgets::SegmentedControl> shapeSelector;
    std::unique_ptr<kivrel::widgets::HeaderChoice> modeSelector;
    std::unique_ptr<kivrel::widgets::Knob> rateKnob;
    std::unique_ptr<kivrel::widgets::Knob> depthKnob;
    std::unique_ptr<kivrel::widgets::KnobRow> knobRow;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> rateAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> depthAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoCard)
};
} // namespace orvanth::ui::widgets
