/*
 * Drives the editor's side panels and chrome through their own controls. It covers the settings
 * panel's scale tabs, tooltip tabs and theme box, theme import by drop and by the built-in
 * chooser, and the folder buttons. It also covers the status footer, the matrix slide-out, two
 * editors side by side, and every view at every scale in a desktop window. Each test builds an
 * Editor over the fixture's processor, operates a control, and pumps the message loop so queued
 * updates land. It then checks the editor, the shared Palette and what a fresh PropertiesFile
 * reads back from disk. The temporary home is the folder the tests write theme files into.
 */
#include "core/processor/OrvanthAudioProcessor.h"
#include "core/settings/SettingsFile.h"
#include "support/ModalDialogs.h"
#include "support/FakeOpener.h"
#include "support/HeadlessDisplay.h"
#include "support/PaletteScope.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryHome.h"
#include "support/WidgetTestProcessor.h"
#include "ui/Editor.h"
#include "ui/chrome/SettingsPanel.h"
#include "ui/chrome/StatusFooter.h"
#include "ui/modulation/MatrixSlideOut.h"
#include "ui/modulation/ModulationAssignment.h"
#include "ui/modulation/ModulationContext.h"
#include "ui/style/Palette.h"
#include "ui/style/ThemeStore.h"
#include "ui/style/Themes.h"
#include "ui/window/EditorScale.h"
#include "widgets/Knob.h"

#include <gtest/gtest.h>

#include <memory>

using orvanth::ui::Editor;

namespace
{
class EditorPanelsTest : public ::testing::Test
{
protected:
    // Builds the editor directly with make_unique. The test owns it, and resetting the pointer is
    // how a test closes the window.
    std::unique_ptr<Editor> open (OrvanthAudioProcessor& p) { return std::make_unique<Editor> (p); }

    // Constructs a new PropertiesFile on every call, so each check sees what was saved to disk
    // rather than a copy the editor holds in memory.
    juce::PropertiesFile storedSettings()
    {
        return juce::PropertiesFile (orvanth::SettingsFile::getFile(), orvanth::SettingsFile::getOptions());
    }

    // JUCE's triggerClick delivers the click through a posted message, so the loop is pumped
    // before the caller looks at any result of the click.
    static void click (juce::Button& button)
    {
        button.triggerClick();
        widgettest::runMessages (30);
    }

    // EXPECT rather than ASSERT: a failed write is recorded, but the file is still returned and
    // the test carries on.
    juce::File writeFile (const juce::String& name, const juce::String& text)
    {
        const auto file = home.folder().getChildFile (name);
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    TemporaryHome home;
    PaletteScope palette;
    // Declared after the home and palette members, so it is built after them and destroyed before
    // them.
    OrvanthAudioProcessor processor;
};

} // namespace

TEST_F (EditorPanelsTest, SettingsPanelShowsAndChangesTheEditorsSettings)
{
    auto editor = open (processor);
    auto& panel = editor->getSettingsPanel();
    editor->setView (Editor::settings);

    // At a fresh start the 1.0 scale is on tab 1. Tab 3 gives 1.5 below, and tab 2 shows 1.25
    // after Ctrl+minus from 1.5, so the tabs run up one scale step per index.
    EXPECT_TRUE (panel.getScaleTab (1).getToggleState());
    EXPECT_TRUE (panel.getTooltipTab (true).getToggleState());
    EXPECT_EQ (panel.getThemeBox().getSelectedId(), 1);

    click (panel.getScaleTab (3));
    EXPECT_FLOAT_EQ (editor->getDisplayScale(), 1.5f);
    // 1998 is the fresh width of 1332 times 1.5.
    EXPECT_EQ (editor->getWidth(), 1998);
    EXPECT_TRUE (panel.getScaleTab (3).getToggleState());
    EXPECT_FALSE (panel.getScaleTab (1).getToggleState());

    click (panel.getTooltipTab (false));
    EXPECT_FALSE (editor->hasTooltipWindow());
    // The default passed here is true, so reading false proves the click wrote the value to disk.
    EXPECT_FALSE (storedSettings().getBoolValue ("showTooltips", true));

    // A synchronous notification runs the combo box's change handler before setSelectedId returns,
    // so nothing needs pumping before the checks. Item id 7 is the one this test expects to select
    // halogenMint.
    panel.getThemeBox().setSelectedId (7, juce::sendNotificationSync);
    EXPECT_EQ (editor->getThemeName(), "halogenMint");
    EXPECT_EQ (storedSettings().getValue ("themeName"), "halogenMint");
    // The shared Palette now holds that theme's ground colour, compared with the literal the test
    // expects for it.
    EXPECT_EQ (orvanth::ui::Palette[orvanth::ui::bgGround], juce::Colour (0xff001619));

    // A keyboard shortcut elsewhere shows in the panel too.
    editor->keyPressed (juce::KeyPress ('-', juce::ModifierKeys::ctrlModifier, '-'));
    EXPECT_TRUE (panel.getScaleTab (2).getToggleState());

    click (panel.getCloseButton());
    EXPECT_EQ (editor->getView(), Editor::main);
}

TEST_F (EditorPanelsTest, ADroppedThemeIsImportedAndAFileThatIsNotAThemeChangesNothingAndSaysSo)
{
    auto editor = open (processor);
    auto& panel = editor->getSettingsPanel();
    editor->setView (Editor::settings);
    // A non-default theme is chosen first, so a failed import can be seen to leave that theme in
    // place, rather than coincidentally matching the default.
    editor->chooseTheme ("saveIcon");
    // A full copy of the palette, compared whole after each rejected file.
    const auto before = orvanth::ui::Palette;

    struct Case
    {
        const char* name;
        const char* text;
    };
    // The cases are a JSON object with an upper-case extension but no theme content, a JSON array,
    // truncated JSON and an empty file. Each must be rejected for its content.
    for (const auto& c : { Case { "package.JSON", R"({ "name": "a package", "version": "1.0" })" },
                           Case { "list.json", "[ 1, 2, 3 ]" }, Case { "broken.json", "{ \"bg\": " },
                           Case { "empty.json", "" } })
    {
        const auto file = writeFile (c.name, c.text);
        // The panel must accept the drag before the drop is tried. This is how the
        // case-insensitive ".JSON" extension is shown to pass the drag filter, so any rejection
        // comes from the file's content.
        ASSERT_TRUE (panel.isInterestedInFileDrag ({ file.getFullPathName() }));
        panel.filesDropped ({ file.getFullPathName() }, 20, 20);

        EXPECT_EQ (orvanth::ui::Palette, before) << c.name;
        EXPECT_EQ (editor->getThemeName(), "saveIcon") << c.name;
        // Still the earlier theme on disk: a rejected file writes nothing to the settings.
        EXPECT_EQ (storedSettings().getValue ("themeName"), "saveIcon") << c.name;
        // The streamed notice makes a failed check show the actual text.
        EXPECT_TRUE (panel.getNotice().contains (c.name)) << panel.getNotice();
        EXPECT_TRUE (panel.getNotice().contains ("not an Orvanth theme")) << panel.getNotice();
    }

    // Called on the editor directly, for a path that was never written.
    editor->importThemeFile (home.folder().getChildFile ("gone.json"));
    EXPECT_TRUE (panel.getNotice().contains ("not found")) << panel.getNotice();
    EXPECT_EQ (orvanth::ui::Palette, before);

    const juce::String theme = R"({ "bg": { "ground": "#102030" } })";
    const auto good = writeFile ("Mine.JSON", theme);
    // A text path that was never written comes before the theme. The test expects the JSON file to
    // be imported and no notice to remain.
    panel.filesDropped ({ home.folder().getChildFile ("notes.txt").getFullPathName(), good.getFullPathName() }, 20, 20);
    EXPECT_EQ (editor->getThemeName(), "custom");
    EXPECT_EQ (orvanth::ui::Palette[orvanth::ui::bgGround], juce::Colour (0xff102030));
    // The imported file's text is stored verbatim under themeJson, separately from themeName.
    EXPECT_EQ (storedSettings().getValue ("themeJson"), theme);
    EXPECT_EQ (panel.getThemeBox().getText(), "Custom");
    EXPECT_TRUE (panel.getNotice().isEmpty()) << "a good import clears the notice";
}

TEST_F (EditorPanelsTest, TheImportChooserOffersThemeFilesWhateverTheCaseOfTheirExtension)
{
    tolerateMissingWindowManager();
    // JUCE's own chooser is a component tree that can be searched and driven, whereas a native
    // dialog cannot. So the test runs only where the native dialog is unavailable.
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the system's own file dialog cannot be driven from here";

    const auto folder = orvanth::ui::themesFolder();
    ASSERT_TRUE (orvanth::ui::ensureThemesFolder (folder));
    const auto upper = folder.getChildFile ("LOUD.JSON");
    // The file is written with an upper-case extension into the themes folder, the folder the
    // chooser is expected to browse.
    ASSERT_TRUE (upper.replaceWithText (R"({ "bg": { "ground": "#203040" } })"));

    auto editor = open (processor);
    editor->setView (Editor::settings);
    click (editor->getSettingsPanel().getImportButton());

    auto* dialog = dialogs::findFileChooser();
    ASSERT_NE (dialog, nullptr);
    auto* browser = dialogs::findChildOfType<juce::FileBrowserComponent> (*dialog);
    ASSERT_NE (browser, nullptr);
    // The chooser's filter accepts both ".JSON" and ".json" and refuses other extensions.
    // lower.json and notes.txt need not exist for isFileSuitable to judge them.
    EXPECT_TRUE (browser->isFileSuitable (upper));
    EXPECT_TRUE (browser->isFileSuitable (folder.getChildFile ("lower.json")));
    EXPECT_FALSE (browser->isFileSuitable (folder.getChildFile ("notes.txt")));

    browser->setFileName (upper.getFileName());
    // Ending the modal state with 1 confirms the dialog as the OK button would. The completion
    // then runs from the message loop, hence the pump before checking.
    dialog->exitModalState (1);
    widgettest::runMessages (100);
    EXPECT_EQ (editor->getThemeName(), "custom");
    EXPECT_EQ (orvanth::ui::Palette[orvanth::ui::bgGround], juce::Colour (0xff203040));
}

TEST_F (EditorPanelsTest, FoldersAreShownThroughTheDesktopsOpenerOrTheUserIsTold)
{
    auto editor = open (processor);
    auto& panel = editor->getSettingsPanel();
    const auto dataFolder = orvanth::getUserDataFolder();

    {
        const auto empty = home.folder().getChildFile ("no-bin");
        empty.createDirectory();
        // With PATH pointing at an empty folder, no opener program can be found.
        ScopedEnvironment path ("PATH", empty.getFullPathName().toRawUTF8());
        editor->setView (Editor::settings);
        click (panel.getFolderButton());
        EXPECT_TRUE (panel.getNotice().contains ("no file opener")) << panel.getNotice();
        EXPECT_TRUE (panel.getNotice().contains (dataFolder.getChildFile ("Themes").getFullPathName())) << panel.getNotice();
        // The themes folder and its template file are created even when the folder cannot be
        // shown.
        EXPECT_TRUE (dataFolder.getChildFile ("Themes").getChildFile ("custom-theme-template.json").existsAsFile());
    }

    FakeOpener opener (home.folder(), 0);
    // From here PATH holds only the fake opener's folder, so any launched opener is the fake one
    // and its received paths can be read back.
    ScopedEnvironment path ("PATH", opener.bin.getFullPathName().toRawUTF8());
    editor->setView (Editor::main);
    editor->setView (Editor::settings);
    // Leaving the settings view and reopening it clears the notice from the failed attempt above.
    EXPECT_TRUE (panel.getNotice().isEmpty()) << "opening the panel again starts without the old notice";

    // One at a time: two openers running at once may log in either order.
    auto clickAndWait = [&opener] (juce::Button& button, int expectedCalls)
    {
        click (button);
        // Waits up to 100 rounds of 20 message runs for the opener to log the expected number of
        // calls. It stops as soon as that count is reached.
        for (int i = 0; i < 100 && opener.received().size() < expectedCalls; ++i)
            widgettest::runMessages (20);
    };
    clickAndWait (panel.getFolderButton(), 1);
    clickAndWait (panel.getRevealUserPresetsButton(), 2);
    // Extra pumping after both calls, so a stray third call would show up in the comparison below.
    widgettest::runMessages (200);

    EXPECT_EQ (opener.received(),
               juce::StringArray (dataFolder.getChildFile ("Themes").getFullPathName(),
                                  dataFolder.getChildFile ("User").getFullPathName()));
    // The User folder is created when it is revealed, if it does not already exist.
    EXPECT_TRUE (dataFolder.getChildFile ("User").isDirectory());
    EXPECT_TRUE (panel.getNotice().isEmpty());
}

TEST_F (EditorPanelsTest, FooterFollowsTheProcessorAndItsMatrixButtonOpensAndClosesTheSlideOut)
{
    auto editor = open (processor);
    auto& footer = editor->getFooter();

    processor.setRateAndBufferSizeDetails (44100.0, 512);
    processor.cpuLoadPercent.store (20.0f);
    orvanth::ui::matrix::assignSourceToDestination (processor, 5, 1);
    // Called directly rather than waiting for the editor's timer, so the footer updates exactly
    // once, at this point.
    editor->timerCallback();
    EXPECT_EQ (orvanth::ui::widgets::StatusFooter::formatSampleRate (footer.getSampleRate()), "44.1 kHz");
    EXPECT_FLOAT_EQ (footer.getCpuPercent(), 20.0f);
    // A fresh processor already reports one active modulation (see ModulationCountText in
    // EditorTest). With this assignment the footer expects two.
    EXPECT_EQ (footer.getRoutingText(), "2 modulations active");

    click (footer.getMatrixButton());
    EXPECT_EQ (editor->getView(), Editor::matrix);
    EXPECT_TRUE (editor->getMatrixSlideOut().isVisible());
    EXPECT_TRUE (footer.isMatrixOpen());

    click (footer.getMatrixButton());
    EXPECT_EQ (editor->getView(), Editor::main);
    EXPECT_FALSE (editor->getMatrixSlideOut().isVisible());
    // The matrix button's toggle state is turned off as well as the view, so the button cannot
    // show the slide-out as open.
    EXPECT_FALSE (footer.getMatrixButton().getToggleState());

    // Closed by its own button, the slide-out leaves the footer's button off too.
    editor->setView (Editor::matrix);
    click (editor->getMatrixSlideOut().getCloseButton());
    EXPECT_EQ (editor->getView(), Editor::main);
    EXPECT_FALSE (footer.isMatrixOpen());
}

TEST_F (EditorPanelsTest, HoverFlashesOnlyThisWindowsKnobsWhenTwoInstancesAreOpen)
{
    tolerateMissingWindowManager();
    OrvanthAudioProcessor otherProcessor;
    auto first = open (processor);
    auto second = open (otherProcessor);

    kivrel::widgets::Knob firstKnob { 1, false, false }, secondKnob { 1, false, false };
    first->getCanvas().addAndMakeVisible (firstKnob);
    second->getCanvas().addAndMakeVisible (secondKnob);
    // Both knobs are wired to the same parameter and destination. Only the window, not the wiring,
    // can decide which knob flashes.
    first->getModulationContext().wireKnob (firstKnob, "filterCutoff", 1);
    second->getModulationContext().wireKnob (secondKnob, "filterCutoff", 1);
    // The routing exists in both processors, so a flash of the wrong knob would not be ruled out
    // by its routing alone.
    for (auto* p : { &processor, &otherProcessor })
        ASSERT_TRUE (orvanth::ui::matrix::assignSourceToDestination (*p, 5, 1));

    for (auto* editor : { first.get(), second.get() })
    {
        // Each editor needs its own peer on the desktop so real mouse events can be delivered to
        // it.
        editor->addToDesktop (0);
        editor->setVisible (true);
        editor->setView (Editor::matrix);
    }
    // Side by side: the point moved over lies in the first window only.
    first->setTopLeftPosition (0, 0);
    second->setTopLeftPosition (500, 0);
    widgettest::runMessages (50);

    // The mouse moves over row 2 (routed to cutoff) of the first window's slide-out.
    auto& row = first->getMatrixSlideOut().getRow (2);
    // Converts a point inside row 2 into the first editor's coordinates, which is what its peer's
    // mouse handler expects.
    const auto inWindow = first->getLocalPoint (&row, juce::Point<int> (300, 40)).toFloat();
    auto* peer = first->getPeer();
    ASSERT_NE (peer, nullptr);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inWindow, {}, 0.0f, 0.0f,
                            juce::Time::currentTimeMillis());
    // A second event 4 px further along counts as a movement over the row, not just an entry into
    // it.
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inWindow.translated (4.0f, 0.0f), {}, 0.0f,
                            0.0f, juce::Time::currentTimeMillis());

    EXPECT_TRUE (firstKnob.isFlashing());
    EXPECT_FALSE (secondKnob.isFlashing()) << "the other instance's knob stays dark";

    // Unparents the stack-owned knobs and takes both windows off the desktop before the locals are
    // destroyed.
    first->getCanvas().removeChildComponent (&firstKnob);
    second->getCanvas().removeChildComponent (&secondKnob);
    for (auto* editor : { first.get(), second.get() })
        editor->removeFromDesktop();
}

TEST_F (EditorPanelsTest, EveryViewOpensAndClosesAtEveryScaleAndTheWindowClosesWithEachOpen)
{
    // In a window on the desktop, closed (destroyed while showing) with each view open.
    tolerateMissingWindowManager();
    for (auto view : { Editor::main, Editor::browse, Editor::settings, Editor::matrix })
    {
        auto editor = open (processor);
        editor->addToDesktop (0);
        editor->setVisible (true);
        // Each scale step is tried in turn on one editor. The width is checked against
        // scaledWidth, and a snapshot is painted to check painting at that scale.
        for (auto scale : orvanth::ui::scaleSteps)
        {
            editor->setDisplayScale (scale);
            editor->setView (view);
            widgettest::runMessages (20);
            EXPECT_EQ (editor->getView(), view);
            EXPECT_EQ (editor->getWidth(), orvanth::ui::scaledWidth (scale));
            const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
            EXPECT_EQ (image.getWidth(), orvanth::ui::scaledWidth (scale));
            // Closes back to main and reopens the view. The next scale then starts with the view
            // open, and so does the destruction below.
            editor->setView (Editor::main);
            EXPECT_EQ (editor->getView(), Editor::main);
            editor->setView (view);
        }
        ASSERT_NE (editor->getPeer(), nullptr);
        // Destroyed while on the desktop with the view open. The pump afterwards runs any messages
        // still queued for the destroyed editor.
        editor.reset();
        widgettest::runMessages (30);
    }
}
