/*
 * Turns a vertical slider into a captioned value chip. configure sets a 0..1 range, velocity-based
 * drag, no text box and the default size. paint draws the frame, optional chevrons, a caption row
 * and the text that valueToText gives for the value. The parameter binding is an owned
 * SliderAttachment; the drag flag lets the destructor and attach end a running drag through
 * finishSliderDrag before the attachment is released.
 */
#include "ValueChip.h"

#include "SliderDrag.h"
#include "WidgetTheme.h"

namespace kivrel::widgets
{

ValueChip::ValueChip (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, const juce::String& text)
    : caption (text)
{
    configure();
    updateTitle();
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterID, *this);
}

// The chip stays unbound until attach is called.
ValueChip::ValueChip()
{
    configure();
}

ValueChip::~ValueChip()
{
    // A drag cut short here still closes its gesture through the attachment.
    if (valueDragActive)
        finishSliderDrag (*this);

    // The attachment is released only after the drag is finished, so the closing gesture still
    // reaches it.
    attachment.reset();
}

void ValueChip::configure()
{
    setSliderStyle (juce::Slider::LinearVertical);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setRange (0.0, 1.0, 0.0);
    setVelocityBasedMode (true);
    // A sensitivity of 0.25 slows the drag, with a threshold of 1 and no offset; ctrl or alt is
    // passed as the mode-change modifier.
    setVelocityModeParameters (velocitySensitivity, 1, 0.0, false,
                               (juce::ModifierKeys::Flags) (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier));
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setSize (defaultWidth, defaultHeight);
}

void ValueChip::attach (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID)
{
    // The old attachment goes first: while it lives, the new binding's first update of the
    // slider would be written back into the old parameter.
    if (valueDragActive)
        finishSliderDrag (*this);

    attachment.reset();
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterID, *this);
}

void ValueChip::updateTitle()
{
    // A non-empty accessible title takes precedence over the caption.
    setTitle (accessibleTitle.isNotEmpty() ? accessibleTitle : caption);
}

void ValueChip::setAccessibleTitle (const juce::String& text)
{
    accessibleTitle = text;
    updateTitle();
    repaint();
}

void ValueChip::setShowArrows (bool shouldShow)
{
    if (showArrows == shouldShow)
        return;

    showArrows = shouldShow;
    repaint();
}

void ValueChip::setValueToText (std::function<juce::String (double)> function)
{
    // An empty function restores the default, so valueToText is never empty when paint calls it.
    valueToText = function ? std::move (function) : std::function<juce::String (double)> (defaultValueToText);
    repaint();
}

bool ValueChip::drawsArrows() const noexcept
{
    // This must match the test in paint. For example, at the default width of 87 the inner width
    // is 71, which is over 12, so arrows are drawn; at width 20 the inner width is 4, so they are
    // not.
    return showArrows && juce::jmax (getWidth() - 2 * innerInset, 0) > arrowSpace;
}

void ValueChip::paint (juce::Graphics& g)
{
    const auto& theme = getTheme();
    const auto bounds = getLocalBounds().toFloat();
    const auto focused = hasKeyboardFocus (false);

    drawChipFrame (g, bounds, focused, false);

    auto inner = juce::Rectangle<int> (innerInset, 0, juce::jmax (getWidth() - 2 * innerInset, 0), getHeight());

    if (showArrows && inner.getWidth() > arrowSpace)
    {
        // Both chevrons sit 4 px inside the right edge, pointing up above the centre and down
        // below it.
        const auto ax = (float) inner.getRight() - 4.0f;
        const auto ay = (float) inner.getCentreY();
        juce::Path chevrons;
        chevrons.startNewSubPath (ax - 2.0f, ay - 4.0f);
        chevrons.lineTo (ax, ay - 6.0f);
        chevrons.lineTo (ax + 2.0f, ay - 4.0f);
        chevrons.startNewSubPath (ax - 2.0f, ay + 4.0f);
        chevrons.lineTo (ax, ay + 6.0f);
        chevrons.lineTo (ax + 2.0f, ay + 4.0f);
        g.setColour (theme.colour (textTertiary));
        g.strokePath (chevrons, juce::PathStrokeType (1.0f));
        // The arrow column is taken out of the text area so that text cannot overlap it, leaving
        // 71-12=59 at the default width.
        inner.setWidth (inner.getWidth() - arrowSpace);
    }

    if (caption.isNotEmpty())
    {
        // The caption takes up to 22 px at the top and the value gets the rest; at 44 high that is
        // 22 each.
        const auto captionRow = inner.removeFromTop (juce::jmin (inner.getHeight(), captionHeight));
        drawText (g, captionFont, caption, captionRow, theme.colour (textTertiary), juce::Justification::centred);
    }

    drawText (g, valueFont, valueToText (getValue()), inner, theme.colour (textPrimary), juce::Justification::centred);
}

} // namespace kivrel::widgets
