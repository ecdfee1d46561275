/*
 * Draws and drives the browser's preset list: a search box and sort button above a band of
 * fixed-height rows. Each row shows a number, name, description, an optional FLAGSHIP badge and an
 * AUDITION box. The state is rows, selected, auditioning, the two hover indices and scrollOffset.
 * paint only reads these; the mouse handlers and moveSelection change them, repaint, and report
 * through onSelect, onActivate and onAudition. Row indices are positions in rows, with -1 meaning
 * none.
 */
#include "ui/browser/PresetList.h"

#include "ui/style/Palette.h"
#include "ui/style/StyleKit.h"

namespace orvanth::ui::views
{
namespace
{
constexpr auto searchFontRole = FontRole::body;
constexpr auto numberFontRole = FontRole::caption;
constexpr auto nameFontRole = FontRole::body;
constexpr auto descriptionFontRole = FontRole::smallBody;
constexpr auto badgeFontRole = FontRole::caption;
constexpr auto emptyFontRole = FontRole::body;

// The search box and sort button sit at fixed pixel bounds. The hairline at 68 runs along the
// bottom edge of both, since 24 + 44 = 68.
constexpr int searchIndentLeft = 12;
constexpr int searchIndentTop = 8;
const juce::Rectangle<int> searchBounds { 24, 24, 508, 44 };
const juce::Rectangle<int> sortBounds { 540, 24, 96, 44 };
constexpr int hairlineY = 68;
constexpr int emptyTextTop = 112;
constexpr float corner = 2.0f;
constexpr float selectionAlpha = 0.3f;
constexpr float auditionFillAlpha = 0.18f;
constexpr float auditionHoverOutlineAlpha = 0.4f;
constexpr float auditionHoverBrighten = 0.1f;

// Places inside a row, relative to the row's top.
const juce::Rectangle<int> numberArea { 40, 33, 44, 22 };
const juce::Rectangle<int> nameArea { 92, 18, 302, 22 };
const juce::Rectangle<int> descriptionArea { 92, 40, 302, 22 };
const juce::Rectangle<int> badgeArea { 378, 33, 88, 22 };
} // namespace

// Returning false lets the key travel on to the parent components. With Shift, Ctrl or Alt held,
// the same keys still reach the text editor.
bool PresetList::SearchBox::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const int code = key.getKeyCode();
    const bool plain = ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown());
    if (plain && (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey || code == juce::KeyPress::returnKey
                  || code == juce::KeyPress::escapeKey))
        return false;
    return juce::TextEditor::keyPressed (key);
}

PresetList::PresetList()
{
    searchBox.setMultiLine (false);
    searchBox.setFont (getFont (searchFontRole));
    searchBox.setIndents (searchIndentLeft, searchIndentTop);
    applyPaletteColours();
    // Fires on every edit, so the search is reported on each keystroke.
    searchBox.onTextChange = [this]
    {
        if (onSearchChanged)
            onSearchChanged (searchBox.getText());
    };
    addAndMakeVisible (searchBox);

    sortButton.onClick = [this]
    {
        if (onSortClicked)
            onSortClicked();
    };
    addAndMakeVisible (sortButton);
}

void PresetList::applyPaletteColours()
{
    searchBox.setTextToShowWhenEmpty (juce::String::fromUTF8 ("search presets\xe2\x80\xa6"), Palette[textTertiary]);
    searchBox.setColour (juce::TextEditor::backgroundColourId, Palette[bgSurface]);
    searchBox.setColour (juce::TextEditor::textColourId, Palette[textPrimary]);
    // Passing true recolours text already typed as well as text typed later.
    searchBox.applyColourToAllText (Palette[textPrimary], true);
    searchBox.setColour (juce::TextEditor::outlineColourId, Palette[borderHair]);
    searchBox.setColour (juce::TextEditor::focusedOutlineColourId, Palette[accentPrimary]);
    searchBox.setColour (juce::TextEditor::highlightColourId, Palette[accentPrimary].withAlpha (selectionAlpha));
    searchBox.setColour (juce::TextEditor::highlightedTextColourId, Palette[textPrimary]);
    searchBox.setColour (juce::CaretComponent::caretColourId, Palette[accentPrimary]);
}

void PresetList::setRows (std::vector<EntryPointer> newRows)
{
    rows = std::move (newRows);
    // Selecting the first row keeps the keys working at once after a new search. An empty list has
    // no selection.
    selected = rows.empty() ? -1 : 0;
    auditioning = -1;
    // A shorter list could otherwise lie wholly above the drawn band, its selected
    // row out of sight and out of reach.
    scrollOffset = 0;
    repaint();
}

bool PresetList::moveSelection (int delta)
{
    if (rows.empty())
        return false;

    // The target is clamped without wrapping. For example, from row 2 a delta of -5 gives 0, and
    // with 10 rows, from row 8 a delta of +5 gives 9.
    const int target = selected + delta < 0 ? 0 : juce::jmin ((int) rows.size() - 1, selected + delta);
    if (target == selected)
        return false;

    selected = target;
    // The offset is only moved as far as scrollOffsetToShow decides for the new row and the
    // current height.
    scrollOffset = scrollOffsetToShow (target, scrollOffset, getHeight());
    repaint();
    return true;
}

void PresetList::setAuditioning (int row)
{
    // A value that matches no row, such as -1, shows no audition mark.
    auditioning = row;
    repaint();
}

void PresetList::paint (juce::Graphics& g)
{
    g.fillAll (Palette[bgGround]);
    g.setColour (Palette[borderHair]);
    g.fillRect (0, hairlineY, getWidth(), 1);

    // An empty list draws only its message below the hairline, where the rows would start.
    if (rows.empty())
    {
        g.setColour (Palette[textTertiary]);
        g.setFont (getFont (emptyFontRole));
        g.drawText ("No presets match the search.", juce::Rectangle<int> (0, emptyTextTop, getWidth(), juce::jmax (0, getHeight() - emptyTextTop)),
                    juce::Justification::centredTop, true);
        return;
    }

    // Every row is passed to paintRow, which skips those outside the band.
    for (int i = 0; i < (int) rows.size(); ++i)
        paintRow (g, i);
}

void PresetList::paintRow (juce::Graphics& g, int i)
{
    using namespace geometry;
    // Rows stack rowHeight apart from rowsTop and shift up by scrollOffset. A row is skipped only
    // when it lies wholly above rowsTop or starts at or below the band's bottom, so partly visible
    // rows are still drawn.
    const int rowY = rowsTop + rowHeight * i - scrollOffset;
    if (rowY + rowHeight <= rowsTop || rowY >= getHeight() - bandBottomMargin)
        return;

    const auto* entry = rows[(size_t) i];
    const juce::Rectangle<int> rowBox (rowLeft, rowY, rowWidth, rowHeight);

    // Selection is drawn in preference to hover on the same row.
    if (i == selected)
    {
        g.setColour (Palette[activeVeil]);
        g.fillRect (rowBox);
        g.setColour (Palette[accentSelection]);
        g.drawRect (rowBox, 1);
    }
    else if (i == hoverRow)
    {
        g.setColour (Palette[hoverVeil]);
        g.fillRect (rowBox);
    }

    g.setColour (Palette[textTertiary]);
    g.setFont (getFont (numberFontRole));
    // Numbers are 1-based with at least two digits: index 0 shows "01" and index 99 shows "100".
    g.drawText (juce::String::formatted ("%02d", i + 1), numberArea.translated (0, rowY),
                juce::Justification::centredLeft, true);

    // A null entry shows only its number.
    if (entry == nullptr)
        return;

    // Entries that cannot be loaded have their name drawn in the dimmer secondary text colour.
    g.setColour (Palette[entry->available ? textPrimary : textSecondary]);
    g.setFont (getFont (nameFontRole));
    g.drawText (entry->displayName, nameArea.translated (0, rowY), juce::Justification::centredLeft, true);

    g.setColour (Palette[textTertiary]);
    g.setFont (getFont (descriptionFontRole));
    g.drawText (entry->description, descriptionArea.translated (0, rowY), juce::Justification::centredLeft, true);

    if (entry->flagship)
    {
        g.setColour (Palette[accentPrimary]);
        const auto badge = badgeArea.translated (0, rowY).toFloat();
        g.drawRoundedRectangle (badge.getX() + 0.5f, badge.getY() + 0.5f, badge.getWidth() - 1.0f, badge.getHeight() - 1.0f,
                                corner, 1.0f);
        g.setFont (getFont (badgeFontRole));
        g.drawText ("FLAGSHIP", badgeArea.translated (0, rowY), juce::Justification::centred, true);
    }

    const int boxY = rowY + auditionTop;
    juce::Colour fill, outline, text;
    // The auditioning look wins over the hover look for the same box.
    if (i == auditioning)
    {
        fill = Palette[accentPrimary].withAlpha (auditionFillAlpha);
        outline = Palette[accentPrimary];
        text = Palette[accentPrimary];
    }
    else if (i == hoverAudition)
    {
        fill = Palette[bgSurface2].brighter (auditionHoverBrighten);
        outline = Palette[accentPrimary].withAlpha (auditionHoverOutlineAlpha);
        text = Palette[textPrimary];
    }
    else
    {
        fill = Palette[bgSurface2];
        outline = Palette[borderHair];
        text = Palette[textSecondary];
    }

    const juce::Rectangle<int> box (auditionLeft, boxY, auditionWidth, auditionHeight);
    g.setColour (fill);
    g.fillRoundedRectangle (box.toFloat(), corner);
    g.setColour (outline);
    // The outline is inset by half a pixel so that the 1-pixel stroke falls on whole pixels.
    g.drawRoundedRectangle ((float) auditionLeft + 0.5f, (float) boxY + 0.5f, (float) auditionWidth - 1.0f,
                            (float) auditionHeight - 1.0f, corner, 1.0f);
    g.setColour (text);
    g.setFont (getFont (badgeFontRole));
    g.drawText ("AUDITION", box, juce::Justification::centred, true);
}

void PresetList::resized()
{
    searchBox.setBounds (searchBounds);
    sortButton.setBounds (sortBounds);
}

void PresetList::mouseDown (const juce::MouseEvent& event)
{
    const auto p = event.getPosition();
    const int row = rowAt (p, (int) rows.size(), scrollOffset);
    if (row < 0)
        return;

    // A click on the AUDITION box toggles the mark: clicking the row already auditioning clears
    // it. onAudition is still called with the row, and the selection does not change.
    if (isInAuditionBox (p, row, scrollOffset))
    {
        auditioning = auditioning == row ? -1 : row;
        repaint();
        if (onAudition)
            onAudition (row);
        return;
    }

    // Clicking the row that is already selected reports nothing.
    if (row == selected)
        return;

    selected = row;
    repaint();
    if (onSelect)
        onSelect (row);
}

void PresetList::mouseDoubleClick (const juce::MouseEvent& event)
{
    const auto p = event.getPosition();
    const int row = rowAt (p, (int) rows.size(), scrollOffset);
    // The first click of a double click has already selected the row through mouseDown. A double
    // click on the AUDITION box is not an activation.
    if (row >= 0 && ! isInAuditionBox (p, row, scrollOffset) && onActivate)
        onActivate (row);
}

void PresetList::setHover (int row, int auditionRow)
{
    // Returning early skips a repaint on every move that stays within the same row and box.
    if (row == hoverRow && auditionRow == hoverAudition)
        return;
    hoverRow = row;
    hoverAudition = auditionRow;
    setMouseCursor (row >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void PresetList::mouseMove (const juce::MouseEvent& event)
{
    const auto p = event.getPosition();
    const int row = rowAt (p, (int) rows.size(), scrollOffset);
    // The audition box is marked as hovered only while the pointer is inside that row's box.
    setHover (row, isInAuditionBox (p, row, scrollOffset) ? row : -1);
}

void PresetList::mouseExit (const juce::MouseEvent&)
{
    // Leaving the component clears both hover marks and restores the normal cursor.
    setHover (-1, -1);
}
} // namespace orvanth::ui::views
