// Renders the whole editor at every display scale and in a few colour themes into
// PNG files; the synth page alone ("page-<theme>-<scale>.png") at every scale in
// three themes, with a few of its controls moved off their defaults; the header
// and the preset browser's views at two scales in three themes (preset-*.png); and the
// settings and matrix views at 1.0 and 1.5 in three themes, all into the folder given
// on the command line. It runs with HOME pointed at a fresh temporary folder, so the user's
// own settings and themes are neither read nor changed. With "--readme <file.png>" it
// writes only the main view at scale 1.0 in the dark theme, the README's picture.
#include "core/processor/OrvanthAudioProcessor.h"
#include "ui/Editor.h"
#include "ui/EditorFactory.h"
#include "ui/modulation/ModulationAssignment.h"
#include "ui/window/EditorScale.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <utility>

namespace juce
{
// JUCE's own step of the message loop (defined in juce_events), used to let timers run.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
const char* const themeIds[] { "dark", "velvetReactor", "halogenMint", "dunmothEraDay" };

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}

/** The themes of the synth page, settings and matrix pictures, a light one among them. */
const char* const pageThemeIds[] { "dark", "halogenMint", "dunmothEraDay" };

juce::Image snapshot (orvanth::ui::Editor& editor)
{
    // Posted refreshes (rows following their parameters) arrive, and the timer's
    // values (footer, rings) are read, before the picture is taken.
    for (int i = 0; i < 200 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
    editor.timerCallback();
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
}

/** The synth page's area of the window, at the window's scale. */
juce::Image pageSnapshot (orvanth::ui::Editor& editor)
{
    auto& page = editor.getCanvas();
    return editor.createComponentSnapshot (editor.getLocalArea (&page, page.getLocalBounds()), true, 1.0f);
}

/** Moves a few of the page's parameters so that its displays show more than their defaults. */
void varyThePage (OrvanthAudioProcessor& processor)
{
    const std::pair<const char*, float> values[] {
        { "osc1DcwDepth", 0.6f }, { "osc2Wave", 5.0f }, { "osc2DcwDepth", 0.45f }, { "lfo1Depth", 0.6f },
        { "lfo1Shape", 1.0f },    { "ampSustain", 0.6f }, { "ampRelease", 0.8f },
    };
    for (const auto& [id, value] : values)
        if (auto* parameter = processor.parameterTree.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    // Route the LFO to oscillator 1's DCW, so that a modulation ring shows.
    for (const auto& [id, value] : { std::pair<const char*, float> { "mod2Source", 5.0f }, { "mod2Dest", 4.0f }, { "mod2Amount", 0.5f } })
        if (auto* parameter = processor.parameterTree.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

const char* const presetThemeIds[] { "dark", "halogenMint", "dunmothEraDay" };
constexpr float presetScales[] { 1.0f, 1.5f };
const juce::Rectangle<int> headerArea { 24, 24, 1284, 96 };

/** The header, and the browser on ALL, on a category, with a favourite marked and
    with a search that finds nothing; one file each per theme and scale. */
int writePresetViews (orvanth::ui::Editor& editor, const juce::File& output)
{
    int failures = 0;
    auto write = [&] (const juce::Image& image, const juce::String& name)
    {
        const auto file = output.getChildFile (name);
        if (writePng (image, file))
            std::cout << file.getFullPathName() << "\n";
        else
            ++failures;
    };

    auto& browser = editor.getBrowser().getImpl();
    auto showCategory = [&browser] (int index, const juce::String& query)
    {
        browser.getList().getSearchBox().setText (query, false);
        browser.setQuery (query);
        browser.getSidebar().setSelected (index);
        browser.refilter();
    };

    for (auto* id : presetThemeIds)
    {
        editor.chooseTheme (id);
        for (auto scale : presetScales)
        {
            editor.setDisplayScale (scale);
            const auto suffix = "-" + editor.getThemeName() + "-" + juce::String (juce::roundToInt (scale * 100)) + ".png";

            editor.setView (orvanth::ui::Editor::main);
            const auto area = headerArea.toFloat().transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer();
            write (snapshot (editor).getClippedImage (area), "preset-header" + suffix);

            editor.setView (orvanth::ui::Editor::browse);
            showCategory (0, {});
            write (snapshot (editor), "preset-browser-all" + suffix);

            showCategory (7, {});
            browser.moveSelection (2);
            write (snapshot (editor), "preset-browser-category" + suffix);

            if (! browser.isFavourite (browser.getShownEntry()))
                browser.toggleFavourite();
            write (snapshot (editor), "preset-browser-favourite" + suffix);

            showCategory (0, "no such sound");
            write (snapshot (editor), "preset-browser-search-empty" + suffix);
            showCategory (0, {});
        }
    }
    editor.setView (orvanth::ui::Editor::main);
    return failures;
}

/** The main view as a fresh user first sees it: scale 1.0, the dark theme. */
bool writeReadmePicture (const juce::File& file)
{
    OrvanthAudioProcessor processor { &orvanth::ui::createEditor };
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    auto editor = std::make_unique<orvanth::ui::Editor> (processor);
    editor->chooseTheme ("dark");
    editor->setDisplayScale (1.0f);
    editor->setView (orvanth::ui::Editor::main);
    file.getParentDirectory().createDirectory();
    const bool written = writePng (snapshot (*editor), file);
    if (written)
        std::cout << file.getFullPathName() << "\n";
    else
        std::cerr << "could not write " << file.getFullPathName() << "\n";
    return written;
}
} // namespace

int main (int argc, char** argv)
{
    const bool readmeOnly = argc > 1 && juce::String (argv[1]) == "--readme";
    if (readmeOnly && argc < 3)
    {
        std::cerr << "usage: OrvanthScreenshots --readme <file.png>\n";
        return 2;
    }
    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (readmeOnly ? argv[2] : argc > 1 ? argv[1] : "screenshots");

    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("orvanth-shots", "");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");

    int failures = 0;
    if (readmeOnly)
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        failures += writeReadmePicture (output) ? 0 : 1;
    }
    else
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        output.createDirectory();

        OrvanthAudioProcessor processor { &orvanth::ui::createEditor };
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        auto editor = std::make_unique<orvanth::ui::Editor> (processor);

        for (auto* id : themeIds)
        {
            editor->chooseTheme (id);
            if (editor->getThemeName() != id)
                std::cout << "theme " << id << " is not built in; shown as " << editor->getThemeName() << "\n";

            for (auto scale : orvanth::ui::scaleSteps)
            {
                editor->setDisplayScale (scale);
                const auto name = editor->getThemeName() + "-" + juce::String (juce::roundToInt (scale * 100)) + ".png";
                const auto file = output.getChildFile (name);
                if (writePng (snapshot (*editor), file))
                    std::cout << file.getFullPathName() << "\n";
                else
                    ++failures;
            }
        }

        // The settings panel and the matrix slide-out, with a few routings to show.
        orvanth::ui::matrix::assignSourceToDestination (processor, 5, 1);
        orvanth::ui::matrix::assignSourceToDestination (processor, 3, 2);
        for (auto* id : pageThemeIds)
        {
            editor->chooseTheme (id);
            for (auto scale : { 1.0f, 1.5f })
            {
                editor->setDisplayScale (scale);
                for (auto [view, viewName] : { std::pair { orvanth::ui::Editor::settings, "settings" },
                                               std::pair { orvanth::ui::Editor::matrix, "matrix" } })
                {
                    editor->setView (view);
                    const auto file = output.getChildFile (editor->getThemeName() + "-" + juce::String (juce::roundToInt (scale * 100))
                                                           + "-" + viewName + ".png");
                    if (writePng (snapshot (*editor), file))
                        std::cout << file.getFullPathName() << "\n";
                    else
                        ++failures;
                }
            }
        }

        // The notice the settings panel shows for a dropped file that is not a theme.
        editor->chooseTheme ("dark");
        editor->setDisplayScale (1.0f);
        const auto notTheme = home.getChildFile ("package.json");
        notTheme.replaceWithText (R"({ "name": "a package" })");
        editor->importThemeFile (notTheme);
        failures += writePng (snapshot (*editor), output.getChildFile ("dark-100-settings-notice.png")) ? 0 : 1;

        editor->setView (orvanth::ui::Editor::browse);
        failures += writePng (snapshot (*editor), output.getChildFile ("dark-100-browse.png")) ? 0 : 1;

        failures += writePresetViews (*editor, output);
        editor->chooseTheme ("dark");
        editor->setDisplayScale (1.0f);

        editor->setView (orvanth::ui::Editor::main);
        varyThePage (processor);
        // Let the cards' timers see the new values (envelope graphs, the DCW display, rings).
        for (auto end = juce::Time::getMillisecondCounter() + 300; juce::Time::getMillisecondCounter() < end;)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        editor->timerCallback();
        for (auto* id : pageThemeIds)
        {
            editor->chooseTheme (id);
            for (auto scale : orvanth::ui::scaleSteps)
            {
                editor->setDisplayScale (scale);
                const auto file = output.getChildFile ("page-" + editor->getThemeName() + "-"
                                                       + juce::String (juce::roundToInt (scale * 100)) + ".png");
                if (writePng (pageSnapshot (*editor), file))
                    std::cout << file.getFullPathName() << "\n";
                else
                    ++failures;
            }
        }
        editor->chooseTheme ("dark");
        editor->setDisplayScale (1.0f);

        editor->keyPressed (juce::KeyPress ('G', juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier), 'G'));
        failures += writePng (snapshot (*editor), output.getChildFile ("dark-100-grid.png")) ? 0 : 1;

        editor.reset();
    }

    home.deleteRecursively();
    return failures == 0 ? 0 : 1;
}
