// Renders the whole editor at every display scale and in a few colour themes into
// PNG files, and the header and the preset browser's views at two scales in two
// themes (preset-*.png). It runs with HOME pointed at a fresh temporary folder, so the user's
// own settings and themes are neither read nor changed.
#include "core/processor/OrvanthAudioProcessor.h"
#include "ui/Editor.h"
#include "ui/EditorFactory.h"
#include "ui/window/EditorScale.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <iostream>
#include <memory>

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

juce::Image snapshot (orvanth::ui::Editor& editor)
{
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
}

const char* const presetThemeIds[] { "dark", "dunmothEraDay" };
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
} // namespace

int main (int argc, char** argv)
{
    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "screenshots");

    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("orvanth-shots", "");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");

    int failures = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        output.createDirectory();

        OrvanthAudioProcessor processor { &orvanth::ui::createEditor };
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

        editor->chooseTheme ("dark");
        editor->setDisplayScale (1.0f);
        for (auto view : { orvanth::ui::Editor::browse, orvanth::ui::Editor::settings, orvanth::ui::Editor::matrix })
        {
            editor->setView (view);
            const auto file = output.getChildFile ("dark-100-view" + juce::String ((int) view) + ".png");
            failures += writePng (snapshot (*editor), file) ? 0 : 1;
        }

        failures += writePresetViews (*editor, output);
        editor->chooseTheme ("dark");
        editor->setDisplayScale (1.0f);

        editor->setView (orvanth::ui::Editor::main);
        editor->keyPressed (juce::KeyPress ('G', juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier), 'G'));
        failures += writePng (snapshot (*editor), output.getChildFile ("dark-100-grid.png")) ? 0 : 1;

        editor.reset();
    }

    home.deleteRecursively();
    return failures == 0 ? 0 : 1;
}
