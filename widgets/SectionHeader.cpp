/*
 * Lays out and paints a one-row header with the title at the left and, when the badge text is not
 * empty, a measured badge slot at the right edge. computeTitleArea derives both areas from the
 * current width and texts, and paint stores the badge area so getBadgeBounds can report it. The
 * mouse handlers keep the normal cursor and clear the tooltip. SectionTitle switches to the title
 * font and passes every mouse event through.
 */
#include "SectionHeader.h"

#include "WidgetTheme.h"

#include <cmath>

namespace kivrel::widgets
{

SectionHeader::SectionHeader() : titleFontRole (headingFont)
{
    setSize (defaultWidth, rowHeight);
}

SectionHeader::~SectionHeader() = default;

void SectionHeader::setTitleText (const juce::String& text)
{
    titleText = text;
    repaint();
}

void SectionHeader::setBadgeText (const juce::String& text)
{
    badgeText = text;
    repaint();
}

void SectionHeader::setTitleFontRole (int role)
{
    if (role == titleFontRole)
        return;

    titleFontRole = role;
    repaint();
}

// The badge width is its upper-cased caption text, rounded up, plus padding, capped at half the
// width. The title gets the rest minus the gap, or 0 if nothing is left. For example, at width 420
// with text measuring 30.2: the badge is 31+4=35 wide at x 385, and the title is 381 wide.
juce::Rectangle<int> SectionHeader::computeTitleArea (juce::Rectangle<int>& badgeArea) const
{
    const auto w = getWidth();
    // Height is capped at rowHeight, so in a taller header the text stays in the top 44 px.
    const auto row = juce::jmin (getHeight(), rowHeight);
    auto titleWidth = w;
    badgeArea = {};

    if (badgeText.isNotEmpty())
    {
        const auto measured = (int) std::ceil (measureTextWidth (fontForRole (captionFont), badgeText.toUpperCase()));
        const auto badgeWidth = juce::jmin (measured + badgePadding, w / 2, w);
        badgeArea = { w - badgeWidth, 0, badgeWidth, row };
        titleWidth = w - badgeWidth > titleGap ? w - badgeWidth - titleGap : 0;
    }

    return { 0, 0, titleWidth, row };
}

void SectionHeader::paint (juce::Graphics& g)
{
    // badgeBounds is refreshed here, so it reflects the size and texts at the last paint.
    const auto titleArea = computeTitleArea (badgeBounds);

    if (! badgeBounds.isEmpty())
        drawText (g, captionFont, badgeText, badgeBounds, panelTextColour (*this, textTertiary), juce::Justification (34));

    // Only the title font role draws in the primary text colour; every other role uses the
    // tertiary one.
    drawText (g, titleFontRole, titleText, titleArea,
              panelTextColour (*this, titleFontRole == titleFont ? textPrimary : textTertiary), juce::Justification (33));
}

void SectionHeader::mouseMove (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
    setTooltip ({});
}

void SectionHeader::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
    setTooltip ({});
}

void SectionHeader::mouseDown (const juce::MouseEvent&) {}

SectionTitle::SectionTitle (const juce::String& title)
{
    setTitleFontRole (titleFont);
    setTitleText (title);
    // Neither the title nor its children take clicks.
    setInterceptsMouseClicks (false, false);
}

} // namespace kivrel::widgets
