// A user's road through the real editor window: find a preset in the browser,
// audition it, load it, step on, rename, save, edit and load the saved preset back.
// At every step the processor's values and the header's display must agree.
#include "EditorWindow.h"
#include "core/processor/OrvanthAudioProcessor.h"
#include "support/HeadlessDisplay.h"
#include "support/ModalDialogs.h"
#include "support/PaletteScope.h"
#include "support/PeerInput.h"
#include "support/TemporaryHome.h"
#include "support/WidgetTestProcessor.h"
#include "ui/Editor.h"
#include "ui/EditorFactory.h"

#include <gtest/gtest.h>

using orvanth::ui::Editor;

namespace
{
class PresetRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor = editorwindow::openOnDesktop (processor);
        ASSERT_NE (editor, nullptr);
        peer = editor->getPeer();
        ASSERT_NE (peer, nullptr);
    }

    void TearDown() override
    {
        dialogs::dismissAll();
        editor->removeFromDesktop();
        editor.reset();
    }

    /** A click (or a double click) at a point of the window, through the window system's door. */
    void click (juce::Point<float> at, int clicks = 1)
    {
        for (int i = 0; i < clicks; ++i)
        {
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                                    juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, time += 20);
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {}, 0.0f, 0.0f, time += 20);
        }
        widgettest::runMessages (30);
    }

    void key (int code)
    {
        peer->handleKeyPress (juce::KeyPress (code));
        widgettest::runMessages (30);
    }

    float real (const juce::String& id) { return processor.parameterTree.getRawParameterValue (id)->load(); }

    /** The header shows what the processor holds. */
    void expectHeaderAgrees (const char* step)
    {
        SCOPED_TRACE (step);
        editor->timerCallback();
        widgettest::runMessages (20);

        auto& header = editor->getHeader();
        const auto& strip = header.getNavStrip();
        const auto name = processor.getCurrentPresetName();
        EXPECT_EQ (strip.getDisplayText(), name + (processor.presetDirty.load() ? " *" : ""));
        EXPECT_EQ (strip.getPresetIndex(), editor->getPresetCommands().getFactoryIndex());
        EXPECT_EQ (strip.getPresetCount(), 68);
        EXPECT_EQ (header.getMasterChip().getValueText(), orvanth::ui::formatMasterLevel (real ("outputGain")));
        EXPECT_NEAR (header.getGlideChip().getValue(), real ("glideTime"), 1.0e-4);
        EXPECT_EQ (header.getLegatoSwitch().getToggleState(), real ("legato") > 0.5f);
        EXPECT_EQ (header.getTempoDisplay().getText(), orvanth::ui::formatTempo (juce::jlimit (40.0f, 240.0f, real ("lfoSyncBpm"))));
    }

    /** The presets' values as the processor holds them. */
    std::map<juce::String, float> values()
    {
        std::map<juce::String, float> result;
        for (auto* p : processor.getParameterList())
            result[p->getParameterID()] = real (p->getParameterID());
        return result;
    }

    TemporaryHome home;
    PaletteScope palette;
    OrvanthAudioProcessor processor { &orvanth::ui::createEditor };
    std::unique_ptr<Editor> editor;
    juce::ComponentPeer* peer = nullptr;
    juce::int64 time = juce::Time::currentTimeMillis();
};

juce::FileBrowserComponent* findFileBrowser (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* browser = dynamic_cast<juce::FileBrowserComponent*> (child))
            return browser;
        if (auto* browser = findFileBrowser (*child))
            return browser;
    }
    return nullptr;
}

/** The open file dialog (JUCE's own, where the system has none): picks a file. */
bool pickInFileDialog (const juce::String& fileName)
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (juce::TopLevelWindow::getTopLevelWindow (i)))
        {
            auto* browser = findFileBrowser (*dialog);
            if (browser == nullptr)
                return false;
            browser->setFileName (fileName);
            dialog->exitModalState (1);
            widgettest::runMessages (100);
            return true;
        }
    return false;
}

// Window positions at scale 1: the header lies at (24, 24), its strip at 216 in it;
// the browser at (24, 0), its list at 204 in it.
const juce::Point<float> browseButton { 24 + 216 + 216 + 40, 24 + 22 + 20 };
const juce::Point<float> nextArrow { 24 + 216 + 164 + 20, 24 + 22 + 20 };
const juce::Point<float> presetName { 24 + 216 + 52 + 40, 24 + 22 + 20 };
juce::Point<float> auditionBox (int row) { return { 24 + 204 + 500, (float) (84 + 96 * row + 40) }; }
} // namespace

TEST_F (PresetRoad, FindAuditionLoadStepRenameSaveEditAndLoadBack)
{
    expectHeaderAgrees ("opened");
    EXPECT_EQ (processor.getCurrentPresetName(), "init clean");

    // Open the browser and search.
    click (browseButton);
    ASSERT_EQ (editor->getView(), Editor::browse);
    auto& browser = editor->getBrowser().getImpl();
    browser.getList().getSearchBox().setText ("acid", true);
    widgettest::runMessages (30);
    ASSERT_GE (browser.getList().getRowCount(), 3);
    const auto* first = browser.getList().getRows()[0];
    const auto* second = browser.getList().getRows()[1];

    // Audition the second row: it sounds, the header keeps the name and marks it changed.
    click (auditionBox (1));
    const auto auditioned = values();
    EXPECT_FALSE (auditioned.empty());
    EXPECT_EQ (processor.getCurrentPresetName(), "init clean");
    EXPECT_TRUE (processor.presetDirty.load());
    expectHeaderAgrees ("auditioned");
    EXPECT_EQ (editor->getHeader().getNavStrip().getDisplayText(), "init clean *");

    // Return loads the selected (first) row and closes the browser; keys typed into
    // the search box reach the browser.
    browser.getList().getSearchBox().grabKeyboardFocus();
    key (juce::KeyPress::returnKey);
    EXPECT_EQ (editor->getView(), Editor::main);
    EXPECT_EQ (processor.getCurrentPresetName(), first->displayName);
    EXPECT_EQ (processor.getCurrentPresetId(), "factory:" + first->xml);
    expectHeaderAgrees ("loaded");
    const int loadedPosition = editor->getPresetCommands().getFactoryIndex();
    EXPECT_EQ (editor->getHeader().getNavStrip().getCaptionText(),
               juce::String::formatted ("PRESET %02d / 68", loadedPosition));
    EXPECT_NE (second, nullptr);

    // Step to the next factory preset.
    click (nextArrow);
    const auto* next = editor->getCatalogue().allEntries()[(size_t) loadedPosition];
    EXPECT_EQ (processor.getCurrentPresetName(), next->displayName);
    EXPECT_EQ (editor->getPresetCommands().getFactoryIndex(), loadedPosition + 1);
    expectHeaderAgrees ("stepped");

    // Rename in place. The window's first focus event can arrive, on a loaded machine, after
    // the click: it gives the focus to the window, which ends the edit as it began, the name
    // unchanged. The click is repeated then; the event comes only once.
    juce::TextEditor* renameBox = nullptr;
    for (int attempt = 0; attempt < 3 && renameBox == nullptr; ++attempt)
    {
        click (presetName);
        widgettest::runMessages (100);
        auto* box = editor->getHeader().getNavStrip().getRenameEditor();
        if (box != nullptr && box->hasKeyboardFocus (false))
            renameBox = box;
    }
    ASSERT_NE (renameBox, nullptr) << "a click on the name opens a name box with the keyboard focus";
    renameBox->setText ("my acid", true);
    key (juce::KeyPress::returnKey);
    EXPECT_FALSE (editor->getHeader().getNavStrip().isRenaming());
    EXPECT_EQ (processor.getCurrentPresetName(), "my acid");
    expectHeaderAgrees ("renamed");

    // Save it as a user preset.
    editor->getHeader().getNavStrip().handleMenuResult (orvanth::ui::widgets::PresetNavStrip::saveItem);
    const auto file = orvanth::ui::userPresetFolder().getChildFile ("my acid.xml");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (processor.getCurrentPresetId(), "user:" + file.getFullPathName());
    const auto saved = values();
    expectHeaderAgrees ("saved");

    // Change a knob and the master level.
    auto* cutoff = processor.parameterTree.getParameter ("filterCutoff");
    cutoff->setValueNotifyingHost (cutoff->getValue() > 0.5f ? 0.2f : 0.8f);
    editor->getHeader().getMasterChip().setValue (-20.0);
    widgettest::runMessages (30); // the chip reports its change in a posted call
    EXPECT_FLOAT_EQ (real ("outputGain"), -20.0f);
    EXPECT_NE (values(), saved);
    expectHeaderAgrees ("edited");
    EXPECT_EQ (editor->getHeader().getNavStrip().getDisplayText(), "my acid *");

    // Load the saved preset back.
    editor->getHeader().getNavStrip().handleMenuResult (orvanth::ui::widgets::PresetNavStrip::loadItem);
    widgettest::runMessages (100);
    if (juce::FileChooser::isPlatformDialogAvailable())
        editor->getPresetCommands().loadUserPresetFile (file); // the system's own dialog cannot be driven
    else
        ASSERT_TRUE (pickInFileDialog (file.getFileName()));
    EXPECT_EQ (values(), saved);
    EXPECT_EQ (processor.getCurrentPresetName(), "my acid");
    EXPECT_FALSE (processor.presetDirty.load());
    expectHeaderAgrees ("loaded back");
}

TEST_F (PresetRoad, AnAuditionIsAPreviewThatOnlyALoadKeeps)
{
    /** The values the host is told of, by parameter index. */
    struct HostView : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { told[index] = value; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        std::map<int, float> told;
    };

    struct Case
    {
        const char* name;
        bool edited;
        std::function<void()> close;
    };
    const std::vector<Case> cases {
        { "Escape", true, [this] { key (juce::KeyPress::escapeKey); } },
        { "Escape on an unchanged preset", false, [this] { key (juce::KeyPress::escapeKey); } },
        { "the window closes", true, [this]
          {
              editor->removeFromDesktop();
              editor.reset();
              editor = editorwindow::openOnDesktop (processor);
              peer = editor->getPeer();
          } },
    };

    auto* feedback = processor.parameterTree.getParameter ("feedbackAmount");
    const int feedbackIndex = processor.parameterIndexOf ("feedbackAmount");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        feedback->setValueNotifyingHost (0.19f);
        processor.setCurrentPreset ("Keeper", "user:/presets/Keeper.xml");
        if (c.edited)
            feedback->setValueNotifyingHost (0.2f);
        const auto before = values();
        expectHeaderAgrees ("before");
        EXPECT_EQ (editor->getHeader().getNavStrip().getDisplayText(), c.edited ? "Keeper *" : "Keeper");

        HostView host;
        processor.addListener (&host);
        click (browseButton);
        ASSERT_EQ (editor->getView(), Editor::browse);
        click (auditionBox (1));
        click (auditionBox (3));
        EXPECT_NE (values(), before);
        EXPECT_FLOAT_EQ (real ("feedbackAmount"), 0.0f) << "the preset does not name it";
        expectHeaderAgrees ("auditioned");

        c.close();
        processor.removeListener (&host);
        EXPECT_EQ (editor->getView(), Editor::main);
        EXPECT_EQ (values(), before);
        EXPECT_EQ (processor.getCurrentPresetName(), "Keeper");
        EXPECT_EQ (processor.getCurrentPresetId(), "user:/presets/Keeper.xml");
        EXPECT_EQ (processor.presetDirty.load(), c.edited);
        expectHeaderAgrees ("closed");
        EXPECT_EQ (editor->getHeader().getNavStrip().getDisplayText(), c.edited ? "Keeper *" : "Keeper");
        EXPECT_FLOAT_EQ (host.told[feedbackIndex], feedback->getValue()) << "the host hears the sound come back";
        EXPECT_EQ (editor->getBrowser().getImpl().getList().getAuditioning(), -1);
    }

    // LOAD keeps the auditioned sound and makes it current.
    const auto before = values();
    click (browseButton);
    auto& browser = editor->getBrowser().getImpl();
    click (auditionBox (1));
    click (auditionBox (3));
    const auto auditioned = values();
    click ({ 24 + 204 + 200, 84 + 96 * 3 + 40 }, 2);
    EXPECT_EQ (editor->getView(), Editor::main);
    EXPECT_EQ (values(), auditioned);
    EXPECT_NE (values(), before);
    EXPECT_EQ (processor.getCurrentPresetName(), browser.getList().getRows()[3]->displayName);
    EXPECT_FALSE (processor.presetDirty.load());
    expectHeaderAgrees ("loaded");
}

TEST_F (PresetRoad, AnEditorOpenedLaterFindsTheFactoryPosition)
{
    editor->getPresetCommands().presetChosen ("tine_ep.xml");
    editor.reset();
    editor = editorwindow::make (processor);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getPresetCommands().getFactoryIndex(), 34);
    EXPECT_EQ (editor->getHeader().getNavStrip().getCaptionText(), "PRESET 34 / 68");
    EXPECT_EQ (editor->getHeader().getNavStrip().getDisplayText(), "tine ep");
    editor->addToDesktop (0); // for TearDown
}

TEST_F (PresetRoad, SaveAsTakesTheNameTypedIntoItsDialog)
{
    using Strip = orvanth::ui::widgets::PresetNavStrip;
    auto& strip = editor->getHeader().getNavStrip();
    const auto folder = orvanth::ui::userPresetFolder();

    // A user preset of the user's own is current, and edited.
    strip.handleMenuResult (Strip::saveItem);
    const auto original = folder.getChildFile ("init clean.xml");
    ASSERT_TRUE (original.existsAsFile());
    const auto originalText = original.loadFileAsString();
    auto* cutoff = processor.parameterTree.getParameter ("filterCutoff");
    cutoff->setValueNotifyingHost (0.3f);

    struct Case
    {
        const char* typed;
        int key;
        const char* writtenFile; // null: nothing is written
    };
    const Case cases[] { { "gone", juce::KeyPress::escapeKey, nullptr },
                         { "night bass", juce::KeyPress::returnKey, "night bass.xml" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        strip.handleMenuResult (Strip::saveAsItem);
        auto* alert = dialogs::findAlert();
        ASSERT_NE (alert, nullptr);
        widgettest::runMessages (50);
        auto* field = alert->getTextEditor ("name");
        ASSERT_NE (field, nullptr);
        EXPECT_TRUE (field->hasKeyboardFocus (false));
        // Where the window system gives the window its focus only later, the window hands
        // it on to its first part in focus order: the field again.
        juce::Component::unfocusAllComponents();
        alert->grabKeyboardFocus();
        EXPECT_TRUE (field->hasKeyboardFocus (false));
        EXPECT_EQ (field->getHighlightedRegion(), juce::Range<int> (0, field->getTotalNumChars()));

        // The keys go where the focus is, as the window system's would: typing replaces the name.
        peerinput::PeerInput keys (*alert);
        keys.type (c.typed);
        keys.key (c.key);
        widgettest::runMessages (50);
        EXPECT_EQ (dialogs::findAlert(), nullptr) << "the dialog closed";

        if (c.writtenFile == nullptr)
        {
            EXPECT_FALSE (folder.getChildFile (juce::String (c.typed) + ".xml").exists());
            EXPECT_EQ (processor.getCurrentPresetName(), "init clean");
            continue;
        }

        const auto written = folder.getChildFile (c.writtenFile);
        ASSERT_TRUE (written.existsAsFile());
        EXPECT_EQ (juce::parseXML (written)->getStringAttribute ("displayName"), c.typed);
        EXPECT_EQ (processor.getCurrentPresetName(), c.typed);
        EXPECT_EQ (processor.getCurrentPresetId(), "user:" + written.getFullPathName());
    }

    EXPECT_EQ (original.loadFileAsString(), originalText) << "the preset saved as another name is kept as it was";
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.xml").size(), 2);
}
