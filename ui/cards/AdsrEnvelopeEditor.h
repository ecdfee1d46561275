#pragma once

#include "ui/cards/AdsrRow.h"

#include <memory>

namespace orvanth::ui::widgets
{
/** An envelope's draggable graph above its four knobs ("A", "D", "S", "R"), with room
    for an optional component of the caller's left of the knobs. */
class AdsrEnvelopeEditor : public juce::Component
{
public:
    static constexpr int defaultGap = 8;
    static constexpr int knobRowHeight = 96;
    static constexpr int graphKnobSpace = 8;
    static constexpr int sideWidth = 52;
    static constexpr int sideMaxHeight = 96;

    AdsrEnvelopeEditor (juce::AudioProcessorValueTreeState& tree, const EnvelopeFacts& envelope);
    ~AdsrEnvelopeEditor() override;

    /** Space between the side component and the knobs (0 for anything below 1). */
    void setGap (int newGap);
    void setLabels (const juce::String& attack, const juce::String& decay, const juce::String& sustain,
                    const juce::String& release);
    /** Shows a component left of the knobs (null for none). The caller keeps it; one
        deleted before the editor is simply no longer laid out. */
    void setSideComponent (juce::Component* component);
    void setGraphHeightRange (int minHeight, int maxHeight);

    juce::Component* getSideComponent() const noexcept { return sideComponent.getComponent(); }
    int getGap() const noexcept { return gap; }
    AdsrRow& getGraphRow() noexcept { return *graphRow; }
    AdsrRow& getKnobRow() noexcept { return *knobRow; }

    void resized() override;

private:
    std::unique_ptr<AdsrRow> graphRow;
    std::unique_ptr<AdsrRow> knobRow;
    juce::Component::SafePointer<juce::Component> sideComponent;
    int gap = defaultGap;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdsrEnvelopeEditor)
};
} // namespace orvanth::ui::widgets
