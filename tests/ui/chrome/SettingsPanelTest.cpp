/*
 * Tests the settings panel through a RecordingPanel fixture that sizes it like the editor and
 * records every callback into optionals and an ordered list of names. The tests check the layout
 * at full and short heights. They check that setters such as setThemeName, setScale and
 * setTooltipsShown only change what is shown, while user actions report through the callbacks.
 * They also check that dropped files hand over the first json file, and that a notice paints
 * warning-coloured pixels over the subtitle. Clicks go through triggerClick followed by a run of
 * the message loop, so the checks after a click see the delivered callback.
 */
#include "support/PaletteScope.h"
#include "support/WidgetTestProcessor.h"
#include "ui/chrome/SettingsPanel.h"
#include "ui/style/Themes.h"

#include <gtest/gtest.h>

#include <optional>

using orvanth::ui::widgets::SettingsPanel;

namespace
{
/** A panel at the editor's size with every callback recorded. */
struct RecordingPanel
{
    // Each callback writes into a field of this object through this, so a test reads what the
    // panel reported straight from the fields. The no-argument callbacks append a fixed name to
    // fired, which keeps their order as well as their count.
    RecordingPanel()
    {
        panel.setSize (420, 636);
        panel.onScaleChosen = [this] (float s) { scale = s; };
        panel.onTooltipsChanged = [this] (bool on) { tooltips = on; };
        panel.onThemeChosen = [this] (const juce::String& id) { theme = id; };
        panel.onThemeFileDropped = [this] (const juce::File& f) { dropped = f; };
        panel.onClose = [this] { fired.add ("close"); };
        panel.onImportTheme = [this] { fired.add ("import"); };
        panel.onRevealThemes = [this] { fired.add ("themes folder"); };
        panel.onRevealUserPresets = [this] { fired.add ("user presets"); };
    }

    /** A real click: the button's own click handling, then its callback. */
    static void click (juce::Button& button)
    {
        // triggerClick posts the click as a message rather than running it at once, so the loop is
        // run before any check reads a reported value.
        button.triggerClick();
        widgettest::runMessages (30);
    }

    SettingsPanel panel;
    // Each optional stays empty until its callback fires, so a test can tell a callback that never
    // fired from one that reported false, zero or an empty value.
    std::optional<float> scale;
    std::optional<bool> tooltips;
    std::optional<juce::String> theme;
    std::optional<juce::File> dropped;
    juce::StringArray fired;
};
} // namespace

TEST (SettingsPanelTest, GeometryAtTheEditorsSize)
{
    RecordingPanel r;
    auto& p = r.panel;

    // The close button sits at the top right, 16 pixels in: 420 − 16 − 44 = 360. The first header
    // fills the rest of that row from 16 to 360, so its width is 344.
    EXPECT_EQ (p.getCloseButton().getBounds(), juce::Rectangle<int> (360, 16, 44, 44));
    EXPECT_EQ (p.getSectionHeader (0).getBounds(), juce::Rectangle<int> (16, 16, 344, 44));
    // Each separator lies 8 pixels above the header that follows it, for example 90 above 98.
    const int headerTops[] { 98, 292, 456, 568 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (p.getSectionHeader (i + 1).getY(), headerTops[i]) << i;
    EXPECT_EQ (p.getSeparators(), juce::Array<int> ({ 90, 284, 448, 560 }));

    // Four 94-pixel tabs with 4-pixel gaps step by 98 and end at 16 + 3 × 98 + 94 = 404, the right
    // margin of a 420-pixel panel.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (p.getScaleTab (k).getBounds(), juce::Rectangle<int> (16 + 98 * k, 150, 94, 44)) << k;
    // Two 192-pixel tabs and a 4-pixel gap fill 16 to 404 like the scale tabs: 16 + 192 + 4 = 212.
    EXPECT_EQ (p.getTooltipTab (true).getBounds(), juce::Rectangle<int> (16, 224, 192, 44));
    EXPECT_EQ (p.getTooltipTab (false).getBounds(), juce::Rectangle<int> (212, 224, 192, 44));
    EXPECT_EQ (p.getThemeBox().getBounds(), juce::Rectangle<int> (16, 344, 388, 44));
    // The import and folder buttons share the 388-pixel row as 256 + 4 + 128.
    EXPECT_EQ (p.getImportButton().getBounds(), juce::Rectangle<int> (16, 396, 256, 44));
    EXPECT_EQ (p.getFolderButton().getBounds(), juce::Rectangle<int> (276, 396, 128, 44));
    EXPECT_EQ (p.getRevealUserPresetsButton().getBounds(), juce::Rectangle<int> (16, 508, 388, 44));
    // The two labels split the same width as 190 + 8 + 190.
    EXPECT_EQ (p.getVersionLabel().getBounds(), juce::Rectangle<int> (16, 598, 190, 22));
    EXPECT_EQ (p.getFrameworkLabel().getBounds(), juce::Rectangle<int> (214, 598, 190, 22));

    EXPECT_EQ (p.getVersionLabel().getText(), "Orvanth 0.2.40");
    // The expected text comes from the same JUCE call the label is filled from.
    EXPECT_EQ (p.getFrameworkLabel().getText(), juce::SystemStats::getJUCEVersion());
    EXPECT_TRUE (p.isOpaque());
}

TEST (SettingsPanelTest, AShortPanelClipsTheLastRowsInsteadOfOverlapping)
{
    RecordingPanel r;
    r.panel.setSize (420, 400);
    // Rows must stop 16 pixels above the bottom edge, at 384.
    const int bottom = 400 - 16;

    for (auto* child : r.panel.getChildren())
        EXPECT_LE (child->getBottom(), juce::jmax (bottom, child->getY())) << child->getTitle();
    EXPECT_EQ (r.panel.getRevealUserPresetsButton().getHeight(), 0);
    EXPECT_EQ (r.panel.getFrameworkLabel().getHeight(), 0);
    // The import row starts at 396 at full height, past 384, so it collapses. The theme box starts
    // at 344 and keeps part of its 44 pixels.
    EXPECT_EQ (r.panel.getImportButton().getHeight(), 0);
    EXPECT_GT (r.panel.getThemeBox().getHeight(), 0);
}

TEST (SettingsPanelTest, ThemeListFollowsTheBuiltinTableAndMarksTheCurrentTheme)
{
    RecordingPanel r;
    auto& box = r.panel.getThemeBox();
    ASSERT_EQ (box.getNumItems(), (int) orvanth::ui::builtinThemes.size());
    for (int i = 0; i < box.getNumItems(); ++i)
    {
        // Item ids run one above the table index, because a ComboBox reserves id 0 for no
        // selection.
        EXPECT_EQ (box.getItemId (i), i + 1);
        EXPECT_EQ (box.getItemText (i), orvanth::ui::builtinThemes[(size_t) i].displayName);
    }

    struct Case
    {
        const char* id;
        int selected;
        const char* shown;
    };
    // Each case gives a theme id, the selected item id it should produce and the text the box
    // shows; 0 means no item is chosen. "custom" shows its text with no item chosen, while "" and
    // an id the table lacks, such as "Dark", show nothing.
    for (const auto& c : { Case { "halogenMint", 7, "Halogen Mint" }, Case { "untitled", 2, "Velvet Reactor" },
                           Case { "custom", 0, "Custom" }, Case { "", 0, "" }, Case { "Dark", 0, "" },
                           Case { "vaporDaydream", 18, "Vapor Daydream" } })
    {
        r.panel.setThemeName (c.id);
        EXPECT_EQ (box.getSelectedId(), c.selected) << c.id;
        EXPECT_EQ (box.getText(), c.shown) << c.id;
    }
    // setThemeName changes the box without notifying, so onThemeChosen stays silent through every
    // case above.
    EXPECT_FALSE (r.theme.has_value()) << "showing the state reports nothing";
    EXPECT_EQ (box.getTextWhenNothingSelected(), "Theme");

    // A synchronous selection stands in for the user choosing item 5. It reports the theme's id,
    // not its display name.
    box.setSelectedId (5, juce::sendNotificationSync);
    EXPECT_EQ (r.theme, juce::String ("bunkerBloom"));
}

TEST (SettingsPanelTest, ScaleTabsReportAndShowOnlyWhatTheEditorSets)
{
    RecordingPanel r;
    auto lit = [&r]
    {
        juce::String s;
        for (int k = 0; k < 4; ++k)
            s << (r.panel.getScaleTab (k).getToggleState() ? "1" : "0");
        return s;
    };

    // 1.25 lights the third tab. 1.3 matches no tab, so all four go dark rather than the nearest
    // one lighting.
    r.panel.setScale (1.25f);
    EXPECT_EQ (lit(), "0010");
    r.panel.setScale (1.3f);
    EXPECT_EQ (lit(), "0000");

    // Tab 1 stands for scale 1.0. The last scale set was 1.3, so after the report no tab lights.
    RecordingPanel::click (r.panel.getScaleTab (1));
    EXPECT_EQ (r.scale, 1.0f);
    EXPECT_EQ (lit(), "0000") << "a click only reports; the editor sets the tab";

    r.panel.setTooltipsShown (false);
    EXPECT_FALSE (r.panel.getTooltipTab (true).getToggleState());
    EXPECT_TRUE (r.panel.getTooltipTab (false).getToggleState());
    // Unlike a scale tab, a tooltip tab takes its own toggle state on click, so the pair flips at
    // once as well as reporting.
    RecordingPanel::click (r.panel.getTooltipTab (true));
    EXPECT_EQ (r.tooltips, true);
    EXPECT_TRUE (r.panel.getTooltipTab (true).getToggleState());
    EXPECT_FALSE (r.panel.getTooltipTab (false).getToggleState());
    RecordingPanel::click (r.panel.getTooltipTab (false));
    EXPECT_EQ (r.tooltips, false);
}

TEST (SettingsPanelTest, ButtonsFireTheirCallbacks)
{
    RecordingPanel r;
    // The clicks run in this order, so fired must match it exactly, with one entry per button.
    for (auto* button : std::initializer_list<juce::Button*> { &r.panel.getCloseButton(), &r.panel.getImportButton(), &r.panel.getFolderButton(),
                          &r.panel.getRevealUserPresetsButton() })
        RecordingPanel::click (*button);
    EXPECT_EQ (r.fired, juce::StringArray ({ "close", "import", "themes folder", "user presets" }));

    // Unset callbacks do nothing.
    SettingsPanel bare;
    // The panel has no callbacks set, so these clicks pass only if it leaves an empty
    // std::function uncalled. Nothing is expected beyond not crashing.
    for (auto* button : std::initializer_list<juce::Button*> { &bare.getCloseButton(), &bare.getImportButton(), &bare.getScaleTab (0) })
        RecordingPanel::click (*button);
}

TEST (SettingsPanelTest, DroppedFilesHandOverTheFirstJsonWhateverItsCase)
{
    RecordingPanel r;
    const juce::File folder ("/tmp/drops");
    auto paths = [&folder] (std::initializer_list<const char*> names)
    {
        juce::StringArray a;
        for (auto* n : names)
            a.add (folder.getChildFile (n).getFullPathName());
        return a;
    };

    // A file named json with no extension is refused. The extension test ignores case, so .JSON
    // counts.
    EXPECT_FALSE (r.panel.isInterestedInFileDrag (paths ({ "notes.txt", "json" })));
    EXPECT_TRUE (r.panel.isInterestedInFileDrag (paths ({ "notes.txt", "Theme.JSON" })));

    // Only the first match is handed over: notes.txt is skipped and second.json is ignored.
    r.panel.filesDropped (paths ({ "notes.txt", "First.JSON", "second.json" }), 10, 10);
    EXPECT_EQ (r.dropped, folder.getChildFile ("First.JSON"));

    r.dropped.reset();
    // With no json among the files, onThemeFileDropped is not called at all.
    r.panel.filesDropped (paths ({ "notes.txt", "picture.png" }), 10, 10);
    EXPECT_FALSE (r.dropped.has_value());
}

TEST (SettingsPanelTest, ANoticeTakesTheSubtitlesPlaceUntilCleared)
{
    PaletteScope palette;
    RecordingPanel r;
    // The band between the first header's bottom at 60 and the next header at 98, where the
    // subtitle is drawn.
    const auto subtitleArea = juce::Rectangle<int> (16, 60, 388, 38);
    auto warnPixels = [&r, &subtitleArea]
    {
        // Counts the pixels within a tolerance of 30 of the warning colour, limited to that band.
        return widgettest::countPixels (widgettest::render (r.panel), orvanth::ui::Palette[orvanth::ui::semanticWarn], 30,
                                        subtitleArea);
    };

    EXPECT_EQ (warnPixels(), 0);
    r.panel.setNotice ("\"x.json\" is not an Orvanth theme; nothing was changed.");
    EXPECT_GT (warnPixels(), 20);
    // An empty string clears the notice, and the band returns to having no warning pixels.
    r.panel.setNotice ({});
    EXPECT_EQ (warnPixels(), 0);
}
