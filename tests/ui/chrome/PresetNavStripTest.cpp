/*
 * Checks the preset navigation strip on its own: caption and layout, the rename editor with its
 * commit, cancel and blank-name rules, fitting long names to the name area, the preset menu, and
 * how the arrow buttons paint and answer keyboard focus. The fixture owns the strip, records each
 * name passed to onRename, and can place the strip beside a plain button in a desktop window for
 * tests that need real focus moves and peer input. Rename commits are answered in posted calls, so
 * messages are run before isRenaming or the recorded names are read.
 */
#include "support/HeadlessDisplay.h"
#include "support/PaintProbe.h"
#include "support/PaletteScope.h"
#include "support/PeerInput.h"
#include "support/WidgetTestProcessor.h"
#include "ui/chrome/PresetNavStrip.h"
#include "ui/style/Palette.h"
#include "ui/style/StyleKit.h"

#include <gtest/gtest.h>

#include <functional>

using orvanth::ui::widgets::PresetNavStrip;

namespace
{
class PresetNavStripTest : public ::testing::Test
{
protected:
    PresetNavStripTest()
    {
        // The strip is given the 312 by 96 size it has in the header, and the layout checks depend
        // on it.
        strip.setBounds (0, 0, 312, 96);
        strip.onRename = [this] (const juce::String& name) { renames.add (name); };
    }

    // mouseDown is called straight on the strip, without a window or peer, so the strip sees the
    // click at once.
    void clickAt (juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
    {
        strip.mouseDown (widgettest::mouseAt (strip, p, mods));
    }

    /** Puts the strip, with a button beside it, in a window on the desktop. */
    void openWindow()
    {
        tolerateMissingWindowManager();
        window.setSize (400, 100);
        window.addAndMakeVisible (strip);
        window.addAndMakeVisible (elsewhere);
        // The button sits just right of the strip's 312 px, so focus can be sent somewhere outside
        // the strip.
        elsewhere.setBounds (320, 0, 40, 40);
        window.addToDesktop (0);
        window.setVisible (true);
        widgettest::runMessages (50);
    }

    ~PresetNavStripTest() override
    {
        // This body runs before any member is destroyed, so the window lets go of the strip and
        // button first.
        window.removeFromDesktop();
        window.removeAllChildren();
    }

    PaletteScope palette;
    PresetNavStrip strip;
    juce::StringArray renames;
    juce::Component window;
    juce::TextButton elsewhere;
};
} // namespace

TEST_F (PresetNavStripTest, CaptionShowsPositionAndCount)
{
    // Numbers are padded to at least two digits, so 7 shows as 07, while 100 keeps all three.
    EXPECT_EQ (strip.getCaptionText(), "PRESET 01 / 01");
    for (auto [index, count, text] : { std::tuple { 7, 68, "PRESET 07 / 68" }, { 68, 68, "PRESET 68 / 68" },
                                       { 100, 120, "PRESET 100 / 120" } })
    {
        strip.setPresetIndex (index, count);
        EXPECT_EQ (strip.getCaptionText(), text);
    }
}

TEST_F (PresetNavStripTest, LayoutInTheHeader)
{
    // From the left: the prev arrow at 0, the name area from 52 to 164, the next arrow at 164, and
    // the browse button from 216 to the strip's right edge at 312.
    EXPECT_EQ (strip.getPrevButton().getBounds(), juce::Rectangle<int> (0, 22, 44, 44));
    EXPECT_EQ (strip.getNextButton().getBounds(), juce::Rectangle<int> (164, 22, 44, 44));
    EXPECT_EQ (strip.getBrowseButton().getBounds(), juce::Rectangle<int> (216, 22, 96, 44));
    EXPECT_EQ (strip.getNameArea(), juce::Rectangle<int> (52, 22, 112, 44));
}

TEST_F (PresetNavStripTest, RenamingOffersTheNameWithoutTheChangedMark)
{
    // Passing true marks the name as changed, which appends " *" to the shown text.
    strip.setPresetName ("reese classic", true);
    EXPECT_EQ (strip.getDisplayText(), "reese classic *");

    clickAt ({ 100.0f, 40.0f });
    ASSERT_TRUE (strip.isRenaming());
    // The editor offers the name without the mark and covers exactly the name area.
    EXPECT_EQ (strip.getRenameEditor()->getText(), "reese classic");
    EXPECT_EQ (strip.getRenameEditor()->getBounds(), strip.getNameArea());

    // Committing the offered text unchanged keeps the name as it was.
    strip.getRenameEditor()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    widgettest::runMessages (20);
    EXPECT_FALSE (strip.isRenaming());
    ASSERT_EQ (renames.size(), 1);
    // Committing unchanged text still reports the name once through onRename.
    EXPECT_EQ (renames[0], "reese classic");
}

TEST_F (PresetNavStripTest, ALongNameIsCutButNeverItsChangedMark)
{
    const auto area = strip.getNameArea();
    const auto font = orvanth::ui::getFont (orvanth::ui::FontRole::strongLabel);
    const juce::String ellipsis = juce::String::fromUTF8 ("\xe2\x80\xa6");

    struct Case
    {
        const char* name;
        bool changed;
        const char* shown; // the whole text when it fits, else empty
    };
    const Case cases[] {
        { "bass one", true, "bass one *" },
        { "acid diode squelch", false, "" },
        { "acid diode squelch", true, "" },
        { "an extraordinarily long preset name", true, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + (c.changed ? " *" : ""));
        strip.setPresetName (c.name, c.changed);
        const auto fitted = strip.getFittedDisplayText();
        // The fitted text must fit the 112 px name area in the strong label font, whatever the
        // case.
        EXPECT_LE (font.getStringWidthFloat (fitted), (float) area.getWidth());
        if (juce::String (c.shown).isNotEmpty())
        {
            EXPECT_EQ (fitted, c.shown);
            continue;
        }

        // Splitting at the ellipsis: the part before it must be a non-empty prefix of the name.
        // The part after it must be exactly " *" when the name is marked, so only the name is ever
        // cut.
        const auto cutName = fitted.upToFirstOccurrenceOf (ellipsis, false, false);
        EXPECT_TRUE (juce::String (c.name).startsWith (cutName) && cutName.isNotEmpty()) << fitted;
        EXPECT_EQ (fitted.fromFirstOccurrenceOf (ellipsis, false, false), c.changed ? " *" : "") << fitted;

        // The name area paints that text whole: the same pixels as the text drawn uncut.
        const auto painted = paint::renderComponent (strip);
        // The expected image uses the same colour and font with ellipsis cutting turned off, so
        // matching pixels show that the strip paints the fitted text without cutting it again.
        const auto expected = paint::render (strip.getWidth(), strip.getHeight(), [&] (juce::Graphics& g)
        {
            g.setColour (orvanth::ui::Palette[orvanth::ui::textPrimary]);
            g.setFont (font);
            g.drawText (fitted, area, juce::Justification::centredLeft, false);
        });
        EXPECT_EQ (paint::countDifferingPixels (painted, expected, area), 0) << fitted;
    }

    // The mark shows: the same long name paints differently with it and without it.
    strip.setPresetName ("acid diode squelch", false);
    const auto clean = paint::renderComponent (strip);
    strip.setPresetName ("acid diode squelch", true);
    const auto changed = paint::renderComponent (strip);
    // Even when cut, the marked and unmarked long names must paint differently in the name area.
    EXPECT_GT (paint::countDifferingPixels (clean, changed, area), 0);
}

TEST_F (PresetNavStripTest, CommitCancelAndBlankNames)
{
    struct Case
    {
        const char* typed;
        int key;
        const char* reported; // null: nothing reported
        const char* shownAfter;
    };
    // Text is trimmed before it is reported, so "  wide reese  " becomes "wide reese". Blank text
    // and Escape report nothing and keep "before".
    for (const auto& c : { Case { "  wide reese  ", juce::KeyPress::returnKey, "wide reese", "wide reese" },
                           Case { "   ", juce::KeyPress::returnKey, nullptr, "before" },
                           Case { "discarded", juce::KeyPress::escapeKey, nullptr, "before" } })
    {
        renames.clear();
        // The single-argument form shows the name with no mark, so the display can be compared
        // with "before".
        strip.setPresetName ("before");
        strip.beginRename();
        strip.getRenameEditor()->setText (c.typed, true);
        strip.getRenameEditor()->keyPressed (juce::KeyPress (c.key));
        widgettest::runMessages (20);

        EXPECT_FALSE (strip.isRenaming()) << c.typed;
        EXPECT_EQ (renames.size(), c.reported != nullptr ? 1 : 0) << c.typed;
        if (c.reported != nullptr)
        {
            EXPECT_EQ (renames[0], c.reported);
        }
        EXPECT_EQ (strip.getDisplayText(), c.shownAfter) << c.typed;
    }
}

TEST_F (PresetNavStripTest, ReturnCommitsOnceThoughFocusMovesAfterwards)
{
    openWindow();

    strip.beginRename();
    ASSERT_TRUE (strip.getRenameEditor()->hasKeyboardFocus (false));
    strip.getRenameEditor()->setText ("once", true);
    // Return and an immediate focus move both arrive before the loop runs, yet only one rename,
    // "once", is recorded.
    strip.getRenameEditor()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    elsewhere.grabKeyboardFocus();
    widgettest::runMessages (50);
    EXPECT_EQ (renames, juce::StringArray ("once"));

    // Focus loss alone commits.
    strip.beginRename();
    strip.getRenameEditor()->setText ("by focus", true);
    elsewhere.grabKeyboardFocus();
    widgettest::runMessages (50);
    EXPECT_FALSE (strip.isRenaming());
    EXPECT_EQ (renames, juce::StringArray ("once", "by focus"));
}

TEST_F (PresetNavStripTest, OnlyTheNameAreaStartsRenaming)
{
    // Each point lies just outside the name area: above it, right of it over the next arrow, below
    // it, or one pixel left of its edge at 52.
    for (auto p : { juce::Point<float> { 100.0f, 10.0f }, { 180.0f, 40.0f }, { 100.0f, 80.0f }, { 51.0f, 40.0f } })
    {
        clickAt (p);
        EXPECT_FALSE (strip.isRenaming()) << p.toString();
    }
    // The area's top-left corner (52, 22) counts as inside it.
    clickAt ({ 52.0f, 22.0f });
    EXPECT_TRUE (strip.isRenaming());
    strip.cancelRename();
    EXPECT_TRUE (renames.isEmpty());
    // cancelRename reports nothing; the loop is run so that no call posted by the editor is left
    // waiting.
    widgettest::runMessages (20);
}

TEST_F (PresetNavStripTest, MenuItemsAndTheirCallbacks)
{
    struct Item
    {
        int id;
        juce::String text;
    };
    std::vector<Item> items;
    int separators = 0;
    const auto menu = PresetNavStrip::createMenu();
    // The iterator walks the whole menu: four enabled, unticked items with ids 1 to 4 and two
    // separators.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            ++separators;
        else
        {
            items.push_back ({ item.itemID, item.text });
            EXPECT_TRUE (item.isEnabled);
            EXPECT_FALSE (item.isTicked);
        }
    }
    ASSERT_EQ (items.size(), 4u);
    EXPECT_EQ (separators, 2);
    const juce::StringArray texts { "Save preset", juce::String::fromUTF8 ("Save preset as\xe2\x80\xa6"),
                                    juce::String::fromUTF8 ("Load preset from file\xe2\x80\xa6"), "Reveal user preset folder" };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (items[(size_t) i].id, i + 1);
        EXPECT_EQ (items[(size_t) i].text, texts[i]);
    }

    // Unset callbacks and a dismissed menu do nothing.
    for (int result = 0; result <= 5; ++result)
        strip.handleMenuResult (result);

    juce::StringArray calls;
    strip.onSave = [&] { calls.add ("save"); };
    strip.onSaveAs = [&] { calls.add ("saveAs"); };
    strip.onLoadFromFile = [&] { calls.add ("load"); };
    strip.onRevealFolder = [&] { calls.add ("reveal"); };
    // Results 1 to 4 call save, save-as, load and reveal in that order; 0 calls none of them.
    for (int result = 0; result <= 4; ++result)
        strip.handleMenuResult (result);
    EXPECT_EQ (calls, juce::StringArray ("save", "saveAs", "load", "reveal"));
}

TEST_F (PresetNavStripTest, IdleArrowsAreFaintAndHoveredOnesGetTheControlBox)
{
    auto& arrow = strip.getPrevButton();
    // paintButton takes the highlighted and down flags, so the two images differ only in hover.
    const auto idle = paint::render (44, 44, [&] (juce::Graphics& g) { arrow.paintButton (g, false, false); });
    const auto hovered = paint::render (44, 44, [&] (juce::Graphics& g) { arrow.paintButton (g, true, false); });

    // Away from the chevron: the faint fill is nearly transparent, the control box is not.
    EXPECT_LT (idle.getPixelAt (6, 6).getAlpha(), 64);
    EXPECT_GT (hovered.getPixelAt (6, 6).getAlpha(), 200);
}

TEST_F (PresetNavStripTest, AnArrowShowsTheFocusAndStepsOnReturnOnlyWhenTheKeyboardBroughtIt)
{
    openWindow();
    peerinput::PeerInput input (window);
    ASSERT_TRUE (input.isOpen());

    auto& arrow = strip.getPrevButton();
    int steps = 0;
    strip.onPrev = [&] { ++steps; };

    // Focus is put on the next arrow, and Shift+Tab then moves it back to the prev arrow, the way
    // the keyboard would bring it.
    auto backTab = [&]
    {
        strip.getNextButton().grabKeyboardFocus();
        input.key (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier);
    };

    struct Case
    {
        const char* how;
        std::function<void()> bringFocus;
        bool fromKeyboard;
    };
    // Only focus that the keyboard brought draws the focus box and lets Return step. Focus given
    // back to the arrow after the rename that took it from a Tab closes still counts as keyboard
    // focus.
    const Case cases[] = {
        { "Shift+Tab from the next arrow", backTab, true },
        { "a click on the arrow", [&] { input.clickOn (arrow); }, false },
        { "fallen to it from a closing child", [&] { arrow.grabKeyboardFocus(); }, false },
        { "given back after a Tab, when what took it closes",
          [&]
          {
              backTab();
              strip.beginRename();
              strip.cancelRename();
          },
          true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.how);
        // Clicking the other button first takes the focus away from the arrow, so each case starts
        // from the same state.
        input.clickOn (elsewhere);
        c.bringFocus();
        ASSERT_TRUE (arrow.hasKeyboardFocus (false));
        steps = 0;

        const auto image = paint::render (44, 44, [&] (juce::Graphics& g) { arrow.paintButton (g, false, false); });
        // An alpha above 200 at the corner pixel means the focus box was drawn there.
        EXPECT_EQ (image.getPixelAt (6, 6).getAlpha() > 200, c.fromKeyboard) << "focus box drawn";

        input.key (juce::KeyPress::returnKey);
        EXPECT_EQ (steps, c.fromKeyboard ? 1 : 0) << "Return steps";
    }
}
