#pragma once

#include "ui/modulation/RoutingRow.h"
#include "widgets/SectionFrame.h"

#include <array>
#include <functional>
#include <memory>

namespace orvanth::ui
{
class ModulationContext;
}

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

    /** The rows of the window's processor; their hover flashes through its modulation. */
    explicit MatrixSlideOut (ModulationContext& modulation);
    ~MatrixSlideOut() override;

    /** The row of slot 1..4. */
    RoutingRow& getRow (int slot) noexcept { return *rows[(size_t) (slot - 1)]; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }
    juce::Label& getTitleLabel() noexcept { return titleLabel; }

    /** The rows' hover handler: flashes the window's knobs of the destination and tells
        the window (`ModulationContext::flashDestination`). */
    void flashDestination (int destination);

    void resized() override;

private:
    ModulationContext& modulation;
    juce::Label titleLabel;
    juce::TextButton closeButton;
    std::array<std::unique_ptr<RoutingRow>, numRows> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MatrixSlideOut)
};
} // namespace orvanth::ui::widgets
