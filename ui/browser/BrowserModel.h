#pragma once

#include "core/presets/PresetCatalogue.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace orvanth::ui::views
{
/** A catalogue entry as the browser holds it: a pointer into the editor's catalogue. */
using EntryPointer = const presets::Catalogue::Entry*;

/** One line of the category sidebar. */
struct SidebarEntry
{
    juce::String id;
    juce::String label;
    int count = 0;
    std::vector<EntryPointer> entries;
};

/** Identifier of the sidebar's first line, which lists every entry. */
inline constexpr const char* allEntriesId = "__all__";

/** "ALL" with every entry, then one line per category in manifest order. */
std::vector<SidebarEntry> buildSidebarEntries (const presets::Catalogue& catalogue);

/** The rows for a category's entries: those whose name (or, failing that, whose
    description) contains the trimmed query, ignoring case; sorted by name in natural
    order ignoring case when sortByName is set, else in catalogue order. */
std::vector<EntryPointer> filterEntries (const std::vector<EntryPointer>& source, const juce::String& query, bool sortByName);

/** Name of the first category that holds this very entry; empty when none does. */
juce::String categoryNameOf (const presets::Catalogue& catalogue, EntryPointer entry);

/** Fixed geometry of the preset list and the sidebar, in the list's and the
    sidebar's own coordinates. */
namespace geometry
{
inline constexpr int rowsTop = 84;
inline constexpr int rowHeight = 96;
inline constexpr int rowLeft = 24;
inline constexpr int rowWidth = 612;
inline constexpr int bandBottomMargin = 44;
inline constexpr int auditionLeft = 482;
inline constexpr int auditionWidth = 96;
inline constexpr int auditionTop = 26;
inline constexpr int auditionHeight = 44;
inline constexpr int sidebarEntryLeft = 24;
inline constexpr int sidebarEntryWidth = 156;
inline constexpr int sidebarEntryHeight = 44;
} // namespace geometry

/** The list row under a point, or -1; rows are tested from the first. */
int rowAt (juce::Point<int> point, int rowCount, int scrollOffset);

/** True when the point lies in that row's AUDITION box. */
bool isInAuditionBox (juce::Point<int> point, int row, int scrollOffset);

/** The scroll offset that keeps a newly selected row inside the drawn band of a list
    of the given height, starting from the current offset; never negative. */
int scrollOffsetToShow (int row, int currentOffset, int listHeight);

/** The sidebar line under a point, or -1. */
int sidebarEntryAt (juce::Point<int> point, int entryCount);
} // namespace orvanth::ui::views
