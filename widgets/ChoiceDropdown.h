#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kivrel::widgets
{

/** A combo box that, bound to a choice parameter, lists its choices upper-cased and keeps the
    selection and the parameter in step; unbound, its owner fills it. Compact dropdowns mark
    their combo box so that the look-and-feel draws them smaller. */
class ChoiceDropdown : public juce::Component
{
public:
    static const juce::Identifier compactProperty;
    static const juce::Identifier hostCompactProperty;
    static constexpr int minimumWidth = 88;
    static constexpr int compactMinimumWidth = 56;
    static constexpr int padding = 42;
    static constexpr int compactPadding = 28;

    ChoiceDropdown (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, const juce::String& name);
    explicit ChoiceDropdown (const juce::String& name);
    ~ChoiceDropdown() override;

    void addItem (const juce::String& text, int id);
    int getSelectedId() const;
    void setSelectedId (int id, juce::NotificationType notification);
    void setJustification (juce::Justification justification);
    juce::ComboBox& getComboBox() noexcept { return comboBox; }
    void setCompact (bool shouldBeCompact);
    bool isCompact() const;
    /** Width that shows the widest item. */
    int getIdealWidth() const;
    /** The ideal width for a widest item of the given measured width. */
    static int idealWidthFor (bool compact, float widestItemWidth);

    void resized() override;

private:
    void configure (const juce::String& name);

    juce::ComboBox comboBox;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceDropdown)
};

} // namespace kivrel::widgets
