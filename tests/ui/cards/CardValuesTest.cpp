/*
 * Checks the card value helpers: the percent and signed-integer formatters, reading and writing a
 * parameter's real value through its normalisable range, and the choice submenu built from a
 * choice parameter. Each write check attaches a ParameterRecorder before writing, so it can count
 * the begin and end of change gestures as well as the value. submenusOf lists a built PopupMenu's
 * submenus, so a submenu's title and items can be read without opening it on screen.
 */
#include "core/processor/OrvanthAudioProcessor.h"
#include "support/WidgetTestProcessor.h"
#include "ui/cards/CardValues.h"

#include <gtest/gtest.h>

using namespace orvanth::ui::widgets;

namespace
{
// The sign formatSignedInt puts before a negative number when its third flag is set. With that
// flag clear, the same -7 gets an ASCII hyphen, as the two -7 cases below show.
const juce::String minus = juce::String::fromUTF8 ("\xe2\x88\x92");

/** The submenus a menu holds, as (name, items). */
std::vector<std::pair<juce::String, const juce::PopupMenu*>> submenusOf (const juce::PopupMenu& menu)
{
    std::vector<std::pair<juce::String, const juce::PopupMenu*>> found;
    // The iterator is not recursive, so only top-level items are visited, and items without a
    // submenu are skipped.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (auto* sub = it.getItem().subMenu.get())
            found.emplace_back (it.getItem().text, sub);
    return found;
}
} // namespace

TEST (CardValues, FormatTable)
{
    struct Case
    {
        juce::String text, expected;
    };
    // The second flag of formatPercent puts a space before the percent sign. Rounding goes half to
    // even: 12.5 gives 12 and 13.5 gives 14. The first flag of formatSignedInt adds a plus for
    // positive values but none for zero. The int minimum has no positive counterpart in int, so
    // its case checks that every digit still prints.
    const Case cases[] {
        { formatPercent (0.125, true), "12 %" },   // half to even
        { formatPercent (0.135, true), "14 %" },
        { formatPercent (-0.3, false), "-30%" },
        { formatPercent (0.5, false), "50%" },
        { formatPercent (0.0, true), "0 %" },
        { formatSignedInt (0, true, true), "0" },
        { formatSignedInt (7, true, false), "+7" },
        { formatSignedInt (7, false, false), "7" },
        { formatSignedInt (-7, false, true), minus + "7" },
        { formatSignedInt (-7, true, false), "-7" },
        { formatSignedInt (std::numeric_limits<int>::min(), false, false), "-2147483648" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.text, c.expected);
}

TEST (CardValues, ReadsAndWritesRealValuesThroughTheParametersRange)
{
    OrvanthAudioProcessor processor;
    auto& tree = processor.parameterTree;

    // An id with no parameter reads as 0 rather than failing.
    EXPECT_EQ (readRealValue (tree, "noSuchParameter"), 0.0f);

    auto* cutoff = tree.getParameter ("filterCutoff");
    cutoff->setValueNotifyingHost (0.5f);
    // A normalised 0.5 on the skewed cutoff range lands on the geometric mean of its ends: sqrt(20
    // x 20000) is about 632.5 Hz.
    EXPECT_NEAR (readRealValue (tree, "filterCutoff"), std::sqrt (20.0f * 20000.0f), 1.0f) << "the skewed centre";

    auto* detune = tree.getParameter ("osc2DetuneHz");
    ParameterRecorder recorder (*detune);
    // 25 lies above the range's top of 20, so the write is clamped and the normalised value is
    // exactly 1.
    writeRealValue (tree, "osc2DetuneHz", 25.0f);
    EXPECT_FLOAT_EQ (detune->getValue(), 1.0f) << "limited to 20";
    EXPECT_FLOAT_EQ (readRealValue (tree, "osc2DetuneHz"), 20.0f);
    // The value is already 20, yet the write still opens and closes a gesture, which makes two of
    // each in all.
    writeRealValue (tree, "osc2DetuneHz", 20.0f);
    EXPECT_EQ (recorder.begins(), 2) << "the unchanged write still has its gesture";
    EXPECT_EQ (recorder.ends(), 2);

    auto* semitone = tree.getParameter ("osc1Semitone");
    writeRealValue (tree, "osc1Semitone", 3.4f);
    EXPECT_FLOAT_EQ (readRealValue (tree, "osc1Semitone"), 3.0f) << "snapped to the interval";

    writeRealValue (tree, "noSuchParameter", 1.0f);   // writes nothing, and does not crash
    EXPECT_NE (semitone, nullptr);
}

TEST (CardValues, ChoiceSubmenuPicksAnEntryInItsOwnGesture)
{
    OrvanthAudioProcessor processor;
    auto& tree = processor.parameterTree;

    juce::PopupMenu menu;
    // Builds one submenu titled with the given name, a separator and the current choice's text.
    // Each entry is an item whose action writes the choice, and the current choice is ticked.
    orvanth::ui::hidden::addChoiceSubmenu (menu, tree, "detuneMode", "Detune mode");
    auto subs = submenusOf (menu);
    ASSERT_EQ (subs.size(), 1u);
    EXPECT_EQ (subs[0].first, "Detune mode" + juce::String::fromUTF8 ("  \xc2\xb7  ") + "cents");

    std::vector<juce::PopupMenu::Item> items;
    for (juce::PopupMenu::MenuItemIterator it (*subs[0].second); it.next();)
        items.push_back (it.getItem());
    ASSERT_EQ (items.size(), 2u);
    EXPECT_EQ (items[0].text, "cents");
    EXPECT_TRUE (items[0].isTicked);
    EXPECT_EQ (items[1].text, "hz");
    EXPECT_FALSE (items[1].isTicked);
    // The entries carry no item id, so picking one does nothing through the menu's result code;
    // the write comes only from the item's action.
    EXPECT_EQ (items[1].itemID, -1);

    auto* mode = tree.getParameter ("detuneMode");
    ParameterRecorder recorder (*mode);
    // Choice index 1 of a two-entry choice is the normalised value 1. The action wraps its write
    // in a gesture of its own.
    items[1].action();
    EXPECT_FLOAT_EQ (mode->getValue(), 1.0f);
    items[1].action();   // the ticked entry is written again
    EXPECT_EQ (recorder.begins(), 2);
    EXPECT_EQ (recorder.ends(), 2);

    juce::PopupMenu again;
    // The title is fixed when the menu is built, so only a menu built after the write shows the
    // new choice.
    orvanth::ui::hidden::addChoiceSubmenu (again, tree, "detuneMode", "Detune mode");
    EXPECT_TRUE (submenusOf (again)[0].first.endsWith ("hz")) << "rebuilt with the current choice";

    juce::PopupMenu untouched;
    // None of these ids names a choice parameter, and the last names no parameter at all, so each
    // call adds nothing.
    for (auto* id : { "filterCutoff", "legato", "noSuchParameter" })
        orvanth::ui::hidden::addChoiceSubmenu (untouched, tree, id, "x");
    EXPECT_EQ (untouched.getNumItems(), 0);
}
