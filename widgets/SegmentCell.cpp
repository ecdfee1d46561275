/*
 * Implements a toggle button sized from its upper-cased text in the heading font. It paints a
 * filled rounded cell with an outline, adds an accent bar along the top when on, and draws either
 * a stroked icon fitted into the inset area or the centred text. The width rule is static, so
 * callers can compute a width without a cell.
 */
#include "SegmentCell.h"

#include "WidgetTheme.h"

#include <cmath>

namespace kivrel::widgets
{

SegmentCell::SegmentCell (const juce::String& labelText) : juce::Button (labelText)
{
    setClickingTogglesState (true);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle (labelText);
    // The size is taken once from the text; later changes of the text do not resize the cell.
    setSize (getIdealWidth(), height);
    repaint();
}

SegmentCell::~SegmentCell() = default;

void SegmentCell::setIcon (juce::Path newIcon, juce::Rectangle<float> viewBox)
{
    icon = std::move (newIcon);
    iconViewBox = viewBox;
    repaint();
}

void SegmentCell::setIconInset (float inset)
{
    // A negative inset is treated as 0.
    inset = juce::jmax (inset, 0.0f);

    if (inset == iconInset)
        return;

    iconInset = inset;
    repaint();
}

int SegmentCell::idealWidthForTextWidth (float textWidth)
{
    // For example, text measuring 37.3 px gives 38+24=62. Text measuring 10 px gives 34, which is
    // raised to the 44 minimum.
    return juce::jmax (minimumWidth, (int) std::ceil (textWidth) + textPadding);
}

int SegmentCell::getIdealWidth() const
{
    return idealWidthForTextWidth (measureTextWidth (fontForRole (headingFont), getButtonText().toUpperCase()));
}

void SegmentCell::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& theme = getTheme();
    const auto on = getToggleState();
    const auto focused = hasKeyboardFocus (false);
    const auto bounds = getLocalBounds().toFloat();

    g.setColour (theme.colour (on ? surface : surface2));
    g.fillRoundedRectangle (bounds, 2.0f);

    g.setColour (theme.colour (focused ? accent : hair));
    // The outline turns to the accent colour on focus, and is 2 px wide while hovered, pressed or
    // focused, otherwise 1 px.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, bounds.getWidth() - 1.0f), juce::jmax (0.0f, bounds.getHeight() - 1.0f),
                            2.0f, (highlighted || down || focused) ? 2.0f : 1.0f);

    if (on)
    {
        g.setColour (theme.colour (accent));
        g.fillRect (0.0f, 0.0f, bounds.getWidth(), 2.0f);
    }

    auto content = theme.colour (on || highlighted ? textPrimary : textTertiary);

    // A disabled cell uses the disabled colour whatever its state.
    if (! isEnabled())
        content = theme.colour (textDisabled);

    // A view box with no width or height would divide by zero when scaling, so such a cell falls
    // back to its text.
    if (! icon.isEmpty() && iconViewBox.getWidth() > 0.0f && iconViewBox.getHeight() > 0.0f)
    {
        const auto aw = juce::jmax (bounds.getWidth() - 2.0f * iconInset, 0.0f);
        const auto ah = juce::jmax (bounds.getHeight() - 2.0f * iconInset, 0.0f);
        // A uniform scale fits the view box into the inset area, which is then centred. For
        // example, a 44×44 cell with inset 8 gives a 28×28 area; a 24×12 box scales by 28/24 to
        // 28×14, with tx 8 and ty 15.
        const auto scale = juce::jmin (ah / iconViewBox.getHeight(), aw / iconViewBox.getWidth());
        const auto tx = iconInset + aw / 2.0f - scale * iconViewBox.getWidth() / 2.0f;
        const auto ty = iconInset + ah / 2.0f - scale * iconViewBox.getHeight() / 2.0f;
        // The transform is applied to a copy, so the stored icon keeps its own coordinates.
        auto shape = icon;
        shape.applyTransform (juce::AffineTransform::scale (scale).translated (tx, ty));
        g.setColour (content);
        g.strokePath (shape, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        // An icon cell draws no text.
        return;
    }

    drawText (g, headingFont, getButtonText(), getLocalBounds(), content, juce::Justification::centred);
}

} // namespace kivrel::widgets
