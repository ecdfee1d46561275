// Renders the whole editor at every display scale and in a few colour themes into
// PNG files. It runs with HOME pointed at a fresh temporary folder, so the user's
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

        editor->setView (orvanth::ui::Editor::main);
        editor->keyPressed (juce::KeyPress ('G', juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier), 'G'));
        failures += writePng (snapshot (*editor), output.getChildFile ("dark-100-grid.png")) ? 0 : 1;

        editor.reset();
    }

    home.deleteRecursively();
    return failures == 0 ? 0 : 1;
}
