/*
 * Draws the category sidebar and turns mouse input into selection and hover. paint draws a caption
 * and a hairline, then paintEntry draws each entry at rowsTop plus its index times the entry
 * height. The mouse handlers map a position to an entry through sidebarEntryAt. Painting and input
 * share the selected and hover indices. setSelected changes the selection without a callback,
 * while a click also calls onCategorySelected.
 */
#include "ui/browser/Sidebar.h"

#include "ui/style/Palette.h"
#include "ui/style/StyleKit.h"

#include <cmath>

namespace orvanth::ui::views
{
namespace
{
constexpr auto captionFontRole = FontRole::caption;
constexpr auto countFontRole = FontRole::readout;
const juce::Rectangle<int> captionArea { 24, 35, 156, 22 };
constexpr int hairlineY = 68;
constexpr int selectionBarWidth = 4;
constexpr int labelX = 36;
// The count sits at the box's right edge; the label takes the width left of it.
constexpr int countInset = 8;
// The count's text ends 8 px inside the right edge of the entry box.
constexpr int countRight = geometry::sidebarEntryLeft + geometry::sidebarEntryWidth - countInset;
constexpr int countWidth = 44;
constexpr int labelToCountGap = 8;

/** The part of an entry's line that its label may use: from the label's inset up to a gap
    before the count's text. */
juce::Rectangle<int> labelArea (int y, const juce::Font& countFont, const juce::String& count)
{
    // The count is measured in the font it is drawn with. For example, text 20.3 px wide gives
    // countLeft = countRight - 21, so the label gets countLeft - 8 - 36 px, never less than 0.
    const int countLeft = countRight - (int) std::ceil (countFont.getStringWidthFloat (count));
    return { labelX, y, juce::jmax (0, countLeft - labelToCountGap - labelX), geometry::sidebarEntryHeight };
}
} // namespace

Sidebar::Sidebar() = default;

void Sidebar::setEntries (std::vector<SidebarEntry> newEntries)
{
    entries = std::move (newEntries);
    repaint();
}

void Sidebar::setSelected (int index)
{
    selected = index;
    repaint();
}

void Sidebar::paint (juce::Graphics& g)
{
    g.fillAll (Palette[bgGround]);

    g.setColour (Palette[textTertiary]);
    g.setFont (getFont (captionFontRole));
    g.drawText ("CATEGORY", captionArea, juce::Justification::centredLeft, true);

    g.setColour (Palette[borderHair]);
    g.fillRect (0, hairlineY, getWidth(), 1);

    for (int i = 0; i < (int) entries.size(); ++i)
        paintEntry (g, i);
}

void Sidebar::paintEntry (juce::Graphics& g, int i)
{
    using namespace geometry;
    const int y = rowsTop + sidebarEntryHeight * i;
    const juce::Rectangle<int> box (sidebarEntryLeft, y, sidebarEntryWidth, sidebarEntryHeight);
    // Selection beats hover: a selected entry gets the surface fill and accent bar, and its count
    // is drawn brighter.
    const bool isSelected = i == selected;

    juce::Colour labelColour = Palette[textSecondary];
    if (isSelected)
    {
        g.setColour (Palette[bgSurface]);
        g.fillRect (box);
        g.setColour (Palette[accentSelection]);
        g.fillRect (box.withWidth (selectionBarWidth));
        labelColour = Palette[textPrimary];
    }
    else if (i == hover)
    {
        g.setColour (Palette[hoverVeil]);
        g.fillRect (box);
        labelColour = Palette[textPrimary];
    }

    const auto& entry = entries[(size_t) i];
    const auto count = juce::String (entry.count);
    const auto countFont = getFont (countFontRole);
    g.setColour (labelColour);
    g.setFont (getFont (captionFontRole));
    g.drawText (entry.label, labelArea (y, countFont, count), juce::Justification::centredLeft, true);

    g.setColour (Palette[isSelected ? textSecondary : textTertiary]);
    g.setFont (countFont);
    // The count's box is a fixed 44 px, right-aligned at countRight. labelArea uses the count's
    // real text width, so a short count leaves the label more room.
    g.drawText (count, juce::Rectangle<int> (countRight - countWidth, y, countWidth, sidebarEntryHeight),
                juce::Justification::centredRight, true);
}

void Sidebar::mouseDown (const juce::MouseEvent& event)
{
    const int i = sidebarEntryAt (event.getPosition(), (int) entries.size());
    // A click on no entry (a negative index) or on the entry already selected changes nothing and
    // fires no callback.
    if (i < 0 || i == selected)
        return;

    selected = i;
    repaint();
    if (onCategorySelected)
        onCategorySelected (i);
}

void Sidebar::setHover (int index)
{
    // Only a real change of entry resets the cursor and repaints, so moving within one entry costs
    // nothing.
    if (index == hover)
        return;
    hover = index;
    setMouseCursor (index >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void Sidebar::mouseMove (const juce::MouseEvent& event)
{
    setHover (sidebarEntryAt (event.getPosition(), (int) entries.size()));
}

void Sidebar::mouseExit (const juce::MouseEvent&)
{
    setHover (-1);
}
} // namespace orvanth::ui::views
