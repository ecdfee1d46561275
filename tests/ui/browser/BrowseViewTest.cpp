/*
 * Exercises the preset browser view against the processor and a preset catalogue. It delivers row
 * presses, keys, button clicks and sidebar presses to the view, then reads back its list, its
 * detail panel, its callbacks and the processor's parameter values. The fixture builds a fresh
 * view over the default catalogue or a given one, counts onClose calls and collects the
 * onPresetChosen payloads. Row and sidebar presses are placed with the same geometry that
 * BrowserModel's hit tests check: rows 96 pixels tall from y 84, and sidebar entries 44 tall. One
 * helper snapshots every parameter and another compares the processor against an embedded preset
 * file; favourites are read back from the settings file on disk.
 */
#include "core/processor/OrvanthAudioProcessor.h"
#include "core/settings/SettingsFile.h"
#include "support/TemporaryHome.h"
#include "support/TestCatalogue.h"
#include "support/WidgetTestProcessor.h"
#include "ui/browser/BrowseView.h"

#include <gtest/gtest.h>

using orvanth::ui::views::BrowseView;
using orvanth::ui::views::EntryPointer;

namespace
{
/** The processor's parameter values, for telling whether a preset was applied. */
std::map<juce::String, float> valuesOf (OrvanthAudioProcessor& processor)
{
    // Holds raw, denormalised values keyed by parameter id, so comparing two maps catches a change
    // to any single parameter.
    std::map<juce::String, float> values;
    for (auto* p : processor.getParameterList())
        values[p->getParameterID()] = processor.parameterTree.getRawParameterValue (p->getParameterID())->load();
    return values;
}

/** True when every parameter the embedded preset names holds the preset's value. */
::testing::AssertionResult holdsPreset (OrvanthAudioProcessor& processor, const juce::String& fileName)
{
    auto xml = orvanth::presets::loadPresetXml (fileName);
    if (xml == nullptr)
        return ::testing::AssertionFailure() << fileName << " is not embedded";

    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = param->getStringAttribute ("id");
        auto* parameter = processor.parameterTree.getParameter (id);
        // A parameter that the preset names but the processor lacks is skipped rather than counted
        // as a failure.
        if (parameter == nullptr)
            continue;
        // Sending the stored value to the normalised range and back gives it as the parameter can
        // hold it, clamped to its range and snapped to its legal values, so an out-of-range preset
        // value still compares equal once applied.
        const float expected = parameter->convertFrom0to1 (parameter->convertTo0to1 ((float) param->getDoubleAttribute ("value")));
        const float actual = processor.parameterTree.getRawParameterValue (id)->load();
        // The tolerance is relative: an expected 100 lets any difference up to 0.101 pass, and an
        // expected 0 lets up to 0.001 pass.
        if (std::abs (actual - expected) > 1.0e-3f * (1.0f + std::abs (expected)))
            return ::testing::AssertionFailure() << id << " is " << actual << ", the preset says " << expected;
    }
    return ::testing::AssertionSuccess();
}

class BrowseViewTest : public ::testing::Test
{
protected:
    // Every test starts with a view already open over the default catalogue.
    BrowseViewTest() { open(); }

    void open (const orvanth::presets::Catalogue* source = nullptr)
    {
        // The old view is destroyed before the new one is built, so the two never exist at once.
        view.reset();
        view = std::make_unique<BrowseView> (processor, source != nullptr ? *source : catalogue);
        // The scroll offsets expected in the tests below are worked out from this 900-pixel
        // height.
        view->setBounds (0, 0, 1284, 900);
        view->onClose = [this] { ++closes; };
        view->onPresetChosen = [this] (const juce::String& xml) { chosen.add (xml); };
    }

    BrowseView::Impl& impl() { return view->getImpl(); }
    orvanth::ui::views::PresetList& list() { return impl().getList(); }
    EntryPointer row (int i) { return list().getRows()[(size_t) i]; }

    /** A mouse press in the list at a row's AUDITION box or its name. */
    void pressRow (int i, bool onAudition, int clicks = 1)
    {
        // Rows start at y 84 and are 96 tall, so adding 40 after removing the scroll offset lands
        // inside row i; x 500 falls in the AUDITION box and x 200 on the name. For row 2 with no
        // scroll, the press is at (500, 316).
        const juce::Point<float> p (onAudition ? 500.0f : 200.0f, (float) (84 + 96 * i - list().getScrollOffset() + 40));
        const auto event = widgettest::mouseAt (list(), p, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), clicks);
        // A double click is delivered only as mouseDoubleClick, with no mouseDown before it.
        if (clicks > 1)
            list().mouseDoubleClick (event);
        else
            list().mouseDown (event);
    }

    void selectCategory (int index)
    {
        auto& sidebar = impl().getSidebar();
        // Sidebar entries are 44 tall from y 84, and the extra 10 puts the press inside the entry
        // at that index.
        sidebar.mouseDown (widgettest::mouseAt (sidebar, { 100.0f, (float) (84 + 44 * index + 10) }));
    }

    void search (const juce::String& text)
    {
        list().getSearchBox().setText (text, true);
        widgettest::runMessages (20); // the box reports its change in a posted call
    }

    bool press (int keyCode) { return view->keyPressed (juce::KeyPress (keyCode)); }

    TemporaryHome home;
    OrvanthAudioProcessor processor;
    orvanth::presets::Catalogue catalogue;
    std::unique_ptr<BrowseView> view;
    int closes = 0;
    juce::StringArray chosen;
};
} // namespace

TEST_F (BrowseViewTest, OpensOnAllByNameWithTheFirstRowShown)
{
    EXPECT_EQ (impl().getSidebar().getSelected(), 0);
    // 68 is the size of the default catalogue, the same count the sidebar's ALL entry shows.
    ASSERT_EQ (list().getRowCount(), 68);
    EXPECT_EQ (row (0)->displayName, "acid diode squelch");
    for (int i = 1; i < 68; ++i)
        EXPECT_LE (row (i - 1)->displayName.compareNatural (row (i)->displayName, false), 0) << i;

    EXPECT_EQ (list().getSelected(), 0);
    EXPECT_EQ (impl().getDetail().getEntry(), row (0));
    EXPECT_EQ (impl().getDetail().getCaptionText(), juce::String::fromUTF8 ("FLAGSHIP \xc2\xb7 BASS \xc2\xb7 RESONANT"));
    EXPECT_TRUE (impl().getDetail().getLoadButton().isEnabled());
    EXPECT_TRUE (impl().getDetail().getStar().isEnabled());
    EXPECT_EQ (list().getSortButton().getButtonText(), juce::String::fromUTF8 ("SORT \xc2\xb7 A\xe2\x86\x92Z"));
}

TEST_F (BrowseViewTest, SortTogglesBetweenNamesAndCatalogueOrder)
{
    list().getSortButton().onClick();
    // After one click, the button's old text moves to its tooltip and the rows take the
    // catalogue's own order.
    EXPECT_EQ (list().getSortButton().getButtonText(), juce::String::fromUTF8 ("SORT \xc2\xb7 RECENT"));
    EXPECT_EQ (list().getSortButton().getTooltip(), juce::String::fromUTF8 ("SORT \xc2\xb7 A\xe2\x86\x92Z"));
    EXPECT_EQ (list().getRows(), catalogue.allEntries());

    // A second click goes back to name order.
    list().getSortButton().onClick();
    EXPECT_EQ (row (0)->displayName, "acid diode squelch");
}

TEST_F (BrowseViewTest, CategoriesAndSearch)
{
    // Sidebar index 7 is the LEADS category with its 12 presets.
    selectCategory (7);
    EXPECT_EQ (impl().getSidebar().getSelected(), 7);
    EXPECT_EQ (list().getRowCount(), 12) << "LEADS";

    // The search narrows the rows within the chosen category, and the detail caption then shows
    // only the category name.
    search ("ACID");
    ASSERT_EQ (list().getRowCount(), 1);
    EXPECT_EQ (row (0)->xml, "acid_lead_303.xml");
    EXPECT_EQ (impl().getDetail().getCaptionText(), "LEADS");

    // No match: nothing selected, nothing shown, nothing to load or mark.
    search ("no such sound");
    EXPECT_EQ (list().getRowCount(), 0);
    EXPECT_EQ (list().getSelected(), -1);
    EXPECT_EQ (impl().getDetail().getEntry(), nullptr);
    EXPECT_FALSE (impl().getDetail().getLoadButton().isEnabled());
    EXPECT_FALSE (impl().getDetail().getStar().isEnabled());
    EXPECT_FALSE (impl().getDetail().getStar().getToggleState());

    const auto before = valuesOf (processor);
    // Return is still reported as handled with nothing selected, but neither it nor calling onLoad
    // and onFavourite directly changes a parameter, reports a choice or closes the view.
    EXPECT_TRUE (press (juce::KeyPress::returnKey));
    impl().getDetail().onLoad();
    impl().getDetail().onFavourite();
    EXPECT_EQ (valuesOf (processor), before);
    EXPECT_TRUE (chosen.isEmpty());
    EXPECT_EQ (closes, 0);
    EXPECT_FALSE (orvanth::SettingsFile::getFile().existsAsFile()) << "no favourite stored without a preset";

    // A query of only spaces counts as empty and brings back the 12 rows of the category that is
    // still selected.
    search ("   ");
    EXPECT_EQ (list().getRowCount(), 12);
}

TEST_F (BrowseViewTest, KeysStepWithoutWrappingAndAChangedFilterScrollsBackToTheTop)
{
    // Up on row 0 is handled, but the selection stays at 0.
    EXPECT_TRUE (press (juce::KeyPress::upKey));
    EXPECT_EQ (list().getSelected(), 0);

    for (int i = 0; i < 20; ++i)
        press (juce::KeyPress::downKey);
    EXPECT_EQ (list().getSelected(), 20);
    EXPECT_EQ (impl().getDetail().getEntry(), row (20));
    // The band ends 44 pixels above the 900-pixel bottom. Row 20's bottom sits at 84 + 20 * 96 +
    // 96 = 2100 and must be at most 856, so the offset is 2100 − 856 = 1244, which the expression
    // writes as 20 * 96 + 224 − 900.
    EXPECT_EQ (list().getScrollOffset(), 20 * 96 + 224 - 900);

    for (int i = 0; i < 60; ++i)
        press (juce::KeyPress::downKey);
    // Sixty more presses stop at the last row, 67, without wrapping to 0.
    EXPECT_EQ (list().getSelected(), 67);

    selectCategory (1); // INIT: four rows, which would lie above the band at the old offset
    EXPECT_EQ (list().getSelected(), 0);
    EXPECT_EQ (list().getScrollOffset(), 0);

    // Keys the view does not use, such as shift with down or a plain letter, are reported as
    // unhandled.
    EXPECT_FALSE (view->keyPressed (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (view->keyPressed (juce::KeyPress ('a')));
}

TEST_F (BrowseViewTest, EscapeAsksToCloseOnlyWhenSomeoneListens)
{
    // With an onClose listener, Escape is consumed and counted; with none, it is left unhandled.
    EXPECT_TRUE (press (juce::KeyPress::escapeKey));
    EXPECT_EQ (closes, 1);
    view->onClose = nullptr;
    EXPECT_FALSE (press (juce::KeyPress::escapeKey));
}

TEST_F (BrowseViewTest, AuditionPlaysWithoutMakingCurrentAndMarksTheCurrentPresetChanged)
{
    processor.setCurrentPreset ("my own", "user:/somewhere/my own.xml");
    ASSERT_FALSE (processor.presetDirty.load());

    const auto* entry = row (1);
    pressRow (1, true);
    // A press on the AUDITION box applies the preset to the processor but keeps the named current
    // preset, only setting presetDirty.
    EXPECT_TRUE (holdsPreset (processor, entry->xml));
    EXPECT_EQ (list().getAuditioning(), 1);
    EXPECT_EQ (list().getSelected(), 0) << "an audition does not select";
    EXPECT_EQ (processor.getCurrentPresetName(), "my own");
    EXPECT_EQ (processor.getCurrentPresetId(), "user:/somewhere/my own.xml");
    EXPECT_TRUE (processor.presetDirty.load()) << "what sounds is no longer the current preset";
    EXPECT_TRUE (chosen.isEmpty());
    EXPECT_EQ (closes, 0);

    // A second press removes the mark and plays the preset again.
    auto* cutoff = processor.parameterTree.getParameter ("filterCutoff");
    // Moving the cutoff to the opposite half of its range makes the second press show whether it
    // really applies the preset again.
    cutoff->setValueNotifyingHost (cutoff->getValue() > 0.5f ? 0.1f : 0.9f);
    pressRow (1, true);
    // The second press clears the audition mark.
    EXPECT_EQ (list().getAuditioning(), -1);
    EXPECT_TRUE (holdsPreset (processor, entry->xml));
}

TEST_F (BrowseViewTest, ClosingAfterTheHostRestoredAStateKeepsThatState)
{
    // A second processor supplies a state blob, as a host would hold for a saved project, carrying
    // its own preset name and a drive value.
    OrvanthAudioProcessor project;
    project.setCurrentPreset ("project sound", "user:/project.xml");
    project.parameterTree.getParameter ("drive")->setValueNotifyingHost (0.3f);
    juce::MemoryBlock blob;
    project.getStateInformation (blob);

    processor.setCurrentPreset ("mine", "user:/mine.xml");
    view->setVisible (true);
    pressRow (1, true);
    // The host restores the blob while an audition is still running.
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    const auto restored = valuesOf (processor);

    // Hiding the view afterwards must not put back the values from before the audition.
    view->setVisible (false);
    EXPECT_EQ (valuesOf (processor), restored);
    EXPECT_EQ (processor.getCurrentPresetName(), "project sound");
    EXPECT_EQ (processor.getCurrentPresetId(), "user:/project.xml");
}

TEST_F (BrowseViewTest, LoadReportsTheChoiceAndCloses)
{
    struct Case
    {
        const char* name;
        std::function<void()> act;
        int row;
    };
    // Each case loads a row in a different way; the number is the row whose file name the chosen
    // callback must report.
    const std::vector<Case> cases {
        { "double click", [this] { pressRow (3, false, 2); }, 3 },
        { "return", [this] { pressRow (5, false); press (juce::KeyPress::returnKey); }, 5 },
        { "LOAD", [this] { pressRow (2, false); impl().getDetail().getLoadButton().onClick(); }, 2 },
    };
    for (const auto& c : cases)
    {
        chosen.clear();
        closes = 0;
        pressRow (4, true); // an audition mark that the load clears
        c.act();
        ASSERT_EQ (chosen.size(), 1) << c.name;
        EXPECT_EQ (chosen[0], row (c.row)->xml) << c.name;
        EXPECT_EQ (closes, 1) << c.name;
        // Loading ends the audition started on row 4, and the processor ends up holding the loaded
        // row's preset.
        EXPECT_EQ (list().getAuditioning(), -1) << c.name;
        EXPECT_TRUE (holdsPreset (processor, row (c.row)->xml)) << c.name;
    }

    // A double click on the AUDITION box only auditions.
    chosen.clear();
    pressRow (6, true, 2);
    EXPECT_TRUE (chosen.isEmpty());
}

TEST_F (BrowseViewTest, APresetThatCannotBeReadIsNeitherChosenNorAuditioned)
{
    // Only the fourth entry is expected to load; pressing any of the other three must leave the
    // processor exactly as it was.
    const TestCatalogue broken (R"(<presetManifest>
  <category id="odd" name="ODD" displayCount="4">
    <preset xml="manifest.xml" displayName="a not a preset"/>
    <preset xml="icon_1024.png" displayName="b not xml"/>
    <preset xml="missing.xml" displayName="c missing"/>
    <preset xml="init_clean.xml" displayName="d fine"/>
  </category>
</presetManifest>)");
    open (&broken.get());
    ASSERT_EQ (list().getRowCount(), 4);
    // Row 2 is flagged as unavailable in the list itself, before any press.
    EXPECT_FALSE (row (2)->available);

    processor.setCurrentPreset ("kept", "factory:init_shape.xml");
    auto* cutoff = processor.parameterTree.getParameter ("filterCutoff");
    cutoff->setValueNotifyingHost (0.123f);
    // Naming the preset again after the cutoff change gives the baseline that the later checks on
    // values, presetDirty and the name compare against.
    processor.setCurrentPreset ("kept", "factory:init_shape.xml");
    const auto before = valuesOf (processor);

    for (int i = 0; i < 3; ++i)
    {
        pressRow (i, true);
        // Each unusable row gets both an audition press and a double click on its name.
        pressRow (i, false, 2);
        EXPECT_EQ (valuesOf (processor), before) << row (i)->displayName;
    }
    EXPECT_TRUE (chosen.isEmpty());
    EXPECT_EQ (closes, 0);
    EXPECT_FALSE (processor.presetDirty.load());
    EXPECT_EQ (processor.getCurrentPresetName(), "kept");

    // The one readable entry still loads and is reported by its file name.
    pressRow (3, false, 2);
    EXPECT_EQ (chosen, juce::StringArray ("init_clean.xml"));
}

TEST_F (BrowseViewTest, FavouritesAreStoredAtOnceAndReadBack)
{
    auto& star = impl().getDetail().getStar();
    // A favourite is stored under the preset's file name with "fav_" in front.
    const auto key = "fav_" + row (0)->xml;
    EXPECT_FALSE (star.getToggleState());

    star.triggerClick();
    widgettest::runMessages (20);
    EXPECT_TRUE (star.getToggleState());
    {
        juce::PropertiesFile stored (orvanth::SettingsFile::getFile(), orvanth::SettingsFile::getOptions());
        EXPECT_TRUE (stored.getBoolValue (key, false)) << "written to disk at once";
    }

    // Another preset has its own mark; coming back shows the stored one.
    pressRow (1, false);
    EXPECT_FALSE (star.getToggleState());
    pressRow (0, false);
    EXPECT_TRUE (star.getToggleState());

    // A new browser (a restart) reads it back.
    open();
    EXPECT_TRUE (impl().getDetail().getStar().getToggleState());

    impl().getDetail().getStar().triggerClick();
    widgettest::runMessages (20);
    juce::PropertiesFile stored (orvanth::SettingsFile::getFile(), orvanth::SettingsFile::getOptions());
    // Because the default here is true, this check passes only when the key is stored as false,
    // not when it is removed.
    EXPECT_FALSE (stored.getBoolValue (key, true));
}

TEST_F (BrowseViewTest, HiddenAndShownAgainKeepsItsState)
{
    selectCategory (2);
    search ("reese");
    pressRow (1, false);
    // Hiding and then showing the view must keep the category, the query and the selection.
    view->setVisible (false);
    view->setVisible (true);
    EXPECT_EQ (impl().getSidebar().getSelected(), 2);
    EXPECT_EQ (impl().getQuery(), "reese");
    EXPECT_EQ (list().getSelected(), 1);
}
