/*
 * Tests the editor window itself. It covers the default size and layout, how stored settings are
 * snapped and applied, host resizing and the snapping constrainer, view switching and focus,
 * keyboard shortcuts, and the debug-grid flag. It also covers the modulation count text, the
 * timer's status poll, theme choice and import, guarded callbacks and two editors on separate
 * processors. Editors come from editorwindow::make over a processor built with createEditor as its
 * editor factory. Settings are written with storeSetting before an editor opens, so its
 * constructor reads them, and are checked afterwards through a fresh PropertiesFile. The fixture
 * unsets the debug-grid variable, so the grid is off unless a test sets it.
 */
#include "EditorWindow.h"
#include "core/processor/OrvanthAudioProcessor.h"
#include "core/settings/SettingsFile.h"
#include "support/EngineAccess.h"
#include "support/ModalDialogs.h"
#include "support/HeadlessDisplay.h"
#include "support/PaintProbe.h"
#include "support/PaletteScope.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryHome.h"
#include "support/WidgetTestProcessor.h"
#include "ui/window/DebugGrid.h"
#include "ui/Editor.h"
#include "ui/EditorFactory.h"
#include "ui/window/EditorScale.h"
#include "ui/window/EnvironmentFlag.h"
#include "ui/modulation/ModulationAssignment.h"
#include "ui/modulation/ModulationContext.h"
#include "ui/window/SafeCallback.h"
#include "ui/style/ThemeStore.h"
#include "ui/style/Themes.h"
#include "widgets/Knob.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using orvanth::ui::Editor;

namespace
{
const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);
const juce::ModifierKeys ctrlShift (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);

class EditorTest : public ::testing::Test
{
protected:
    // Goes through the editorwindow helper, unlike the panels test, which constructs the Editor
    // itself.
    std::unique_ptr<Editor> open (OrvanthAudioProcessor& p) { return editorwindow::make (p); }

    std::unique_ptr<Editor> open() { return open (processor); }

    /** The settings as a fresh object reads them from disk. */
    juce::PropertiesFile storedSettings()
    {
        return juce::PropertiesFile (orvanth::SettingsFile::getFile(), orvanth::SettingsFile::getOptions());
    }

    // The value is saved to disk at once, so the next editor's constructor reads it. A failed save
    // ends only this helper, since gtest's ASSERT returns from the enclosing void function.
    void storeSetting (const juce::String& key, const juce::var& value)
    {
        auto settings = storedSettings();
        settings.setValue (key, value);
        ASSERT_TRUE (settings.saveIfNeeded());
    }

    TemporaryHome home;
    PaletteScope palette;
    // Passing nullptr unsets the variable, which envFlagEnabled reads as off (see the absent case
    // below).
    ScopedEnvironment noGrid { orvanth::ui::debugGridVariable, nullptr };
    // Given createEditor as its factory, the processor's own createEditor yields an Editor. The
    // tests that follow depend on this.
    OrvanthAudioProcessor processor { &orvanth::ui::createEditor };
};
} // namespace

TEST (EditorEntry, TheWrappersProcessorHasTheEditor)
{
    // createPluginFilter is the entry point a JUCE plug-in wrapper calls. The test checks that the
    // processor it returns hands out this Editor.
    std::unique_ptr<juce::AudioProcessor> shipped (createPluginFilter());
    ASSERT_NE (shipped, nullptr);
    EXPECT_TRUE (shipped->hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> window (shipped->createEditor());
    EXPECT_NE (dynamic_cast<Editor*> (window.get()), nullptr);
}

TEST_F (EditorTest, AFreshUserOpensAtScaleOneWithTooltipsAndTheDarkTheme)
{
    // The temporary home starts with no settings file, so everything below is a default.
    ASSERT_FALSE (orvanth::SettingsFile::getFile().exists());

    auto editor = open();
    // The base size is 1332 × 900, a 1.48 aspect ratio. Every scaled size in these tests is this
    // size times the scale step.
    EXPECT_EQ (editor->getWidth(), 1332);
    EXPECT_EQ (editor->getHeight(), 900);
    EXPECT_FLOAT_EQ (editor->getDisplayScale(), 1.0f);
    EXPECT_TRUE (editor->getShowTooltips());
    EXPECT_TRUE (editor->hasTooltipWindow());
    EXPECT_EQ (editor->getThemeName(), "dark");
    EXPECT_EQ (editor->getView(), Editor::main);
    EXPECT_FALSE (editor->isDebugGridShown());
    EXPECT_TRUE (editor->isResizable());

    // The layout at scale 1.0 uses a 24 px outer margin and 12 px gaps. The header spans 24..120,
    // the canvas 132..768 and the footer 780..876. The settings panel is 420 wide, flush with the
    // canvas's right edge (888 + 420 = 1308). The slide-out is 460 tall and ends at the canvas
    // bottom (308 + 460 = 768). The browser spans the full height.
    EXPECT_EQ (editor->getContent().getBounds(), juce::Rectangle<int> (0, 0, 1332, 900));
    EXPECT_EQ (editor->getHeader().getBounds(), juce::Rectangle<int> (24, 24, 1284, 96));
    EXPECT_EQ (editor->getFooter().getBounds(), juce::Rectangle<int> (24, 780, 1284, 96));
    EXPECT_EQ (editor->getCanvas().getBounds(), juce::Rectangle<int> (24, 132, 1284, 636));
    EXPECT_EQ (editor->getBrowser().getBounds(), juce::Rectangle<int> (24, 0, 1284, 900));
    EXPECT_EQ (editor->getSettingsPanel().getBounds(), juce::Rectangle<int> (888, 132, 420, 636));
    EXPECT_EQ (editor->getMatrixSlideOut().getBounds(), juce::Rectangle<int> (24, 308, 1284, 460));

    auto settings = storedSettings();
    // Opening the editor writes the tooltip default. PropertiesFile stores a true bool as "1".
    EXPECT_EQ (settings.getValue ("showTooltips"), "1");

    const auto image = paint::renderComponent (*editor);
    // The pixel at (5, 5) lies in the outer margin, which is painted in the palette's ground
    // colour.
    EXPECT_TRUE (paint::near (image.getPixelAt (5, 5), orvanth::ui::Palette[orvanth::ui::bgGround]));
}

TEST_F (EditorTest, StoredSettingsAreSnappedAndApplied)
{
    struct Case
    {
        juce::var stored;
        float scale;
        int width, height;
    };
    // 2.0 and the string "1e30" clamp to the top step, 1.5, and 0.1 to the bottom step, 0.75.
    // 0.875 lies midway between 0.75 and 1.0 and goes to the lower one, as 1.125 does. 1.3 gives
    // 1.25, and a long hand-written "1.2500000000" is still read. Every size shown is 1332 × 900
    // times the scale, for example 999 × 675 at 0.75.
    for (const auto& c : { Case { 2.0, 1.5f, 1998, 1350 }, Case { 0.875, 0.75f, 999, 675 }, Case { 0.1, 0.75f, 999, 675 },
                           Case { "1e30", 1.5f, 1998, 1350 },
                           Case { 1.125, 1.0f, 1332, 900 }, Case { 1.3, 1.25f, 1665, 1125 },
                           Case { "1.2500000000", 1.25f, 1665, 1125 }, // hand-edited
                           // No usable scale: the default, as for any other unreadable value.
                           Case { "abc", 1.0f, 1332, 900 }, Case { "nan", 1.0f, 1332, 900 }, Case { "inf", 1.0f, 1332, 900 },
                           Case { "", 1.0f, 1332, 900 }, Case { "-1", 1.0f, 1332, 900 }, Case { 0.0, 1.0f, 1332, 900 } })
    {

        // All three keys are overwritten each round before a new editor opens, so no round depends
        // on the one before.
        storeSetting ("displayScale", c.stored);
        storeSetting ("showTooltips", false);
        // The tooltip and theme settings are fixed across the rounds, so they are checked against
        // the same values every time.
        storeSetting ("themeName", orvanth::ui::builtinThemes[3].id);

        auto editor = open();
        EXPECT_FLOAT_EQ (editor->getDisplayScale(), c.scale) << c.stored.toString();
        EXPECT_EQ (editor->getWidth(), c.width);
        EXPECT_EQ (editor->getHeight(), c.height);
        // mat00 is the horizontal factor of the content's transform. The content keeps its base
        // layout and is scaled as a whole.
        EXPECT_FLOAT_EQ ((float) editor->getContent().getTransform().mat00, c.scale);
        EXPECT_FALSE (editor->hasTooltipWindow());
        EXPECT_EQ (editor->getThemeName(), orvanth::ui::builtinThemes[3].id);
    }
}

TEST_F (EditorTest, ScaleStepsSnapToTheNearestWithTiesToTheLower)
{
    using orvanth::ui::nearestScaleStep;
    using orvanth::ui::snapScaleForSize;

    struct SizeCase
    {
        int width, height;
        float scale;
    };
    // Exact sizes map to their own step, and 0 × 0 and 5000 × 5000 clamp to the ends. A size
    // larger in only one dimension (1500 × 900, 1332 × 1125) stays at 1.0.
    for (const auto& c : { SizeCase { 1332, 900, 1.0f }, SizeCase { 1500, 900, 1.0f }, SizeCase { 1332, 1125, 1.0f },
                           SizeCase { 999, 675, 0.75f }, SizeCase { 1998, 1350, 1.5f }, SizeCase { 0, 0, 0.75f },
                           SizeCase { 5000, 5000, 1.5f }, SizeCase { 1665, 1125, 1.25f } })
        EXPECT_FLOAT_EQ (snapScaleForSize (c.width, c.height), c.scale) << c.width << " x " << c.height;

    // Unlike a stored setting, where -1 or 0 falls back to 1.0, nearestScaleStep clamps any low
    // request to 0.75. 1.375 is a tie and goes down to 1.25, while 1.24 rounds up to 1.25.
    for (auto [requested, step] : { std::pair { 2.0f, 1.5f }, { 0.875f, 0.75f }, { 1.125f, 1.0f }, { 1.375f, 1.25f },
                                    { 0.0f, 0.75f }, { -3.0f, 0.75f }, { 1.24f, 1.25f } })
        EXPECT_FLOAT_EQ (nearestScaleStep (requested), step) << requested;
}

TEST_F (EditorTest, AHostSizeBetweenStepsIsCorrectedShortlyAfter)
{
    auto editor = open();
    editor->setSize (1500, 900);
    // The scale is settled at once, but the window is only pulled back to the step's size after
    // the loop runs.
    EXPECT_FLOAT_EQ (editor->getDisplayScale(), 1.0f);
    widgettest::runMessages (100);
    EXPECT_EQ (editor->getWidth(), 1332);
    EXPECT_EQ (editor->getHeight(), 900);

    editor->setSize (1700, 1100);
    EXPECT_FLOAT_EQ (editor->getDisplayScale(), 1.25f);
    // Snapping to a new step stores the scale on the spot, before the size correction runs.
    EXPECT_DOUBLE_EQ (storedSettings().getDoubleValue ("displayScale"), 1.25);
    widgettest::runMessages (100);
    EXPECT_EQ (editor->getWidth(), 1665);
    EXPECT_EQ (editor->getHeight(), 1125);

    // The correction is skipped when the window is gone before it runs.
    editor->setSize (1400, 950);
    editor.reset();
    // Passes as long as pumping messages after the reset does not reach the destroyed editor.
    widgettest::runMessages (100);
}

TEST_F (EditorTest, DraggingTheLeftEdgeKeepsTheRightEdge)
{
    Editor::SnapScaleConstrainer constrainer;
    // The limits are the 0.75 and 1.5 sizes, and 1.48 is the base aspect ratio, 1332 / 900.
    constrainer.setSizeLimits (999, 675, 1998, 1350);
    constrainer.setFixedAspectRatio (1.48);

    const juce::Rectangle<int> previous (400, 100, 1332, 900);
    auto bounds = juce::Rectangle<int> (100, 100, 1632, 900);
    // In JUCE's checkBounds the four flags are top, left, bottom and right, so this call drags the
    // left edge. Width 1632 snaps to the 1.25 step, 1665 × 1125, and the right edge stays at 1732.
    constrainer.checkBounds (bounds, previous, { 0, 0, 4000, 4000 }, false, true, false, false);
    EXPECT_EQ (bounds.getRight(), previous.getRight());
    EXPECT_EQ (bounds.getWidth(), 1665);
    EXPECT_EQ (bounds.getHeight(), 1125);

    bounds = juce::Rectangle<int> (100, 400, 1332, 500);
    // Dragging the top edge to a height of 500 snaps to the 0.75 step, 675. The bottom stays where
    // the previous bounds ended (100 + 900 = 1000).
    constrainer.checkBounds (bounds, { 100, 100, 1332, 900 }, { 0, 0, 4000, 4000 }, true, false, false, false);
    EXPECT_EQ (bounds.getBottom(), 1000);
    EXPECT_EQ (bounds.getHeight(), 675);
}

TEST_F (EditorTest, OneRoutineSwitchesTheViews)
{
    struct Row
    {
        int view;
        bool canvas, browser, settings, slideOut, footer;
    };
    auto editor = open();
    // Browse hides the canvas and footer. Settings and matrix show their panel over the canvas,
    // and main shows the canvas and footer alone.
    for (const auto& row : { Row { Editor::browse, false, true, false, false, false },
                             Row { Editor::settings, true, false, true, false, true },
                             Row { Editor::matrix, true, false, false, true, true },
                             Row { Editor::main, true, false, false, false, true } })
    {
        editor->setView (row.view);
        EXPECT_EQ (editor->getView(), row.view);
        EXPECT_EQ (editor->getCanvas().isVisible(), row.canvas) << row.view;
        EXPECT_EQ (editor->getBrowser().isVisible(), row.browser) << row.view;
        EXPECT_EQ (editor->getSettingsPanel().isVisible(), row.settings) << row.view;
        EXPECT_EQ (editor->getMatrixSlideOut().isVisible(), row.slideOut) << row.view;
        EXPECT_EQ (editor->getFooter().isVisible(), row.footer) << row.view;
        // The panel's bounds are the same in every view; only its visibility changes.
        EXPECT_EQ (editor->getSettingsPanel().getBounds(), juce::Rectangle<int> (888, 132, 420, 636));
    }

    // The panel in front is the one shown over the synth page.
    editor->setView (Editor::matrix);
    auto& content = editor->getContent();
    // The last child in JUCE's child list is painted frontmost, so the panel just opened is raised
    // above the other.
    EXPECT_EQ (content.getChildComponent (content.getNumChildComponents() - 1), &editor->getMatrixSlideOut());
    editor->setView (Editor::settings);
    EXPECT_EQ (content.getChildComponent (content.getNumChildComponents() - 1), &editor->getSettingsPanel());
}

TEST_F (EditorTest, ViewsOnTheDesktopTakeKeyboardFocus)
{
    tolerateMissingWindowManager();
    auto editor = open();
    editor->addToDesktop (0);
    editor->setVisible (true);
    widgettest::runMessages (50);

    editor->setView (Editor::browse);
    // hasKeyboardFocus(false) is true only for the component itself, not for a focused child.
    EXPECT_TRUE (editor->getBrowser().hasKeyboardFocus (false));
    editor->setView (Editor::settings);
    EXPECT_TRUE (editor->getSettingsPanel().hasKeyboardFocus (false));
    editor->setView (Editor::matrix);
    EXPECT_TRUE (editor->getMatrixSlideOut().hasKeyboardFocus (false));
    editor->setView (Editor::main);
    EXPECT_EQ (editor->getView(), Editor::main);

    editor->removeFromDesktop();
}

TEST_F (EditorTest, AClickOnTheWindowLetsItsShortcutsArriveInsideAHostWindow)
{
    tolerateMissingWindowManager();

    // A host wraps the editor in a window of its own; keys go to the focused component,
    // else to that outer window, which never passes them down.
    juce::Component hostWindow;
    auto editor = open();
    hostWindow.setSize (editor->getWidth(), editor->getHeight());
    hostWindow.addAndMakeVisible (*editor);
    hostWindow.addToDesktop (0);
    hostWindow.setVisible (true);
    widgettest::runMessages (50);
    auto* peer = hostWindow.getPeer();
    ASSERT_NE (peer, nullptr);

    // A click on the synth page's background, then Ctrl and "=".
    const juce::Point<float> onCanvas (400.0f, 400.0f);
    const auto time = juce::Time::currentTimeMillis();
    // A press and a release 10 ms apart at (400, 400), which lies on the canvas (132..768 down,
    // 24..1308 across).
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, onCanvas,
                            juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, time);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, onCanvas, {}, 0.0f, 0.0f, time + 10);
    widgettest::runMessages (50);

    // The key goes to the outer window's peer. Reaching the editor's shortcut handling shows the
    // click left focus inside the editor.
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress ('=', ctrl, '=')));
    EXPECT_FLOAT_EQ (editor->getDisplayScale(), 1.25f);

    hostWindow.removeFromDesktop();
    // Detaches the editor from the stack-owned host component before the two are destroyed.
    hostWindow.removeChildComponent (editor.get());
}

TEST_F (EditorTest, KeyboardShortcuts)
{
    struct Case
    {
        const char* name;
        int view;
        float scale;
        juce::KeyPress key;
        bool consumed;
        int viewAfter;
        float scaleAfter;
        bool gridAfter;
    };

    const juce::KeyPress escape (juce::KeyPress::escapeKey);
    // Escape closes any view except main, where it is not consumed, even with Ctrl held. "=" and
    // "+" step up and "-" and "_" step down, and only with Ctrl. At either end the key is consumed
    // but the scale stays. Ctrl+0 resets to 1.0 and keeps the view. The grid toggles only with
    // Ctrl+Shift, in either letter case.
    const std::vector<Case> cases {
        { "escape in main", Editor::main, 1.0f, escape, false, Editor::main, 1.0f, false },
        { "escape in browse", Editor::browse, 1.0f, escape, true, Editor::main, 1.0f, false },
        { "ctrl escape in settings", Editor::settings, 1.0f, juce::KeyPress (juce::KeyPress::escapeKey, ctrl, 0), true, Editor::main, 1.0f, false },
        { "escape in matrix", Editor::matrix, 1.25f, escape, true, Editor::main, 1.25f, false },
        { "= without ctrl", Editor::main, 1.0f, juce::KeyPress ('=', {}, '='), false, Editor::main, 1.0f, false },
        { "ctrl =", Editor::main, 1.0f, juce::KeyPress ('=', ctrl, '='), true, Editor::main, 1.25f, false },
        { "ctrl +", Editor::main, 1.25f, juce::KeyPress ('+', ctrl, '+'), true, Editor::main, 1.5f, false },
        { "ctrl = at 1.5", Editor::main, 1.5f, juce::KeyPress ('=', ctrl, '='), true, Editor::main, 1.5f, false },
        { "ctrl -", Editor::main, 1.0f, juce::KeyPress ('-', ctrl, '-'), true, Editor::main, 0.75f, false },
        { "ctrl _", Editor::main, 1.5f, juce::KeyPress ('_', ctrl, '_'), true, Editor::main, 1.25f, false },
        { "ctrl - at 0.75", Editor::main, 0.75f, juce::KeyPress ('-', ctrl, '-'), true, Editor::main, 0.75f, false },
        { "ctrl 0", Editor::settings, 1.5f, juce::KeyPress ('0', ctrl, '0'), true, Editor::settings, 1.0f, false },
        { "ctrl G", Editor::main, 1.0f, juce::KeyPress ('G', ctrl, 'g'), false, Editor::main, 1.0f, false },
        { "ctrl shift G", Editor::main, 1.0f, juce::KeyPress ('G', ctrlShift, 'G'), true, Editor::main, 1.0f, true },
        { "ctrl shift g", Editor::main, 1.0f, juce::KeyPress ('g', ctrlShift, 'g'), true, Editor::main, 1.0f, true },
        { "ctrl x", Editor::main, 1.0f, juce::KeyPress ('X', ctrl, 'x'), false, Editor::main, 1.0f, false },
    };

    for (const auto& c : cases)
    {
        auto editor = open();
        editor->setDisplayScale (c.scale);
        editor->setView (c.view);

        // A fresh editor per case, so no scale, view or grid state carries over between cases.
        EXPECT_EQ (editor->keyPressed (c.key), c.consumed) << c.name;
        EXPECT_EQ (editor->getView(), c.viewAfter) << c.name;
        EXPECT_FLOAT_EQ (editor->getDisplayScale(), c.scaleAfter) << c.name;
        EXPECT_EQ (editor->getWidth(), orvanth::ui::scaledWidth (c.scaleAfter)) << c.name;
        EXPECT_EQ (editor->isDebugGridShown(), c.gridAfter) << c.name;
        // setDisplayScale above stores the scale itself, so the stored value matches even for keys
        // that are not consumed.
        EXPECT_DOUBLE_EQ (storedSettings().getDoubleValue ("displayScale"), c.scaleAfter) << c.name;
    }
}

TEST_F (EditorTest, DebugGridFollowsTheEnvironmentFlag)
{
    struct Case
    {
        const char* value;
        bool enabled;
    };
    // The flag is read after trimming whitespace and ignoring case. Only 1, true, yes and on
    // enable it; other text, an empty value or an absent variable leaves it off.
    for (const auto& c : { Case { "1", true }, Case { "true", true }, Case { "YES", true }, Case { " On ", true },
                           Case { "\toN\n", true }, Case { "2", false }, Case { "", false }, Case { "off", false },
                           Case { "onn", false }, Case { "y", false }, Case { nullptr, false } })
    {
        ScopedEnvironment flag (orvanth::ui::debugGridVariable, c.value);
        EXPECT_EQ (orvanth::ui::envFlagEnabled (orvanth::ui::debugGridVariable), c.enabled) << (c.value ? c.value : "(absent)");
    }

    // The plain image is rendered in its own scope, so that editor is gone before the flagged one
    // opens.
    juce::Image plain, gridded;
    {
        auto editor = open();
        plain = paint::renderComponent (*editor);
    }
    {
        ScopedEnvironment flag (orvanth::ui::debugGridVariable, " On ");
        auto editor = open();
        EXPECT_TRUE (editor->isDebugGridShown());
        gridded = paint::renderComponent (*editor);

        editor->keyPressed (juce::KeyPress ('G', ctrlShift, 'G'));
        EXPECT_FALSE (editor->isDebugGridShown());
        // After Ctrl+Shift+G turns the grid off, the pixel at the content's corner matches the
        // render without the grid.
        EXPECT_EQ (paint::renderComponent (*editor).getPixelAt (24, 24), plain.getPixelAt (24, 24));
    }

    // The cell frame at column 1, row 1 (logical 24..120) is drawn; the top margin is not.
    EXPECT_NE (gridded.getPixelAt (25, 60), plain.getPixelAt (25, 60));
    EXPECT_EQ (gridded.getPixelAt (10, 10), plain.getPixelAt (10, 10));
}

TEST_F (EditorTest, ModulationCountText)
{
    // Choice parameters are set by index, converted to the host's 0..1 range by the parameter
    // itself.
    auto setChoice = [this] (const juce::String& id, int index)
    {
        auto* p = processor.parameterTree.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 ((float) index));
    };

    // A fresh processor reports one active routing.
    EXPECT_EQ (orvanth::ui::modulationCountText (processor), "1 modulation active");

    for (int n = 1; n <= 4; ++n)
    {
        // Slots 1 and 2 get sources 1 and 2, and slots 3 and 4 get source 0. Every slot gets a
        // destination one above its number, so two routings are active.
        setChoice ("mod" + juce::String (n) + "Dest", n + 1);
        setChoice ("mod" + juce::String (n) + "Source", n <= 2 ? n : 0);
    }
    EXPECT_EQ (orvanth::ui::modulationCountText (processor), "2 modulations active");

    setChoice ("mod1Source", 0);
    setChoice ("mod2Source", 0);
    // Source 0 leaves a slot inactive, so with both sources cleared none are counted.
    EXPECT_EQ (orvanth::ui::modulationCountText (processor), "No modulations active");

    for (int n = 1; n <= 4; ++n)
        setChoice ("mod" + juce::String (n) + "Source", 12);
    setChoice ("mod4Dest", 0);
    // Every slot now has source 12, but slot 4's destination is 0, which also leaves a slot
    // inactive, so the count is three.
    EXPECT_EQ (orvanth::ui::modulationCountText (processor), "3 modulations active");
}

TEST_F (EditorTest, TimerPollsTheProcessor)
{
    auto editor = open();
    processor.cpuLoadPercent.store (12.5f);
    // The tempo and live slot outputs are written straight into the engine, as the audio side
    // would, and read back through the status poll.
    EngineAccess::of (processor).tempo.store (133.0f);
    EngineAccess::of (processor).liveSlotOutputs[2].store (-0.25f);
    // Setting the current preset marks it clean, so the first poll reports it as not dirty.
    processor.setCurrentPreset ("Init", "factory:init_clean.xml");

    editor->timerCallback();
    const auto& status = editor->getStatus();
    EXPECT_FLOAT_EQ (status.cpuPercent, 12.5f);
    EXPECT_FLOAT_EQ (status.tempo, 133.0f);
    EXPECT_FLOAT_EQ (status.slotOutputs[2], -0.25f);
    EXPECT_FALSE (status.presetDirty);
    EXPECT_EQ (status.routingText, "1 modulation active");

    auto* drive = processor.parameterTree.getParameter ("drive");
    // Moves drive to whichever of 0.1 or 0.9 is far from its current value, so the change is
    // certain. The next poll then reports the preset as dirty.
    drive->setValueNotifyingHost (drive->getValue() > 0.5f ? 0.1f : 0.9f);
    editor->timerCallback();
    EXPECT_TRUE (editor->getStatus().presetDirty);
}

TEST_F (EditorTest, ThemeChoicesAreStored)
{
    auto editor = open();
    editor->chooseTheme (orvanth::ui::builtinThemes[5].id);
    EXPECT_EQ (editor->getThemeName(), orvanth::ui::builtinThemes[5].id);
    EXPECT_EQ (storedSettings().getValue ("themeName"), orvanth::ui::builtinThemes[5].id);

    editor->chooseTheme ("noSuchTheme");
    // An unknown name falls back to the dark theme.
    EXPECT_EQ (editor->getThemeName(), "dark");

    const auto file = home.folder().getChildFile ("mine.json");
    const juce::String json = R"({ "bg": { "ground": "#102030" } })";
    ASSERT_TRUE (file.replaceWithText (json));
    editor->importThemeFile (file);
    EXPECT_EQ (editor->getThemeName(), "custom");
    EXPECT_EQ (orvanth::ui::Palette[orvanth::ui::bgGround], juce::Colour (0xff102030));
    EXPECT_EQ (storedSettings().getValue ("themeJson"), json);

    editor->importThemeFile (home.folder().getChildFile ("missing.json"));
    // A missing file leaves the imported custom theme in place.
    EXPECT_EQ (editor->getThemeName(), "custom");

    editor->chooseTheme ("dark");
    EXPECT_EQ (storedSettings().getValue ("themeName"), "dark");
    // Choosing a built-in theme rewrites themeName but leaves themeJson, so the imported JSON
    // stays stored.
    EXPECT_EQ (storedSettings().getValue ("themeJson"), json);
}

TEST_F (EditorTest, GuardedCallbacksDoNothingOnceTheEditorIsGone)
{
    auto editor = open();
    int calls = 0;
    // The wrapper calls the lambda with the editor while the editor lives, and does nothing once
    // it is destroyed.
    auto callback = orvanth::ui::guardedCallback (*editor, [&calls] (Editor&, const juce::File&) { ++calls; });

    callback (juce::File());
    EXPECT_EQ (calls, 1);
    editor.reset();
    callback (juce::File());
    EXPECT_EQ (calls, 1);
}

TEST_F (EditorTest, TwoEditorsOnTwoProcessorsStaySeparate)
{
    OrvanthAudioProcessor otherProcessor { &orvanth::ui::createEditor };
    auto first = open (processor);
    auto second = open (otherProcessor);

    kivrel::widgets::Knob firstKnob { 1, false, false }, secondKnob { 1, false, false };
    first->getCanvas().addAndMakeVisible (firstKnob);
    second->getCanvas().addAndMakeVisible (secondKnob);
    first->getModulationContext().wireKnob (firstKnob, "filterCutoff", 1);
    second->getModulationContext().wireKnob (secondKnob, "filterCutoff", 1);

    // The routing is made in the first processor only, so only the first window's knob can become
    // modulated.
    ASSERT_TRUE (orvanth::ui::matrix::assignSourceToDestination (processor, 5, 1));
    EngineAccess::of (processor).liveSlotOutputs[1].store (0.8f);

    // Each window's timer refreshes its own knobs from its own processor.
    second->timerCallback();
    EXPECT_FALSE (firstKnob.isModulated()) << "untouched by the other window's timer";
    EXPECT_FALSE (secondKnob.isModulated());
    first->timerCallback();
    EXPECT_TRUE (firstKnob.isModulated());
    // The test expects a live modulation of 0.9 from the slot output of 0.8 set above.
    EXPECT_NEAR (firstKnob.getLiveModulation(), 0.9, 1.0e-6);
    second->timerCallback();
    EXPECT_TRUE (firstKnob.isModulated());
    EXPECT_FALSE (secondKnob.isModulated());

    // "Reveal in matrix" opens the matrix of the knob's own window.
    firstKnob.handleMenuResult (kivrel::widgets::Knob::revealItem);
    EXPECT_EQ (first->getView(), Editor::matrix);
    EXPECT_EQ (second->getView(), Editor::main);
    first->setView (Editor::main);
    secondKnob.handleMenuResult (kivrel::widgets::Knob::revealItem);
    EXPECT_EQ (second->getView(), Editor::matrix);
    EXPECT_EQ (first->getView(), Editor::main);

    // Closing one window leaves the other's hooks in place; the knob the closed window
    // wired reaches no window any more.
    first->getCanvas().removeChildComponent (&firstKnob);
    first.reset();
    second->setView (Editor::main);
    // The knob wired by the closed window no longer reaches any window, so the second editor stays
    // on main.
    firstKnob.handleMenuResult (kivrel::widgets::Knob::revealItem);
    EXPECT_EQ (second->getView(), Editor::main);
    secondKnob.handleMenuResult (kivrel::widgets::Knob::revealItem);
    EXPECT_EQ (second->getView(), Editor::matrix);
    second->getMatrixSlideOut().flashDestination (1);
    // Flashing destination 1 lights the knob wired to that destination in this window.
    EXPECT_TRUE (secondKnob.isFlashing());
}

TEST_F (EditorTest, AThemeChosenInOneWindowRestylesTheOtherWindowToo)
{
    OrvanthAudioProcessor otherProcessor { &orvanth::ui::createEditor };
    auto first = open (processor);
    auto second = open (otherProcessor);

    juce::Label caption { {}, "lowercase caption" };
    second->getContent().addAndMakeVisible (caption);
    const auto& theme = orvanth::ui::builtinThemes[5];

    first->chooseTheme (theme.id);
    EXPECT_EQ (second->getThemeName(), theme.id) << "the other window names the palette it shows";
    // The Palette is shared, so a label in the other window picks up the new theme's tertiary text
    // colour.
    EXPECT_EQ (caption.findColour (juce::Label::textColourId), orvanth::ui::Palette[orvanth::ui::textTertiary]);

    second->getContent().removeChildComponent (&caption);
    second.reset();
    // With the second window gone, choosing a theme in the first still works.
    first->chooseTheme ("dark");
    EXPECT_EQ (first->getThemeName(), "dark");
}

namespace
{
/** Picks a file in the open dialog and confirms it. */
bool pickInDialog (const juce::String& fileName)
{
    // Returns false when no dialog or browser is found, so the caller's ASSERT fails instead of
    // dereferencing null.
    auto* dialog = dialogs::findFileChooser();
    if (dialog == nullptr)
        return false;
    auto* browser = dialogs::findChildOfType<juce::FileBrowserComponent> (*dialog);
    if (browser == nullptr)
        return false;
    browser->setFileName (fileName);
    // Ending the modal state with 1 confirms the dialog. The import then runs from the message
    // loop, hence the pump.
    dialog->exitModalState (1);
    widgettest::runMessages (100);
    return true;
}
} // namespace

TEST_F (EditorTest, ClosingTheEditorWhileTheThemeChooserIsOpenIsHarmless)
{
    tolerateMissingWindowManager();
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the system's own file dialog cannot be driven from here";

    const auto folder = orvanth::ui::themesFolder();
    ASSERT_TRUE (orvanth::ui::ensureThemesFolder (folder));
    ASSERT_TRUE (folder.getChildFile ("mine.json").replaceWithText (R"({ "bg": { "ground": "#203040" } })"));

    // With the window open, the chosen file is imported.
    auto editor = open();
    // The chooser opens through the message loop, so the loop is pumped before the dialog is
    // looked for.
    editor->chooseThemeJson();
    widgettest::runMessages (100);
    ASSERT_TRUE (pickInDialog ("mine.json"));
    EXPECT_EQ (editor->getThemeName(), "custom");
    EXPECT_EQ (orvanth::ui::Palette[orvanth::ui::bgGround], juce::Colour (0xff203040));

    editor->chooseTheme ("dark");
    // The dark ground colour is captured here, so a late import after the editor closes would show
    // up as a change.
    const auto dark = orvanth::ui::Palette[orvanth::ui::bgGround];

    // Closed before the user answers: the dialog closes with the window (in a host, a
    // dialog left behind outlives the plug-in that drew it) and nothing changes.
    editor->chooseThemeJson();
    widgettest::runMessages (100);
    ASSERT_NE (dialogs::findFileChooser(), nullptr);
    // The editor is destroyed while its dialog is still waiting for an answer.
    editor.reset();
    widgettest::runMessages (100);
    EXPECT_EQ (dialogs::findFileChooser(), nullptr);
    EXPECT_EQ (orvanth::ui::Palette[orvanth::ui::bgGround], dark);
    // The stored theme is still dark, so nothing was imported or saved after the window closed.
    EXPECT_EQ (storedSettings().getValue ("themeName"), "dark");
}
