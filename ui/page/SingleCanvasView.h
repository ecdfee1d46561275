#pragma once

#include "ui/cards/AmpEnvelopePanel.h"
#include "ui/cards/DetuneBar.h"
#include "ui/cards/DriveCard.h"
#include "ui/cards/LfoCard.h"
#include "ui/cards/OscCard.h"
#include "ui/cards/SourceUtilityStrip.h"
#include "ui/cards/VoiceFilterPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace orvanth::ui
{
class ModulationContext;
}

namespace orvanth::ui::views
{
/** The synth page: the eight cards that edit the sound, placed on a fixed grid of two
    rows in the 1284 x 636 logical pixels the editor window gives it. */
class SingleCanvasView : public juce::Component
{
public:
    /** Smallest width and height at which the cards are placed. */
    static constexpr int minimumLayoutSize = 8;

    /** The cards of the window's processor, their knobs wired through its modulation. */
    explicit SingleCanvasView (ModulationContext& modulation);
    ~SingleCanvasView() override;

    widgets::OscCard& getOsc1Card() noexcept { return *osc1Card; }
    widgets::OscCard& getOsc2Card() noexcept { return *osc2Card; }
    widgets::DetuneBar& getDetuneBar() noexcept { return *detuneBar; }
    widgets::SourceUtilityStrip& getSourceStrip() noexcept { return *sourceStrip; }
    widgets::VoiceFilterPanel& getFilterPanel() noexcept { return *filterPanel; }
    widgets::AmpEnvelopePanel& getAmpPanel() noexcept { return *ampPanel; }
    widgets::DriveCard& getDriveCard() noexcept { return *driveCard; }
    widgets::LfoCard& getLfoCard() noexcept { return *lfoCard; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    std::unique_ptr<widgets::OscCard> osc1Card;
    std::unique_ptr<widgets::OscCard> osc2Card;
    std::unique_ptr<widgets::DetuneBar> detuneBar;
    std::unique_ptr<widgets::SourceUtilityStrip> sourceStrip;
    std::unique_ptr<widgets::VoiceFilterPanel> filterPanel;
    std::unique_ptr<widgets::AmpEnvelopePanel> ampPanel;
    std::unique_ptr<widgets::DriveCard> driveCard;
    std::unique_ptr<widgets::LfoCard> lfoCard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SingleCanvasView)
};
} // namespace orvanth::ui::views
