// Where the keyboard focus goes when a view or an inline editor of the real editor
// window closes: a Return pressed right after closing something must not step to
// another preset and throw the user's edits away.
#include "EditorWindow.h"
#include "core/processor/OrvanthAudioProcessor.h"
#include "support/HeadlessDisplay.h"
#include "support/ModalDialogs.h"
#include "support/PaintProbe.h"
#include "support/PaletteScope.h"
#include "support/PeerInput.h"
#include "support/TemporaryHome.h"
#include "support/WidgetTestProcessor.h"
#include "ui/Editor.h"
#include "ui/EditorFactory.h"
#include "ui/cards/DriveThumbnail.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using orvanth::ui::Editor;

namespace
{
class FocusAfterClosing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor = editorwindow::openOnDesktop (processor);
        ASSERT_NE (editor, nullptr);
        input = std::make_unique<peerinput::PeerInput> (*editor);
        ASSERT_TRUE (input->isOpen());
    }

    void TearDown() override
    {
        editor->removeFromDesktop();
        editor.reset();
    }

    /** Opens an inline editor by a click (or double click) on a component; true once it
        holds the keyboard focus. The window's first focus event can arrive after the click
        on a loaded machine and end the edit as it begins, so the click is repeated then
        (that event comes only once). */
    bool openInlineEditor (juce::Component& component, int clicks, const std::function<juce::TextEditor*()>& editorOf)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            input->clickOn (component, clicks);
            widgettest::runMessages (100);
            if (auto* box = editorOf(); box != nullptr && box->hasKeyboardFocus (false))
                return true;
        }
        return false;
    }

    /** What the user would lose to a preset step: every value, the name and the mark. */
    struct Snapshot
    {
        std::map<juce::String, float> values;
        juce::String name, shown;
        int factoryIndex = 0;
        bool dirty = false;

        bool operator== (const Snapshot& other) const
        {
            return values == other.values && name == other.name && shown == other.shown
                && factoryIndex == other.factoryIndex && dirty == other.dirty;
        }
    };

    Snapshot snapshot()
    {
        editor->timerCallback();
        widgettest::runMessages (20);
        Snapshot s;
        for (auto* p : processor.getParameterList())
            s.values[p->getParameterID()] = processor.parameterTree.getRawParameterValue (p->getParameterID())->load();
        s.name = processor.getCurrentPresetName();
        s.shown = editor->getHeader().getNavStrip().getDisplayText();
        s.factoryIndex = editor->getPresetCommands().getFactoryIndex();
        s.dirty = processor.presetDirty.load();
        return s;
    }

    TemporaryHome home;
    PaletteScope palette;
    OrvanthAudioProcessor processor { &orvanth::ui::createEditor };
    std::unique_ptr<Editor> editor;
    std::unique_ptr<peerinput::PeerInput> input;
};

/** The faint idle look of an arrow: its corner is nearly transparent, the control box is not. */
bool drawnIdle (orvanth::ui::widgets::PresetNavStrip::ArrowButton& arrow)
{
    const auto image = paint::render (arrow.getWidth(), arrow.getHeight(),
                                      [&] (juce::Graphics& g) { arrow.paintButton (g, false, false); });
    return image.getPixelAt (6, 6).getAlpha() < 64;
}
} // namespace

TEST_F (FocusAfterClosing, ReturnAfterClosingAViewOrAnInlineEditorKeepsTheEdits)
{
    struct Road
    {
        const char* name;
        std::function<void()> take;
    };

    auto& header = editor->getHeader();
    auto& strip = header.getNavStrip();
    const auto drive = dialogs::findChildOfType<orvanth::ui::widgets::DriveThumbnail> (editor->getCanvas());
    ASSERT_NE (drive, nullptr);

    const Road roads[] = {
        { "rename with Return",
          [&]
          {
              ASSERT_TRUE (openInlineEditor (strip, 1, [&] { return strip.getRenameEditor(); }))
                  << "a click on the name opens a name box with the keyboard focus";
              input->type ("my preset");
              input->key (juce::KeyPress::returnKey);
              ASSERT_FALSE (strip.isRenaming());
          } },
        { "matrix: clear a row, Escape",
          [&]
          {
              input->clickOn (editor->getFooter().getMatrixButton());
              ASSERT_EQ (editor->getView(), Editor::matrix);
              input->clickOn (editor->getMatrixSlideOut().getRow (1).getClearButton());
              input->key (juce::KeyPress::escapeKey);
              ASSERT_EQ (editor->getView(), Editor::main);
          } },
        { "settings: open and close with its cross",
          [&]
          {
              input->clickOn (header.getSettingsButton());
              ASSERT_EQ (editor->getView(), Editor::settings);
              input->clickOn (editor->getSettingsPanel().getCloseButton());
              ASSERT_EQ (editor->getView(), Editor::main);
          } },
        { "browser: search and load with Return",
          [&]
          {
              input->clickOn (strip.getBrowseButton());
              ASSERT_EQ (editor->getView(), Editor::browse);
              input->clickOn (editor->getBrowser().getImpl().getList().getSearchBox());
              input->type ("brass");
              ASSERT_GE (editor->getBrowser().getImpl().getList().getRowCount(), 1);
              input->key (juce::KeyPress::returnKey);
              ASSERT_EQ (editor->getView(), Editor::main);
          } },
        { "tempo entry with Return",
          [&]
          {
              ASSERT_TRUE (openInlineEditor (header.getTempoDisplay(), 2, [&] { return header.getTempoDisplay().getEditor(); }));
              input->key (juce::KeyPress::returnKey);
              ASSERT_FALSE (header.getTempoDisplay().isEditing());
          } },
        { "drive value with Return",
          [&]
          {
              ASSERT_TRUE (openInlineEditor (*drive, 2, [&] { return drive->getValueEditor(); }));
              input->key (juce::KeyPress::returnKey);
              ASSERT_EQ (drive->getValueEditor(), nullptr);
          } },
    };

    for (const auto& road : roads)
    {
        SCOPED_TRACE (road.name);

        // A factory preset in the middle of the list, then an edit.
        editor->getPresetCommands().selectFactoryPreset (10);
        editor->setView (Editor::main);
        auto* cutoff = processor.parameterTree.getParameter ("filterCutoff");
        cutoff->setValueNotifyingHost (cutoff->getValue() > 0.5f ? 0.2f : 0.8f);
        ASSERT_TRUE (snapshot().dirty);

        road.take();
        if (::testing::Test::HasFatalFailure())
            return;

        const auto before = snapshot();
        input->key (juce::KeyPress::returnKey);
        EXPECT_TRUE (snapshot() == before) << "Return after closing changed the preset or its values";
        EXPECT_FALSE (strip.getPrevButton().hasKeyboardFocus (false));
        EXPECT_TRUE (drawnIdle (strip.getPrevButton())) << "the arrow keeps its faint idle look";
        EXPECT_TRUE (drawnIdle (strip.getNextButton()));

        input->key (juce::KeyPress::escapeKey); // a view that Return opened again closes
    }
}
