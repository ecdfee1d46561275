/*
 * Builds the matrix panel: a title and close button across a top band, then one RoutingRow per
 * slot 1..numRows stacked below it, each bound to the processor's parameter tree. Hovering a row
 * goes through flashDestination to the shared ModulationContext, and the close button calls
 * onClose only when it has been set. resized shrinks pieces rather than scrolling: each piece
 * takes at most its fixed size and never more than the height still left.
 */
#include "ui/modulation/MatrixSlideOut.h"

#include "core/processor/OrvanthAudioProcessor.h"
#include "ui/modulation/ModulationContext.h"
#include "ui/style/CrossButton.h"
#include "ui/style/Palette.h"
#include "ui/style/StyleKit.h"

namespace orvanth::ui::widgets
{
namespace
{
constexpr int inset = 16;
constexpr int topBandHeight = 44;
constexpr int closeButtonSize = 44;
constexpr int titleGap = 8;
constexpr int rowHeight = 88;
constexpr int rowGap = 8;
constexpr FontRole titleFontRole = FontRole::strongLabel;
} // namespace

MatrixSlideOut::MatrixSlideOut (ModulationContext& m) : modulation (m)
{
    titleLabel.setText ("MODULATION MATRIX", juce::dontSendNotification);
    titleLabel.setFont (getFont (titleFontRole));
    titleLabel.setColour (juce::Label::textColourId, Palette[textSecondary]);
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (titleLabel);

    styleCrossButton (closeButton);
    closeButton.setTitle ("Close modulation matrix");
    closeButton.setTooltip ("Close modulation matrix");
    closeButton.setHelpText ("Close the modulation matrix.");
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeButton);

    for (int slot = 1; slot <= numRows; ++slot)
    {
        // Slots count from 1 and the array from 0, so slot 1 lives in rows[0].
        auto& row = rows[(size_t) (slot - 1)];
        row = std::make_unique<RoutingRow> (modulation.getProcessor().parameterTree, slot);
        row->onHoverDestination = [this] (int destination) { flashDestination (destination); };
        addAndMakeVisible (*row);
    }
}

MatrixSlideOut::~MatrixSlideOut() = default;

void MatrixSlideOut::flashDestination (int destination)
{
    modulation.flashDestination (destination);
}

void MatrixSlideOut::resized()
{
    const int width = juce::jmax (getWidth() - 2 * inset, 0);
    const int height = juce::jmax (getHeight() - 2 * inset, 0);

    const int bandWidth = juce::jmin (width, topBandHeight);
    const int bandHeight = juce::jmin (height, topBandHeight);
    // Example: a 400 by 200 panel gives width 368, height 168 and a 44 by 44 band, so the button
    // sits at (340, 16) and the title spans 324 pixels.
    closeButton.setBounds (inset + width - bandWidth + (bandWidth - closeButtonSize) / 2,
                           inset + (bandHeight - closeButtonSize) / 2, closeButtonSize, closeButtonSize);
    titleLabel.setBounds (inset, inset, width - bandWidth, bandHeight);

    // Continuing the example: the gap is 8 and rows start at y 68 with 116 pixels left. Row 1 gets
    // 88 plus an 8 gap, row 2 the last 20, and rows 3 and 4 get zero height. No gap follows the
    // last row.
    const int gapBelowTitle = juce::jmin (height - bandHeight, titleGap);
    int y = inset + bandHeight + gapBelowTitle;
    int remaining = height - bandHeight - gapBelowTitle;

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const int h = juce::jmin (remaining, rowHeight);
        rows[i]->setBounds (inset, y, width, h);
        const int gap = i + 1 < rows.size() ? juce::jmin (remaining - h, rowGap) : 0;
        remaining -= h + gap;
        y += h + gap;
    }
}
} // namespace orvanth::ui::widgets
