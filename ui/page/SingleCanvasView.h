#pragma once

#include "ui/cards/AmpEnvelopePanel.h"
#include "ui/cards/LfoCard.h"
#include "ui/cards/OscCard.h"
#include "ui/page/PendingCard.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class OrvanthAudioProcessor;

namespace orvanth::ui::views
{
/** The synth page: the eight cards that edit the sound, placed on a fixed grid of two
    rows in the 1284 x 636 logical pixels the editor window gives it. */
class SingleCanvasView : public juce::Component
{
public:
    /** Smallest width and height at which the cards are placed. */
    static constexpr int minimumLayoutSize = 8;

    explicit SingleCanvasView (OrvanthAudioProcessor& processor);
    ~SingleCanvasView() override;

    widgets::OscCard& getOsc1Card() noexcept { return *osc1Card; }
    widgets::OscCard& getOsc2Card() noexcept { return *osc2Card; }
    juce::Component& getDetuneBar() noexcept { return *detuneBar; }
    juce::Component& getSourceStrip() noexcept { return *sourceStrip; }
    juce::Component& getFilterPanel() noexcept { return *filterPanel; }
    widgets::AmpEnvelopePanel& getAmpPanel() noexcept { return *ampPanel; }
    juce::Component& getDriveCard() noexcept { return *driveCard; }
    widgets::LfoCard& getLfoCard() noexcept { return *lfoCard; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    std::unique_ptr<widgets::OscCard> osc1Card;
    std::unique_ptr<widgets::OscCard> osc2Card;
    std::unique_ptr<PendingCard> detuneBar;
    std::unique_ptr<PendingCard> sourceStrip;
    std::unique_ptr<PendingCard> filterPanel;
    std::unique_ptr<widgets::AmpEnvelopePanel> ampPanel;
    std::unique_ptr<PendingCard> driveCard;
    std::unique_ptr<widgets::LfoCard> lfoCard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SingleCanvasView)
};
} // namespace orvanth::ui::views
