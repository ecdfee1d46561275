#pragma once

#include "ui/modulation/RoutingRow.h"
#include "widgets/SectionFrame.h"

#include <array>
#include <functional>
#include <memory>

class OrvanthAudioProcessor;

namespace orvanth::ui::widgets
{
/** The editor's full view of the modulation matrix: a framed panel titled
    "MODULATION MATRIX" with a close button and one routing row per slot. Hovering
    over a row flashes the knobs of its destination in this editor window only. */
class MatrixSlideOut : public kivrel::widgets::SectionFrame
{
public:
    static constexpr int numRows = 4;

    /** Called by the close button; the editor window sets it. */
    std::function<void()> onClose;

    explicit MatrixSlideOut (OrvanthAudioProcessor& processor);
    ~MatrixSlideOut() override;

    /** The row of slot 1..4. */
    RoutingRow& getRow (int slot) noexcept { return *rows[(size_t) (slot - 1)]; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }
    juce::Label& getTitleLabel() noexcept { return titleLabel; }

    /** The rows' hover handler: flashes the wired knobs of the destination that belong
        to this processor and lie in this slide-out's editor window, then tells the
        window through its destination-flash hook. Nothing for a destination below 1. */
    void flashDestination (int destination);

    void resized() override;

private:
    OrvanthAudioProcessor& processor;
    juce::Label titleLabel;
    juce::TextButton closeButton;
    std::array<std::unique_ptr<RoutingRow>, numRows> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MatrixSlideOut)
};
} // namespace orvanth::ui::widgets
