/*
 * Checks the browser's pure helpers without building any component. These are the sidebar list
 * built from a catalogue, filtering and ordering of entries, the hit tests that map a point to a
 * row, an AUDITION box or a sidebar entry, the scroll offset that keeps a stepped-to row visible,
 * and the lookup of an entry's category. Most cases are tables of inputs and expected results,
 * with the geometry given in the numbers the view uses: rows 96 pixels tall and sidebar entries 44
 * tall, both from y 84. Ordering and search run on a small four-preset manifest whose names differ
 * in case and in numbering.
 */
#include "core/presets/PresetCatalogue.h"
#include "support/TestCatalogue.h"
#include "ui/browser/BrowserModel.h"

#include <gtest/gtest.h>

using namespace orvanth::ui::views;

namespace
{
juce::StringArray namesOf (const std::vector<EntryPointer>& rows)
{
    juce::StringArray names;
    for (auto* row : rows)
        names.add (row->displayName);
    return names;
}

// The presets are listed out of name order, so catalogue order and name order differ, and only Pad
// 2's description contains "REESE".
const char* const orderManifest = R"(<?xml version="1.0" encoding="UTF-8"?>
<presetManifest version="1">
  <category id="pads" name="PADS" displayCount="9">
    <preset xml="init_clean.xml" displayName="pad 10"><description>wide and slow</description></preset>
    <preset xml="init_shape.xml" displayName="Pad 2"><description>a REESE underneath</description></preset>
    <preset xml="init_reese.xml" displayName="pad 1"><description>plain</description></preset>
    <preset xml="init_sub.xml" displayName="Alpha"><description>first by name</description></preset>
  </category>
</presetManifest>)";
} // namespace

TEST (BrowserModel, SidebarHasAllThenEveryCategoryWithItsCount)
{
    const orvanth::presets::Catalogue catalogue;
    const auto entries = buildSidebarEntries (catalogue);

    struct Line
    {
        const char* id;
        const char* label;
        int count;
    };
    // The category counts add up to the ALL entry: 4 + 3 + 4 + 4 + 4 + 2 + 12 + 10 + 13 + 4 + 8 =
    // 68.
    const std::vector<Line> expected {
        { "__all__", "ALL", 68 }, { "init", "INIT", 4 }, { "bass-reese", "BASS \xc2\xb7 REESE", 3 },
        { "bass-sub", "BASS \xc2\xb7 SUB", 4 }, { "bass-mid", "BASS \xc2\xb7 MID", 4 },
        { "bass-motion", "BASS \xc2\xb7 MOTION", 4 }, { "bass-resonant", "BASS \xc2\xb7 RESONANT", 2 },
        { "leads", "LEADS", 12 }, { "plucks", "PLUCKS", 10 }, { "textures", "TEXTURES \xc2\xb7 PADS", 13 },
        { "percussion", "PERCUSSION", 4 }, { "fx", "FX", 8 },
    };
    ASSERT_EQ (entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (entries[i].id, expected[i].id);
        EXPECT_EQ (entries[i].label, juce::String::fromUTF8 (expected[i].label));
        EXPECT_EQ (entries[i].count, expected[i].count);
        EXPECT_EQ ((int) entries[i].entries.size(), expected[i].count);
    }
    EXPECT_EQ (entries[0].entries, catalogue.allEntries());
    EXPECT_EQ (entries[2].entries.front()->xml, "reese_classic.xml");
}

TEST (BrowserModel, NameOrderIsNaturalAndIgnoresCaseRecentIsCatalogueOrder)
{
    const TestCatalogue catalogue (orderManifest);
    const auto source = catalogue->allEntries();

    // Natural order compares digits as numbers and ignores case, so "pad 1" comes before "Pad 2"
    // and "pad 10" follows both; passing false keeps the manifest's order.
    EXPECT_EQ (namesOf (filterEntries (source, {}, true)), juce::StringArray ("Alpha", "pad 1", "Pad 2", "pad 10"));
    EXPECT_EQ (namesOf (filterEntries (source, {}, false)), juce::StringArray ("pad 10", "Pad 2", "pad 1", "Alpha"));
}

TEST (BrowserModel, SearchMatchesNamesThenDescriptionsIgnoringCase)
{
    const TestCatalogue catalogue (orderManifest);
    const auto source = catalogue->allEntries();

    struct Case
    {
        const char* query;
        juce::StringArray names;
    };
    // Queries are trimmed and matched as parts of names, so "PAD 1" also finds "pad 10"; "reese"
    // matches no name and finds Pad 2 through its description.
    for (const auto& c : { Case { "   ", { "Alpha", "pad 1", "Pad 2", "pad 10" } }, Case { "PAD 1", { "pad 1", "pad 10" } },
                           Case { "  pad 1 ", { "pad 1", "pad 10" } }, Case { "reese", { "Pad 2" } },
                           Case { "REESE", { "Pad 2" } }, Case { "nothing like it", {} } })
        EXPECT_EQ (namesOf (filterEntries (source, c.query, true)), c.names) << c.query;

    std::vector<EntryPointer> withNull { nullptr, source[0] };
    // A null entry in the source is dropped rather than returned.
    EXPECT_EQ (filterEntries (withNull, {}, false).size(), 1u);
}

TEST (BrowserModel, RowAndAuditionHitBoxes)
{
    struct Case
    {
        juce::Point<int> point;
        int offset, row;
        bool audition;
    };
    // With three rows, the list spans x 24 to 635 and each row is 96 pixels tall from y 84, so y
    // 179 is the last line of row 0 and y 180 the first of row 1. The AUDITION box spans x 482 to
    // 577 and lies 26 to 69 pixels into a row: (500, 206) is 122 below 84, which is row 1 and 26
    // into it. An offset shifts content up, so at offset 100 the point y 84 lands 4 pixels into
    // row 1; y 400 lands 316 down, in row 3, past the three rows.
    for (const auto& c : { Case { { 24, 84 }, 0, 0, false }, Case { { 23, 100 }, 0, -1, false }, Case { { 636, 100 }, 0, -1, false },
                           Case { { 635, 179 }, 0, 0, false }, Case { { 635, 180 }, 0, 1, false }, Case { { 100, 83 }, 0, -1, false },
                           Case { { 482, 110 }, 0, 0, true }, Case { { 481, 110 }, 0, 0, false }, Case { { 577, 153 }, 0, 0, true },
                           Case { { 578, 153 }, 0, 0, false }, Case { { 500, 154 }, 0, 0, false }, Case { { 500, 109 }, 0, 0, false },
                           Case { { 500, 206 }, 0, 1, true }, Case { { 500, 110 }, 96, 1, true }, Case { { 500, 84 }, 100, 1, false },
                           Case { { 500, 400 }, 0, -1, false } })
    {
        // rowAt gives -1 outside the rows, and isInAuditionBox must then answer false for that -1.
        const int row = rowAt (c.point, 3, c.offset);
        EXPECT_EQ (row, c.row) << c.point.toString() << " offset " << c.offset;
        EXPECT_EQ (isInAuditionBox (c.point, row, c.offset), c.audition) << c.point.toString() << " offset " << c.offset;
    }
}

TEST (BrowserModel, KeyboardSteppingKeepsTheRowInsideTheBand)
{
    // A 900-pixel list shows rows from 84 down to 856: seven whole rows and a part.
    struct Case
    {
        int row, offset, height, expected;
    };
    // Row 8 from offset 0 has its bottom at 84 + 8 * 96 + 96 = 948, which must come up to 856, so
    // the offset becomes 92. Row 1 from offset 188 would have its top at 84 + 96 − 188 = −8, so
    // the offset drops to 96 to put it back at 84. Row 3 at offset 188 is already inside and
    // leaves the offset alone. In a 100-pixel list, row 2's bottom at 372 must reach 56, which
    // gives 316.
    for (const auto& c : { Case { 1, 0, 900, 0 }, Case { 7, 0, 900, 0 }, Case { 8, 0, 900, 92 }, Case { 9, 92, 900, 188 },
                           Case { 3, 188, 900, 188 }, Case { 1, 188, 900, 96 }, Case { 0, 96, 900, 0 },
                           Case { 2, 0, 100, 316 } })
        EXPECT_EQ (scrollOffsetToShow (c.row, c.offset, c.height), c.expected) << c.row << " from " << c.offset;

    for (int row = 0; row < 68; ++row)
    {
        const int offset = scrollOffsetToShow (row, 0, 900);
        const int bottom = 84 + 96 * row - offset + 96;
        // Every row, stepped to from the top, must end at or above the band's lower edge, 44
        // pixels above the list's bottom.
        EXPECT_LE (bottom, 900 - 44) << row;
    }
}

TEST (BrowserModel, SidebarHitBoxes)
{
    // Sidebar entries span x 24 to 179 and are 44 tall from y 84, so y 128 starts entry 1, and y
    // 84 + 44 * 12 lies below the twelfth and last entry.
    for (auto [point, entry] : { std::pair { juce::Point<int> { 24, 84 }, 0 }, { { 179, 127 }, 0 }, { { 179, 128 }, 1 },
                                 { { 180, 100 }, -1 }, { { 23, 100 }, -1 }, { { 100, 83 }, -1 }, { { 100, 84 + 44 * 11 }, 11 },
                                 { { 100, 84 + 44 * 12 }, -1 } })
        EXPECT_EQ (sidebarEntryAt (point, 12), entry) << point.toString();
}

TEST (BrowserModel, CategoryNameIsFoundByTheEntryItself)
{
    const orvanth::presets::Catalogue catalogue;
    EXPECT_EQ (categoryNameOf (catalogue, catalogue.findByXml ("tine_ep.xml")), "PLUCKS");
    EXPECT_EQ (categoryNameOf (catalogue, nullptr), "");

    const orvanth::presets::Catalogue::Entry copy = *catalogue.findByXml ("tine_ep.xml");
    // Entries are matched by address, so a copy with equal contents finds no category, and a null
    // entry gives an empty name.
    EXPECT_EQ (categoryNameOf (catalogue, &copy), "") << "an equal entry elsewhere is not that entry";
}
