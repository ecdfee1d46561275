/*
 * Implements the plug-in editor window, whose content component holds the header, footer, synth
 * canvas, preset browser, settings panel and matrix slide-out, laid out at fixed unscaled
 * coordinates and scaled as a whole by a transform. setView decides which of these parts show and
 * where the keyboard focus goes. The display scale, tooltip choice and theme are read from the
 * settings file at construction and written back whenever they change, and a shared theme object
 * restyles every open window. A 20 Hz timer copies the processor's snapshot into the status and
 * footer and refreshes the preset display when the dirty flag flips.
 */
#include "ui/Editor.h"

#include "core/processor/OrvanthAudioProcessor.h"
#include "ui/window/DebugGrid.h"
#include "ui/EditorFactory.h"
#include "ui/window/EditorScale.h"
#include "ui/window/EnvironmentFlag.h"
#include "ui/modulation/ModulationAssignment.h"
#include "ui/style/Palette.h"
#include "ui/window/SafeCallback.h"
#include "ui/style/ThemeStore.h"
#include "ui/style/Themes.h"

#include <utility>

namespace orvanth::ui
{
namespace
{
// Timer ticks per second, so the footer and rings update every 50 ms.
constexpr int refreshHz = 20;
constexpr int tooltipDelayMs = 500;
// Width over height: the layout below spans 24 + 1284 + 24 = 1332 by 900 units, and 1332 / 900 =
// 1.48.
constexpr double fixedAspectRatio = 1.48;
constexpr const char* displayScaleKey = "displayScale";
constexpr const char* showTooltipsKey = "showTooltips";
/** The chooser's patterns: a theme file's extension in any usual case. */
constexpr const char* themeFilePatterns = "*.json;*.JSON;*.Json";

// Unscaled content coordinates: the header ends at 120, the canvas runs 132 to 768 and the footer
// starts at 780, leaving 12-unit gaps. The browser covers the full height, and the settings panel
// ends at 888 + 420 = 1308, the canvas's right edge.
const juce::Rectangle<int> headerBounds { 24, 24, 1284, 96 };
const juce::Rectangle<int> footerBounds { 24, 780, 1284, 96 };
const juce::Rectangle<int> canvasBounds { 24, 132, 1284, 636 };
const juce::Rectangle<int> browserBounds { 24, 0, 1284, 900 };
const juce::Rectangle<int> settingsBounds { 888, 132, 420, 636 };
const juce::Rectangle<int> matrixBounds { 24, 308, 1284, 460 };

/** Index of the step approximately equal to the scale, scanning first..last; -1 when none. */
int stepIndexOf (float scale, int first, int last)
{
    // Scans backwards when first > last, and both ends are included: first 3 and last 1 visit 3,
    // 2, 1.
    const int direction = first <= last ? 1 : -1;
    for (int i = first; i != last + direction; i += direction)
        if (juce::approximatelyEqual (scaleSteps[(size_t) i], scale))
            return i;
    return -1;
}
} // namespace

// The base class first applies the size limits and aspect ratio, and the result is then forced to
// the exact size of the nearest scale step.
void Editor::SnapScaleConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                                                const juce::Rectangle<int>& limits, bool stretchingTop,
                                                bool stretchingLeft, bool stretchingBottom, bool stretchingRight)
{
    juce::ComponentBoundsConstrainer::checkBounds (bounds, previous, limits, stretchingTop, stretchingLeft,
                                                   stretchingBottom, stretchingRight);

    const float scale = snapScaleForSize (bounds.getWidth(), bounds.getHeight());
    bounds.setSize (scaledWidth (scale), scaledHeight (scale));

    // When only the left or top edge is dragged, the opposite edge stays put: with a previous
    // right edge at 1500 and a snapped width of 1000, x becomes 500.
    if (stretchingLeft && ! stretchingRight)
        bounds.setX (previous.getRight() - bounds.getWidth());
    if (stretchingTop && ! stretchingBottom)
        bounds.setY (previous.getBottom() - bounds.getHeight());
}

// The order matters: children are added before the panels are wired, the settings are read before
// sizing, and the timer starts last.
Editor::Editor (OrvanthAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p), footer (p.parameterTree), matrixSlideOut (modulation)
{
    setLookAndFeel (&lookAndFeel);
    // A click on the window's background gives it the keyboard focus, so that its
    // shortcuts arrive where the host's window would otherwise keep the keys. It is also
    // where the focus goes when a view or an inline editor closes and no one else can take it.
    FocusReturn::makeHome (*this);

    // Every panel lives under content, so the single transform in applyScaleToWindow scales them
    // all.
    addAndMakeVisible (content);
    content.addAndMakeVisible (header);
    content.addAndMakeVisible (footer);

    canvas = std::make_unique<views::SingleCanvasView> (modulation);
    browser = std::make_unique<views::BrowseView> (processor, catalogue);

    content.addAndMakeVisible (*canvas);
    // Added hidden; setView shows them later.
    content.addChildComponent (*browser);
    content.addChildComponent (matrixSlideOut);
    content.addChildComponent (settingsPanel);

    // These views must accept focus, because setView hands it to them when they open.
    for (auto* focusable : { static_cast<juce::Component*> (browser.get()), static_cast<juce::Component*> (&settingsPanel),
                             static_cast<juce::Component*> (&matrixSlideOut) })
        focusable->setWantsKeyboardFocus (true);

    connectPanels();

    settingsFile = std::make_unique<SettingsFile>();
    auto& settingsValues = settingsFile->properties();
    // A missing or off-step stored value falls back through storedScaleStep to a valid step.
    displayScale = storedScaleStep (readSettingsNumber (settingsValues, displayScaleKey, defaultScale));
    showTooltips = readSettingsFlag (settingsValues, showTooltipsKey, true);

    // The listener is registered before the stored theme is applied, so this window restyles on
    // any change the shared theme broadcasts.
    sharedTheme->addChangeListener (this);
    sharedTheme->applied (applyStoredTheme (&settingsValues));

    // This also writes the flag back to the settings file, which now exists.
    setShowTooltips (showTooltips);
    debugGrid = envFlagEnabled (debugGridVariable);

    // The front step is taken as the smallest and the back step as the largest size the user can
    // drag to.
    constrainer.setSizeLimits (scaledWidth (scaleSteps.front()), scaledHeight (scaleSteps.front()),
                               scaledWidth (scaleSteps.back()), scaledHeight (scaleSteps.back()));
    constrainer.setFixedAspectRatio (fixedAspectRatio);
    setConstrainer (&constrainer);
    setResizable (true, true);

    // setSize only triggers resized when the size changes, so the explicit call lays the content
    // out even when it does not.
    setSize (scaledWidth (displayScale), scaledHeight (displayScale));
    applyScaleToWindow();

    // Revealing a modulation opens the matrix; a destination flash repaints the window only while
    // the matrix is closed.
    modulation.onRevealInMatrix = [this] (int) { setView (matrix); };
    modulation.onDestinationFlash = [this] (int)
    {
        if (view != matrix)
            repaint();
    };

    connectPresetCommands();

    settingsPanel.setTooltipsShown (showTooltips);
    settingsPanel.setThemeName (getThemeName());

    // The startup state is set directly rather than through setView, so no focus is grabbed or
    // remembered.
    canvas->setVisible (true);
    browser->setVisible (false);
    settingsPanel.setVisible (false);
    matrixSlideOut.setVisible (false);
    footer.setVisible (true);
    footer.setMatrixOpen (false);
    view = main;
    settingsPanel.setBounds (settingsBounds);
    repaint();

    // One tick now fills the header and footer before the first 50 ms interval passes.
    timerCallback();
    startTimerHz (refreshHz);
}

Editor::~Editor()
{
    // The timer stops first so that no tick runs during teardown, and the look and feel is
    // detached before its member is destroyed.
    stopTimer();
    setLookAndFeel (nullptr);
    // The shared theme can outlive this window, so the listener must be removed.
    sharedTheme->removeChangeListener (this);
}

void Editor::connectPresetCommands()
{
    header.onBrowse = [this] { setView (browse); };
    header.onSettings = [this] { setView (settings); };
    // Previous and next step the factory index by one; selectFactoryPreset receives the raw
    // result, which may be -1 or past the end.
    header.onPrev = [this] { presetCommands.selectFactoryPreset (presetCommands.getFactoryIndex() - 1); };
    header.onNext = [this] { presetCommands.selectFactoryPreset (presetCommands.getFactoryIndex() + 1); };

    auto& strip = header.getNavStrip();
    strip.onRename = [this] (const juce::String& name) { presetCommands.renameCurrentPreset (name); };
    strip.onSave = [this] { presetCommands.saveCurrentPreset (false); };
    strip.onSaveAs = [this] { presetCommands.saveCurrentPreset (true); };
    strip.onLoadFromFile = [this] { presetCommands.loadPresetFromFile(); };
    strip.onRevealFolder = [this] { revealUserPresetFolder(); };

    browser->onClose = [this] { setView (main); };
    browser->onPresetChosen = [this] (const juce::String& xml) { presetCommands.presetChosen (xml); };

    presetCommands.onDisplayChanged = [this] (const PresetFileCommands::Display& display)
    {
        header.setPresetIndex (display.index, display.count);
        header.setPresetName (display.name, display.changed);
    };

    // A current preset id such as "factory:abc" restores the factory index from "abc"; user
    // presets leave it unchanged.
    const juce::String factoryPrefix ("factory:");
    if (const auto id = processor.getCurrentPresetId(); id.startsWith (factoryPrefix))
        presetCommands.setFactoryIndexFromXml (id.substring (factoryPrefix.length()));

    // The flag is seeded so that the first timer tick does not refresh the display for a state it
    // already shows.
    lastDirty = processor.editorSnapshot().presetDirty;
    presetCommands.refreshPresetDisplay();
}

void Editor::connectPanels()
{
    matrixSlideOut.onClose = [this] { setView (main); };
    // The footer button toggles: from the matrix it returns to main, and from any other view it
    // opens the matrix.
    footer.onMatrixToggled = [this] { setView (view == matrix ? main : matrix); };

    settingsPanel.onClose = [this] { setView (main); };
    settingsPanel.onScaleChosen = [this] (float scale)
    {
        setDisplayScale (scale);
        settingsPanel.setScale (displayScale);
    };
    settingsPanel.onTooltipsChanged = [this] (bool shown) { setShowTooltips (shown); };
    settingsPanel.onRevealUserPresets = [this] { revealUserPresetFolder(); };
    settingsPanel.onThemeChosen = [this] (const juce::String& id) { chooseTheme (id); };
    settingsPanel.onImportTheme = [this] { chooseThemeJson(); };
    settingsPanel.onRevealThemes = [this] { revealThemeFolder(); };
    settingsPanel.onThemeFileDropped = [this] (const juce::File& file) { importThemeFile (file); };
}

void Editor::setView (int newView)
{
    // Out-of-range values are clamped: 7 becomes matrix and -1 becomes main.
    newView = juce::jlimit ((int) main, (int) matrix, newView);

    // The canvas and footer hide only for the browser, which covers the full height; settings and
    // the matrix lie over the canvas.
    const std::pair<juce::Component*, bool> parts[] = { { canvas.get(), newView != browse },
                                                        { browser.get(), newView == browse },
                                                        { &settingsPanel, newView == settings },
                                                        { &matrixSlideOut, newView == matrix },
                                                        { &footer, newView != browse } };

    // What shows comes first and what hides last, with the focus moved in between: a view
    // hidden while it holds the focus would hand it to the header's first button.
    for (auto [part, shown] : parts)
        if (shown)
            part->setVisible (true);

    if (newView == settings)
    {
        // Brought above the canvas without taking the focus; focus is handled below.
        settingsPanel.toFront (false);
        // The notice is cleared only when settings opens from another view, so reopening it keeps
        // a message that is already shown.
        if (view != settings)
            settingsPanel.setNotice ({});
        settingsPanel.setScale (displayScale);
        settingsPanel.setTooltipsShown (showTooltips);
        settingsPanel.setThemeName (getThemeName());
    }
    else if (newView == matrix)
    {
        matrixSlideOut.toFront (false);
    }

    footer.setMatrixOpen (newView == matrix);

    // Back on main, any hidden part that still holds the focus hands it back to what viewFocus
    // recorded.
    if (newView == main)
    {
        for (auto [part, shown] : parts)
            if (! shown && part->hasKeyboardFocus (true))
                viewFocus.giveBack (*part);
    }
    else
    {
        // The focus is recorded only when leaving main, so moving from settings to the matrix
        // keeps the original holder.
        if (view == main)
            viewFocus.remember();

        if (newView == browse)
            browser->grabKeyboardFocus();
        else if (newView == settings)
            settingsPanel.grabKeyboardFocus();
        else
            matrixSlideOut.grabKeyboardFocus();
    }

    for (auto [part, shown] : parts)
        if (! shown)
            part->setVisible (false);

    view = newView;
    settingsPanel.setBounds (settingsBounds);
    repaint();
}

// Changing the size goes through resized, which snaps again; the explicit applyScaleToWindow
// covers a request for the current size.
void Editor::setDisplayScale (float requestedScale)
{
    displayScale = nearestScaleStep (requestedScale);
    persistDisplayScale();
    setSize (scaledWidth (displayScale), scaledHeight (displayScale));
    applyScaleToWindow();
    settingsPanel.setScale (displayScale);
}

void Editor::persistDisplayScale()
{
    // Returns quietly when no settings file exists.
    if (settingsFile == nullptr)
        return;
    settingsFile->properties().setValue (displayScaleKey, (double) displayScale);
    settingsFile->saveIfNeeded();
}

void Editor::setShowTooltips (bool shouldShow)
{
    showTooltips = shouldShow;
    // The old tooltip window is destroyed before a new one is made, so at most one exists; with
    // tooltips off none remains.
    tooltipWindow.reset();
    if (showTooltips)
        tooltipWindow = std::make_unique<juce::TooltipWindow> (this, tooltipDelayMs);

    if (settingsFile != nullptr)
    {
        settingsFile->properties().setValue (showTooltipsKey, showTooltips);
        settingsFile->saveIfNeeded();
    }
    settingsPanel.setTooltipsShown (showTooltips);
}

void Editor::restyle()
{
    settingsPanel.setThemeName (getThemeName());
    // The editor's own background also uses the palette, hence the repaint.
    restyleComponentTree (content);
    repaint();
}

void Editor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Another window (or this one) applied a theme to the shared palette.
    restyle();
}

void Editor::chooseTheme (const juce::String& id)
{
    // Built-in themes are stored with empty JSON text.
    setTheme (chooseBuiltinTheme (id), {});
}

void Editor::setTheme (const juce::String& name, const juce::String& json)
{
    // The theme is stored first and then applied; applying notifies every listening window,
    // including this one.
    if (settingsFile != nullptr)
        storeTheme (&settingsFile->properties(), name, json);
    sharedTheme->applied (name);
}

void Editor::chooseThemeJson()
{
    const auto folder = themesFolder();
    ensureThemesFolder (folder);

    // Kept as a member because launchAsync returns at once and the dialog must stay alive until
    // the user answers.
    themeChooser = std::make_unique<juce::FileChooser> ("Import Orvanth theme", folder, themeFilePatterns, true);
    auto onChosen = guardedCallback (*this, [] (Editor& editor, const juce::File& file) { editor.importThemeFile (file); });

    themeChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                               [onChosen] (const juce::FileChooser& fc) mutable
                               {
                                   const auto file = fc.getResult();
                                   // A cancelled dialog yields an empty File, which is ignored.
                                   if (file != juce::File())
                                       onChosen (file);
                               });
}

void Editor::importThemeFile (const juce::File& file)
{
    // There are three outcomes: a missing file, text that loadThemeFile rejects (both leave the
    // theme as it was and show a notice), and success.
    if (! file.existsAsFile())
    {
        showNotice ("The theme file " + file.getFullPathName() + " was not found; nothing was changed.");
        return;
    }

    if (auto text = loadThemeFile (file))
    {
        // An imported theme is stored under the custom name together with its JSON, and any
        // earlier notice is cleared.
        setTheme (customThemeName, *text);
        settingsPanel.setNotice ({});
        return;
    }

    showNotice ("\"" + file.getFileName() + "\" is not an Orvanth theme; nothing was changed.");
}

void Editor::revealThemeFolder()
{
    const auto folder = themesFolder();
    ensureThemesFolder (folder);
    revealFolder (folder);
}

void Editor::revealUserPresetFolder()
{
    revealFolder (userPresetFolder());
}

void Editor::revealFolder (const juce::File& folder)
{
    // A previous notice is cleared; failures reported by the opener come back as a new notice.
    settingsPanel.setNotice ({});
    desktopOpener.reveal (folder, guardedCallback (*this, [] (Editor& editor, const juce::String& message)
                                                   { editor.showNotice (message); }));
}

void Editor::showNotice (const juce::String& text)
{
    juce::Logger::writeToLog ("editor: " + text);
    // setView runs before setNotice, because opening settings from another view clears the notice.
    if (view != settings)
        setView (settings);
    settingsPanel.setNotice (text);
}

void Editor::paint (juce::Graphics& g)
{
    g.fillAll (Palette[bgGround]);
}

void Editor::paintOverChildren (juce::Graphics& g)
{
    if (debugGrid)
        paintDebugGrid (g, displayScale);
}

bool Editor::keyPressed (const juce::KeyPress& key)
{
    // Escape returns to main from any other view; on main it falls through, and without Ctrl it is
    // not consumed.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && view != main)
    {
        setView (main);
        return true;
    }

    const auto mods = key.getModifiers();
    if (! mods.isCtrlDown())
        return false;

    const int code = key.getKeyCode();
    const auto character = key.getTextCharacter();
    // A key matches by key code or by typed character, so both '=' and shifted '+' zoom in.
    auto is = [code, character] (juce::juce_wchar c) { return code == (int) c || character == c; };

    if (is ('+') || is ('='))
    {
        // Only steps 0 to 2 can step up, so at step 3, or at a scale that is not a step, the key
        // is consumed without change: step 1 moves to step 2.
        if (const int i = stepIndexOf (displayScale, 0, 2); i >= 0)
            setDisplayScale (scaleSteps[(size_t) i + 1]);
        return true;
    }

    if (is ('-') || is ('_'))
    {
        // Scans 3 down to 1, so step 0 cannot shrink further.
        if (const int i = stepIndexOf (displayScale, 3, 1); i >= 0)
            setDisplayScale (scaleSteps[(size_t) i - 1]);
        return true;
    }

    if (is ('0'))
    {
        // Resets to the unit scale through the same snapping and storing path.
        setDisplayScale (1.0f);
        return true;
    }

    if (mods.isShiftDown() && (is ('G') || is ('g')))
    {
        debugGrid = ! debugGrid;
        repaint();
        return true;
    }

    return false;
}

void Editor::resized()
{
    // Zero sizes, such as during construction, are skipped.
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    // A scale the user reached by dragging is adopted and stored.
    const float scale = snapScaleForSize (getWidth(), getHeight());
    if (! juce::approximatelyEqual (scale, displayScale))
    {
        displayScale = scale;
        persistDisplayScale();
        settingsPanel.setScale (displayScale);
    }

    // If the host left the window at a size off the step grid, the exact size is set on a later
    // message-loop turn rather than from inside resized.
    if (getWidth() != scaledWidth (displayScale) || getHeight() != scaledHeight (displayScale))
    {
        juce::MessageManager::callAsync (guardedCallback (*this, [] (Editor& editor)
                                                          { editor.setDisplayScale (editor.displayScale); }));
    }

    applyScaleToWindow();
}

void Editor::applyScaleToWindow()
{
    // Children keep their unscaled bounds, and the transform draws them at the step: at 1.5 a
    // 1284-unit panel covers 1926 pixels.
    content.setTransform (juce::AffineTransform::scale (displayScale));
    content.setBounds (0, 0, logicalWidth, logicalHeight);
    layoutContent();
}

// The bounds are fixed because all scaling happens in the transform.
void Editor::layoutContent()
{
    header.setBounds (headerBounds);
    footer.setBounds (footerBounds);
    canvas->setBounds (canvasBounds);
    browser->setBounds (browserBounds);
    settingsPanel.setBounds (settingsBounds);
    matrixSlideOut.setBounds (matrixBounds);
}

void Editor::timerCallback()
{
    header.refresh();
    modulation.updateRings();

    const auto snapshot = processor.editorSnapshot();
    status.cpuPercent = snapshot.cpuPercent;
    status.sampleRate = snapshot.sampleRate;
    status.tempo = snapshot.tempo;
    status.slotOutputs = snapshot.slotOutputs;
    // Routing text and the snapshot values are copied each tick; the voice count below is always
    // 1.
    status.routingText = modulationCountText (processor);

    // Before the processor is prepared its rate is 0: the footer keeps the rate it shows.
    if (status.sampleRate > 0.0)
        footer.setSampleRate (status.sampleRate);
    footer.setVoiceCount (1);
    footer.setCpuPercent (status.cpuPercent);
    footer.setRoutingText (status.routingText);

    const bool dirty = snapshot.presetDirty;
    status.presetDirty = dirty;
    // The preset display refreshes only when the dirty flag flips, for example once when an edit
    // first marks the preset changed.
    if (dirty != lastDirty)
    {
        lastDirty = dirty;
        presetCommands.refreshPresetDisplay();
    }
}

juce::AudioProcessorEditor* createEditor (OrvanthAudioProcessor& processor)
{
    // Ownership of the new editor passes to the caller.
    return new Editor (processor);
}
} // namespace orvanth::ui
