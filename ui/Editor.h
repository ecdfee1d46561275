#pragma once

#include "core/presets/PresetCatalogue.h"
#include "core/settings/SettingsFile.h"
#include "ui/browser/BrowseView.h"
#include "ui/browser/PresetFileCommands.h"
#include "ui/chrome/Header.h"
#include "ui/chrome/SettingsPanel.h"
#include "ui/chrome/StatusFooter.h"
#include "ui/modulation/MatrixSlideOut.h"
#include "ui/modulation/ModulationContext.h"
#include "ui/page/SingleCanvasView.h"
#include "ui/style/LookAndFeel.h"
#include "ui/style/SharedTheme.h"
#include "ui/window/DesktopOpener.h"
#include "ui/window/FocusReturn.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class OrvanthAudioProcessor;

namespace orvanth::ui
{
/** The plug-in editor: one resizable window whose 1332 x 900 content is scaled as a
    whole in four steps; it switches between the synth page, the preset browser, the
    settings panel and the matrix slide-out, keeps the user's scale, tooltips and theme
    in the settings file and polls the processor twenty times a second. */
class Editor : public juce::AudioProcessorEditor,
               public juce::DragAndDropContainer,
               private juce::Timer,
               private juce::ChangeListener
{
public:
    /** The views that `setView` switches between. */
    enum View : int
    {
        main = 0,
        browse = 1,
        settings = 2,
        matrix = 3
    };

    /** The values the timer last read from the processor. */
    struct Status
    {
        float cpuPercent = 0.0f;
        double sampleRate = 0.0;
        bool presetDirty = false;
        float tempo = 0.0f;
        std::array<float, 4> slotOutputs {};
        juce::String routingText;
    };

    /** Keeps the window at the size of one scale step while the user drags its edges. */
    class SnapScaleConstrainer : public juce::ComponentBoundsConstrainer
    {
    public:
        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                          const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                          bool isStretchingBottom, bool isStretchingRight) override;
    };

    explicit Editor (OrvanthAudioProcessor& processor);
    ~Editor() override;

    /** Shows one view (0 main, 1 browse, 2 settings, 3 matrix). A view that opens over
        the synth page takes the keyboard focus; back on the synth page, the focus returns
        to where it was before, or to the window itself, on which Return does nothing. */
    void setView (int newView);
    int getView() const noexcept { return view; }

    /** Snaps the scale to the nearest step, stores it and resizes the window. */
    void setDisplayScale (float requestedScale);
    float getDisplayScale() const noexcept { return displayScale; }
    /** Writes the scale to the settings file. */
    void persistDisplayScale();

    /** Shows or hides tooltips and stores the choice. */
    void setShowTooltips (bool shouldShow);
    bool getShowTooltips() const noexcept { return showTooltips; }
    bool hasTooltipWindow() const noexcept { return tooltipWindow != nullptr; }

    bool isDebugGridShown() const noexcept { return debugGrid; }

    /** Applies a built-in theme ("dark" for an unknown id), stores it and restyles. */
    void chooseTheme (const juce::String& id);
    /** Names the applied theme to every open window, which share the palette and
        restyle, and stores it (the JSON text only when not empty). */
    void setTheme (const juce::String& name, const juce::String& json);
    const juce::String& getThemeName() const noexcept { return sharedTheme->name(); }
    /** Asks the user for a theme file to import. */
    void chooseThemeJson();
    /** Imports a theme file; a missing file or one that is not a theme changes
        nothing, and the settings panel says so. */
    void importThemeFile (const juce::File& file);
    /** Shows the theme folder, creating it first when needed. */
    void revealThemeFolder();
    /** Shows the user preset folder, creating it first when needed. */
    void revealUserPresetFolder();
    /** Tells the user of a problem in the settings panel, which it opens when needed. */
    void showNotice (const juce::String& text);

    const Status& getStatus() const noexcept { return status; }

    /** The content component and its children, for the panels that later fill them. */
    juce::Component& getContent() noexcept { return content; }
    Header& getHeader() noexcept { return header; }
    widgets::StatusFooter& getFooter() noexcept { return footer; }
    widgets::SettingsPanel& getSettingsPanel() noexcept { return settingsPanel; }
    widgets::MatrixSlideOut& getMatrixSlideOut() noexcept { return matrixSlideOut; }
    /** The knobs this window wired to the matrix, and its hooks for them. */
    ModulationContext& getModulationContext() noexcept { return modulation; }
    views::SingleCanvasView& getCanvas() noexcept { return *canvas; }
    views::BrowseView& getBrowser() noexcept { return *browser; }
    /** The preset commands (stepping, saving, loading, renaming). */
    PresetFileCommands& getPresetCommands() noexcept { return presetCommands; }
    const presets::Catalogue& getCatalogue() const noexcept { return catalogue; }

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    /** One tick of the 20 Hz refresh (public so that tests can run it). */
    void timerCallback() override;

private:
    void layoutContent();
    void applyScaleToWindow();
    void restyle();
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void connectPresetCommands();
    void connectPanels();
    void revealFolder (const juce::File& folder);

    OrvanthAudioProcessor& processor;
    ModulationContext modulation { processor };
    LookAndFeel lookAndFeel;
    presets::Catalogue catalogue;
    PresetFileCommands presetCommands { processor, catalogue, *this };
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    juce::Component content;
    Header header { processor };
    widgets::StatusFooter footer;
    widgets::SettingsPanel settingsPanel;
    widgets::MatrixSlideOut matrixSlideOut;
    std::unique_ptr<views::SingleCanvasView> canvas;
    std::unique_ptr<views::BrowseView> browser;
    int view = main;
    /** Who held the keyboard focus before a view opened over the synth page. */
    FocusReturn viewFocus;
    bool lastDirty = false;
    float displayScale = 1.0f;
    bool showTooltips = true;
    bool debugGrid = false;
    juce::SharedResourcePointer<SharedTheme> sharedTheme;
    std::unique_ptr<SettingsFile> settingsFile;
    DesktopOpener desktopOpener;
    SnapScaleConstrainer constrainer;
    Status status;
    /** The theme file dialog, if open: it closes with the window. */
    std::unique_ptr<juce::FileChooser> themeChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace orvanth::ui
