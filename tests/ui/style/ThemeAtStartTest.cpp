// A theme saved in the settings is what every later start shows: the editor built with it
// and then put in a window, as a host or the standalone does, must look exactly as one
// built in "dark" and switched to it while it runs.
#include "ui/EditorWindow.h"
#include "support/ModalDialogs.h"
#include "support/PaintProbe.h"
#include "support/PaletteScope.h"
#include "support/TemporaryHome.h"
#include "ui/EditorFactory.h"
#include "ui/cards/AdsrRow.h"
#include "ui/cards/LfoPreviewStrip.h"
#include "ui/style/Themes.h"

#include <gtest/gtest.h>

#include <vector>

using namespace orvanth::ui;

namespace
{
constexpr Editor::View everyView[] { Editor::main, Editor::browse, Editor::settings, Editor::matrix };

/** One poll of every envelope graph's parameters: until its own timer first runs, a graph
    shows placeholder stages, and under load that can come after a picture is taken. */
void pollEnvelopeGraphs (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* row = dynamic_cast<widgets::AdsrRow*> (child))
            row->timerCallback();
        pollEnvelopeGraphs (*child);
    }
}

/** The window's picture of each view, once posted refreshes have arrived and the timers have
    run. The LFO preview scrolls with time, so its plot is painted over. */
std::vector<juce::Image> picturesOf (Editor& editor)
{
    std::vector<juce::Image> pictures;
    for (const auto view : everyView)
    {
        editor.setView (view);
        widgettest::runMessages (30);
        pollEnvelopeGraphs (editor);
        editor.timerCallback();
        auto picture = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);

        if (auto* preview = dialogs::findChildOfType<widgets::LfoPreviewStrip> (editor); preview != nullptr && preview->isShowing())
        {
            juce::Graphics g (picture);
            g.setColour (juce::Colours::magenta);
            g.fillRect (editor.getLocalArea (preview, preview->getLocalBounds()));
        }
        pictures.push_back (picture);
    }
    editor.setView (Editor::main);
    return pictures;
}

/** A start with the theme saved: the settings name it before the editor is built. */
std::vector<juce::Image> startedWith (const char* themeId)
{
    TemporaryHome home;
    editorwindow::saveTheme (themeId);
    OrvanthAudioProcessor processor { &createEditor };
    auto editor = editorwindow::openOnDesktop (processor);
    EXPECT_EQ (editor->getThemeName(), themeId);
    return picturesOf (*editor);
}

/** The theme picked in an editor that started in "dark". */
std::vector<juce::Image> switchedTo (const char* themeId)
{
    TemporaryHome home;
    OrvanthAudioProcessor processor { &createEditor };
    auto editor = editorwindow::openOnDesktop (processor);
    editor->chooseTheme (themeId);
    return picturesOf (*editor);
}

/** The bounds of the pixels where two pictures of one size differ. */
juce::Rectangle<int> differingArea (const juce::Image& a, const juce::Image& b)
{
    juce::Rectangle<int> area;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });
    return area;
}
} // namespace

TEST (ThemeAtStart, AnEditorStartedWithASavedThemePaintsAsOneSwitchedToIt)
{
    PaletteScope palette;
    for (const auto& theme : builtinThemes)
    {
        const auto started = startedWith (theme.id);
        const auto switched = switchedTo (theme.id);
        ASSERT_EQ (started.size(), switched.size());

        for (size_t i = 0; i < started.size(); ++i)
        {
            ASSERT_EQ (started[i].getBounds(), switched[i].getBounds());
            const auto differing = paint::countDifferingPixels (started[i], switched[i], started[i].getBounds());
            EXPECT_EQ (differing, 0) << theme.id << ", view " << (int) everyView[i] << ": " << differing
                                     << " pixels differ within " << differingArea (started[i], switched[i]).toString();
        }
    }
}
