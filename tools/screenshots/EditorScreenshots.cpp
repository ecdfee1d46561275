// Renders the whole editor at every display scale and in a few colour themes into
// PNG files; the synth page alone ("page-<theme>-<scale>.png") at every scale in
// three themes, with a few of its controls moved off their defaults; the header
// and the preset browser's views at two scales in three themes (preset-*.png); and the
// settings and matrix views at 1.0 and 1.5 in three themes, all into the folder given
// on the command line ("screenshots" without one). With "--readme <file.png>" it
// writes only the main view at scale 1.0 in the dark theme, the README's picture;
// "--help" prints the usage, and any other argument starting with "-" is refused with it.
//
// Each theme is shown as a user starts with it: the theme is stored in the settings
// file first, then a fresh processor and editor are built, the editor (which applies
// the stored theme while it is built) is put into a window on the desktop as a host
// puts it, and its first messages are handled before any picture is taken. It runs
// with HOME pointed at a fresh temporary folder, so the user's own settings and themes
// are neither read nor changed.
#include "core/processor/OrvanthAudioProcessor.h"
#include "core/settings/SettingsFile.h"
#include "support/HeadlessDisplay.h"
#include "support/MessagePump.h"
#include "ui/Editor.h"
#include "ui/EditorFactory.h"
#include "ui/modulation/ModulationAssignment.h"
#include "ui/style/Palette.h"
#include "ui/style/ThemeStore.h"
#include "ui/window/EditorScale.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <utility>


namespace
{
const char* const usage = "usage: OrvanthScreenshots [<folder>]           every picture, into the folder (default \"screenshots\")\n"
                          "       OrvanthScreenshots --readme <file.png>  the main view alone, the README's picture\n"
                          "       OrvanthScreenshots --help | -h          this text\n";

/** What the command line asks for: a folder of pictures, the README's picture alone, or the usage. */
struct Request
{
    juce::String output;
    bool readmeOnly = false;
    bool help = false;
};

/** The request of the arguments, or nothing (with the reason and the usage on stderr)
    when they are not one of the known forms. */
std::optional<Request> readArguments (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    auto refuse = [] (const juce::String& reason) -> std::optional<Request>
    {
        std::cerr << "OrvanthScreenshots: " << reason << "\n" << usage;
        return std::nullopt;
    };

    if (args.contains ("--help") || args.contains ("-h"))
        return Request { {}, false, true };

    const bool readmeOnly = args[0] == "--readme";
    if (readmeOnly)
        args.remove (0);

    for (const auto& arg : args)
        if (arg.startsWith ("-"))
            return refuse (arg == "--readme" ? juce::String ("--readme comes first") : "unknown option " + arg);

    if (readmeOnly && args.size() != 1)
        return refuse ("--readme takes one file");
    if (args.size() > 1)
        return refuse ("one folder only");

    return Request { args.isEmpty() ? juce::String ("screenshots") : args[0], readmeOnly, false };
}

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

/** A host's window around the editor: on the desktop, shown, following the editor's size.
    It opens a little off the screen's corner, where the mouse pointer is kept, so that no
    control of the pictures shows the pointer's hover. */
class HostWindow : public juce::DocumentWindow
{
public:
    explicit HostWindow (juce::Component& editor)
        : juce::DocumentWindow ("Orvanth", juce::Colours::black, 0, true)
    {
        setUsingNativeTitleBar (true);
        setContentNonOwned (&editor, true);
        setTopLeftPosition (40, 40);
        juce::Desktop::getInstance().setMousePosition ({ 0, 0 });
        setVisible (true);
    }

    ~HostWindow() override { clearContentComponent(); }

    void closeButtonPressed() override {}
};

/** A start of the program with a theme saved: a fresh processor and its editor in a
    window (closed in the reverse order: the window, the editor, the processor). */
struct Start
{
    OrvanthAudioProcessor processor { &orvanth::ui::createEditor };
    std::unique_ptr<orvanth::ui::Editor> editor;
    std::unique_ptr<HostWindow> window;
};

/** Saves the theme in the settings file as the user's choice in the settings panel leaves
    it (nothing for an empty id: a first start), then, with the palette as a new process
    holds it, builds the processor and the editor, which applies the theme it reads from
    the file, and opens the editor in a window. One start at a time: with none open, the
    editor reads the file rather than a settings object kept open by another. */
std::unique_ptr<Start> startWithTheme (const juce::String& themeId)
{
    if (themeId.isNotEmpty())
    {
        orvanth::SettingsFile settings;
        orvanth::ui::storeTheme (&settings.properties(), themeId, {});
    }
    orvanth::ui::Palette = orvanth::ui::makeStartupPalette();

    auto start = std::make_unique<Start>();
    start->processor.setRateAndBufferSizeDetails (48000.0, 512);
    start->editor = std::make_unique<orvanth::ui::Editor> (start->processor);
    start->window = std::make_unique<HostWindow> (*start->editor);
    messagepump::run (100);

    if (themeId.isNotEmpty() && start->editor->getThemeName() != themeId)
        std::cout << "theme " << themeId << " is not built in; shown as " << start->editor->getThemeName() << "\n";
    return start;
}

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

/** The routings shown from the settings and matrix pictures on. */
void routeForTheMatrix (OrvanthAudioProcessor& processor)
{
    orvanth::ui::matrix::assignSourceToDestination (processor, 5, 1);
    orvanth::ui::matrix::assignSourceToDestination (processor, 3, 2);
}

/** Moves a few of the page's parameters so that its displays show more than their defaults. */
void varyThePage (Start& start)
{
    auto& processor = start.processor;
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

    // Let the cards' timers see the new values (envelope graphs, the DCW display, rings).
    messagepump::run (300);
    start.editor->timerCallback();
}

const char* const presetThemeIds[] { "dark", "halogenMint", "dunmothEraDay" };
constexpr float presetScales[] { 1.0f, 1.5f };
const juce::Rectangle<int> headerArea { 24, 24, 1284, 96 };

/** The header, and the browser on ALL, on a category, with a favourite marked and
    with a search that finds nothing; one file each per theme and scale. */
int writePresetViews (const juce::File& output)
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

    for (auto* id : presetThemeIds)
    {
        const auto start = startWithTheme (id);
        auto& editor = *start->editor;
        routeForTheMatrix (start->processor);

        auto& browser = editor.getBrowser().getImpl();
        auto showCategory = [&browser] (int index, const juce::String& query)
        {
            browser.getList().getSearchBox().setText (query, false);
            browser.setQuery (query);
            browser.getSidebar().setSelected (index);
            browser.refilter();
        };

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
    return failures;
}

/** The main view as a fresh user first sees it: nothing stored, so scale 1.0 and the dark theme. */
bool writeReadmePicture (const juce::File& file)
{
    const auto start = startWithTheme ({});
    auto& editor = *start->editor;
    editor.setDisplayScale (1.0f);
    editor.setView (orvanth::ui::Editor::main);
    file.getParentDirectory().createDirectory();
    const bool written = writePng (snapshot (editor), file);
    if (written)
        std::cout << file.getFullPathName() << "\n";
    else
        std::cerr << "could not write " << file.getFullPathName() << "\n";
    return written;
}

/** Every picture but the README's into the folder; the number of files not written. */
int writeAllPictures (const juce::File& output, const juce::File& home)
{
    int failures = 0;
    auto write = [&] (orvanth::ui::Editor& editor, const juce::String& name)
    {
        const auto file = output.getChildFile (name);
        if (writePng (snapshot (editor), file))
            std::cout << file.getFullPathName() << "\n";
        else
            ++failures;
    };
    auto scaleName = [] (float scale) { return juce::String (juce::roundToInt (scale * 100)); };

    for (auto* id : themeIds)
    {
        const auto start = startWithTheme (id);
        auto& editor = *start->editor;
        for (auto scale : orvanth::ui::scaleSteps)
        {
            editor.setDisplayScale (scale);
            write (editor, editor.getThemeName() + "-" + scaleName (scale) + ".png");
        }
    }

    // The settings panel and the matrix slide-out, with a few routings to show.
    for (auto* id : pageThemeIds)
    {
        const auto start = startWithTheme (id);
        auto& editor = *start->editor;
        routeForTheMatrix (start->processor);
        for (auto scale : { 1.0f, 1.5f })
        {
            editor.setDisplayScale (scale);
            for (auto [view, viewName] : { std::pair { orvanth::ui::Editor::settings, "settings" },
                                           std::pair { orvanth::ui::Editor::matrix, "matrix" } })
            {
                editor.setView (view);
                write (editor, editor.getThemeName() + "-" + scaleName (scale) + "-" + viewName + ".png");
            }
        }
    }

    {
        // The notice the settings panel shows for a dropped file that is not a theme.
        const auto start = startWithTheme ("dark");
        auto& editor = *start->editor;
        routeForTheMatrix (start->processor);
        editor.setDisplayScale (1.0f);
        const auto notTheme = home.getChildFile ("package.json");
        notTheme.replaceWithText (R"({ "name": "a package" })");
        editor.importThemeFile (notTheme);
        failures += writePng (snapshot (editor), output.getChildFile ("dark-100-settings-notice.png")) ? 0 : 1;

        editor.setView (orvanth::ui::Editor::browse);
        failures += writePng (snapshot (editor), output.getChildFile ("dark-100-browse.png")) ? 0 : 1;
    }

    failures += writePresetViews (output);

    for (auto* id : pageThemeIds)
    {
        const auto start = startWithTheme (id);
        auto& editor = *start->editor;
        routeForTheMatrix (start->processor);
        varyThePage (*start);
        for (auto scale : orvanth::ui::scaleSteps)
        {
            editor.setDisplayScale (scale);
            const auto file = output.getChildFile ("page-" + editor.getThemeName() + "-" + scaleName (scale) + ".png");
            if (writePng (pageSnapshot (editor), file))
                std::cout << file.getFullPathName() << "\n";
            else
                ++failures;
        }
    }

    {
        const auto start = startWithTheme ("dark");
        auto& editor = *start->editor;
        routeForTheMatrix (start->processor);
        varyThePage (*start);
        editor.setDisplayScale (1.0f);
        editor.keyPressed (juce::KeyPress ('G', juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier), 'G'));
        failures += writePng (snapshot (editor), output.getChildFile ("dark-100-grid.png")) ? 0 : 1;
    }
    return failures;
}
} // namespace

int main (int argc, char** argv)
{
    const auto request = readArguments (argc, argv);
    if (! request)
        return 2;
    if (request->help)
    {
        std::cout << usage;
        return 0;
    }
    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (request->output);

    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("orvanth-shots", "");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");

    int failures = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        tolerateMissingWindowManager();
        if (request->readmeOnly)
        {
            failures += writeReadmePicture (output) ? 0 : 1;
        }
        else
        {
            output.createDirectory();
            failures += writeAllPictures (output, home);
        }
    }

    home.deleteRecursively();
    return failures == 0 ? 0 : 1;
}
