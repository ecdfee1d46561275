/*
 * Holds the browser's pure helpers. They turn the catalogue into sidebar lines, filter and sort
 * rows, map entries back to categories, and hit-test points against the fixed list and sidebar
 * geometry. The rows and lines hold pointers into the catalogue's own entries. The catalogue must
 * therefore outlive them and must not have its entry vectors changed while they exist. The
 * geometry functions take a scroll offset, so that one layout serves both painting and mouse
 * handling.
 */
#include "ui/browser/BrowserModel.h"

#include <algorithm>

namespace orvanth::ui::views
{
namespace
{
/** The list's height outside the band where rows are kept visible: the 84 pixels
    above the first row and the 44 below the band. */
constexpr int hiddenHeight = geometry::rowsTop + geometry::bandBottomMargin; // 128
} // namespace

std::vector<SidebarEntry> buildSidebarEntries (const presets::Catalogue& catalogue)
{
    std::vector<SidebarEntry> result;

    // "ALL" always comes first, at index 0, and its count comes from the catalogue total instead
    // of from a sum of the categories.
    SidebarEntry all { allEntriesId, "ALL", catalogue.totalEntryCount(), catalogue.allEntries() };
    result.push_back (std::move (all));

    for (const auto& category : catalogue.categories)
    {
        SidebarEntry line { category.id, category.name, (int) category.entries.size(), {} };
        // These pointers are addresses of the catalogue's own elements, which categoryNameOf later
        // compares by identity.
        for (const auto& entry : category.entries)
            line.entries.push_back (&entry);
        result.push_back (std::move (line));
    }
    return result;
}

std::vector<EntryPointer> filterEntries (const std::vector<EntryPointer>& source, const juce::String& query, bool sortByName)
{
    // A query of only spaces trims to empty and keeps every non-null entry.
    const auto needle = query.trim().toLowerCase();

    std::vector<EntryPointer> rows;
    for (auto* entry : source)
    {
        if (entry == nullptr)
            continue;
        if (needle.isEmpty() || entry->displayName.toLowerCase().contains (needle)
            || entry->description.toLowerCase().contains (needle))
            rows.push_back (entry);
    }

    // A stable sort keeps catalogue order among names that compare equal. The natural comparison
    // orders embedded numbers by value, so "Bass 2" comes before "Bass 10".
    if (sortByName)
        std::stable_sort (rows.begin(), rows.end(), [] (EntryPointer a, EntryPointer b)
                          { return a->displayName.compareNatural (b->displayName, false) < 0; });
    return rows;
}

juce::String categoryNameOf (const presets::Catalogue& catalogue, EntryPointer entry)
{
    if (entry == nullptr)
        return {};

    // The search compares addresses, not contents, so an equal entry held elsewhere is never
    // matched.
    for (const auto& category : catalogue.categories)
        for (const auto& candidate : category.entries)
            if (&candidate == entry)
                return category.name;
    return {};
}

int rowAt (juce::Point<int> point, int rowCount, int scrollOffset)
{
    using namespace geometry;
    // Points left or right of the row column miss, even if their height falls inside a row.
    if (point.x < rowLeft || point.x >= rowLeft + rowWidth)
        return -1;

    for (int i = 0; i < rowCount; ++i)
    {
        // Row i spans 96 pixels, starting 84 pixels down, less the scroll. With no scroll, y
        // 84–179 is row 0 and 180–275 is row 1; with a scroll of 96, y 84 is row 1.
        const int top = rowsTop + rowHeight * i - scrollOffset;
        if (point.y >= top && point.y < top + rowHeight)
            return i;
    }
    return -1;
}

bool isInAuditionBox (juce::Point<int> point, int row, int scrollOffset)
{
    using namespace geometry;
    if (row < 0)
        return false;
    // The audition box starts 26 pixels into its row and is 44 tall. For row 0 with no scroll it
    // covers y 110–153 and x 482–577.
    const int top = rowsTop + rowHeight * row - scrollOffset + auditionTop;
    return point.x >= auditionLeft && point.x < auditionLeft + auditionWidth && point.y >= top
           && point.y < top + auditionHeight;
}

int scrollOffsetToShow (int row, int currentOffset, int listHeight)
{
    using namespace geometry;
    // Row tops here are content positions without rowsTop. The visible band is the list height
    // minus the 128 hidden pixels.
    const int top = row * rowHeight;
    int offset = currentOffset;
    if (top < offset)
        offset = top;
    else if (top + rowHeight > offset + listHeight - hiddenHeight)
        offset = top + rowHeight + hiddenHeight - listHeight;
    return juce::jmax (0, offset);
}

int sidebarEntryAt (juce::Point<int> point, int entryCount)
{
    using namespace geometry;
    if (point.x < sidebarEntryLeft || point.x >= sidebarEntryLeft + sidebarEntryWidth)
        return -1;

    for (int i = 0; i < entryCount; ++i)
    {
        const int top = rowsTop + sidebarEntryHeight * i;
        if (point.y >= top && point.y < top + sidebarEntryHeight)
            return i;
    }
    return -1;
}
} // namespace orvanth::ui::views
