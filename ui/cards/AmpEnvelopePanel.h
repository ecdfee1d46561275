/*
 * Declares the amplitude envelope card, a SectionFrame that owns its title and envelope editor
 * through unique pointers. It hands out references to both, so callers can reach the knobs and the
 * graph.
 */
#pragma once

#include "ui/cards/AdsrEnvelopeEditor.h"
#include "widgets/SectionFrame.h"
#include "widgets/SectionHeader.h"

#include <memory>

namespace orvanth::ui::widgets
{
/** The "AMP ENV" card: the amplitude envelope's graph above its four knobs. */
class AmpEnvelopePanel : public kivrel::widgets::SectionFrame
{
public:
    explicit AmpEnvelopePanel (juce::AudioProcessorValueTreeState& tree);
    ~AmpEnvelopePanel() override;

    AdsrEnvelopeEditor& getEnvelopeEditor() noexcept { return *envelopeEditor; }
    kivrel::widgets::SectionTitle& getTitle() noexcept { return *title; }

    void resized() override;

private:
    // Both are created in the constructor, so the getters dereference them without a check.
    std::unique_ptr<kivrel::widgets::SectionTitle> title;
    std::unique_ptr<AdsrEnvelopeEditor> envelopeEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmpEnvelopePanel)
};
} // namespace orvanth::ui::widgets
