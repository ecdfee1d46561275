#pragma once

#include "core/presets/PresetCatalogue.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class OrvanthAudioProcessor;

namespace orvanth::ui
{
/** A preset name made safe as a file name: trimmed; every character other than a
    letter or digit of any script, a space, "-", "." or "_" becomes "_"; "preset" when
    nothing is left. */
juce::String makeSafePresetFileName (const juce::String& name);

/** The user preset folder: User in the Orvanth application-data folder. */
juce::File userPresetFolder();

/** True for the XML of a preset or state: a root element "PARAMS". */
bool isPresetXml (const juce::XmlElement& xml);

/** The text of a user preset file: the XML with its declaration, lines ending in CR LF. */
juce::String presetFileText (const juce::XmlElement& xml);

/** Replaces a file's content with UTF-8 text (no byte-order mark) without ever
    leaving a partial file: the text goes to a temporary file in the same folder,
    is read back and compared, and only then moved over the target. False, with the
    target untouched, when any step fails. */
bool replaceFileSafely (const juce::File& target, const juce::String& text);

/** The editor window's commands on presets: stepping through the factory presets,
    recording the preset the browser loaded, saving, loading and renaming user presets,
    and keeping the header's preset display current. User-facing problems (a file that
    cannot be written or is not a preset) are told in a message box; replacing another
    preset's file is asked first. Message thread only. */
class PresetFileCommands
{
public:
    /** What the header shows of the current preset. */
    struct Display
    {
        int index = 1;
        int count = 1;
        juce::String name;
        bool changed = false;
    };

    /** Dialogs are placed over dialogOwner and take its look-and-feel; both must
        outlive this object. */
    PresetFileCommands (OrvanthAudioProcessor& processor, const presets::Catalogue& catalogue, juce::Component& dialogOwner);
    ~PresetFileCommands();

    /** Called with the new display whenever it may have changed. */
    std::function<void (const Display&)> onDisplayChanged;

    /** Loads the factory preset at a 1-based position (limited to the catalogue, no
        wrap-around) and makes it current. */
    void selectFactoryPreset (int index);
    /** The position of the factory preset with this file name becomes current. */
    void setFactoryIndexFromXml (const juce::String& xmlFileName);
    /** Records the factory preset that the browser has just loaded. */
    void presetChosen (const juce::String& xmlFileName);
    /** Renames the current preset; identifier and changed flag stay. */
    void renameCurrentPreset (const juce::String& name);
    /** Composes the display and hands it to onDisplayChanged. */
    void refreshPresetDisplay();
    Display currentDisplay() const;

    /** Saves under the current name, or asks for a name first. */
    void saveCurrentPreset (bool askName);
    /** Saves under a name, asking first when that would replace a file other than the
        current preset's own. */
    void saveUserPreset (const juce::File& folder, const juce::String& name);
    /** Writes the user preset file and makes it current; on failure tells the user and
        leaves the current preset (and its changed mark) as it was. */
    bool writeUserPreset (const juce::File& folder, const juce::String& name);

    /** Asks for a user preset file to load. */
    void loadPresetFromFile();
    /** Loads a user preset file and makes it current; a file that is not a preset
        changes nothing and is reported. An empty file (a cancelled choice) does nothing. */
    bool loadUserPresetFile (const juce::File& file);

    int getFactoryIndex() const noexcept { return factoryIndex; }

private:
    void showDialog (juce::AlertWindow* window, std::function<void (int, juce::AlertWindow&)> onResult);
    void tellUser (const juce::String& title, const juce::String& message);

    OrvanthAudioProcessor& processor;
    const presets::Catalogue& catalogue;
    juce::Component& dialogOwner;
    int factoryIndex = 1;
    juce::Array<juce::Component::SafePointer<juce::AlertWindow>> openDialogs;
    /** The open file dialog, if any: it closes with this object, so that no dialog
        outlives the window it belongs to (or the plug-in that drew it). */
    std::unique_ptr<juce::FileChooser> fileChooser;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetFileCommands)
    JUCE_DECLARE_NON_COPYABLE (PresetFileCommands)
};
} // namespace orvanth::ui
