#pragma once

#include "widgets/SectionFrame.h"

namespace orvanth::ui::views
{
/** A grid cell whose card is not built yet: the card frame with its caption, a dashed
    inner outline and the words "NOT BUILT YET", with no controls. */
class PendingCard : public kivrel::widgets::SectionFrame
{
public:
    explicit PendingCard (const juce::String& caption);

    const juce::String& getCaption() const noexcept { return caption; }

    void paint (juce::Graphics& g) override;

private:
    juce::String caption;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PendingCard)
};
} // namespace orvanth::ui::views
