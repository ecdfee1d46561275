#pragma once

#include "ui/browser/BrowserButton.h"
#include "ui/browser/BrowserModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvanth::ui::views
{
/** The browser's list of presets with its search box and sort button. Rows are
    selected by click or by keys (which scroll the selection into view), activated by
    a double click and auditioned through their AUDITION box. */
class PresetList : public juce::Component
{
public:
    /** The search box. Plain Up, Down, Return and Escape are left to the browser, so
        that the list can be stepped, loaded and closed while typing. */
    class SearchBox : public juce::TextEditor
    {
    public:
        bool keyPressed (const juce::KeyPress& key) override;
    };

    PresetList();

    std::function<void (int)> onSelect, onActivate, onAudition;
    std::function<void (const juce::String&)> onSearchChanged;
    std::function<void()> onSortClicked;

    /** New rows: the first is selected (none when empty), the audition mark is
        cleared and the list scrolls back to its top. */
    void setRows (std::vector<EntryPointer> newRows);
    const std::vector<EntryPointer>& getRows() const noexcept { return rows; }
    int getRowCount() const noexcept { return (int) rows.size(); }

    /** Moves the selection by delta rows, without wrapping, scrolling it into view;
        false when nothing changed. */
    bool moveSelection (int delta);

    int getSelected() const noexcept { return selected; }
    int getAuditioning() const noexcept { return auditioning; }
    void setAuditioning (int row);
    int getHoverRow() const noexcept { return hoverRow; }
    int getHoverAudition() const noexcept { return hoverAudition; }
    int getScrollOffset() const noexcept { return scrollOffset; }

    /** Gives the search box the palette's current colours (after a theme change). */
    void applyPaletteColours();

    juce::TextEditor& getSearchBox() noexcept { return searchBox; }
    BrowserButton& getSortButton() noexcept { return sortButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

private:
    void paintRow (juce::Graphics& g, int index);
    void setHover (int row, int auditionRow);

    std::vector<EntryPointer> rows;
    int selected = -1;
    int auditioning = -1;
    int hoverAudition = -1;
    int hoverRow = -1;
    int scrollOffset = 0;
    SearchBox searchBox;
    BrowserButton sortButton { BrowserButton::textKind, juce::String::fromUTF8 ("SORT \xc2\xb7 A\xe2\x86\x92Z") };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetList)
};
} // namespace orvanth::ui::views
