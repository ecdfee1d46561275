/*
 * Carries out the editor's preset commands against the processor and the catalogue. Factory
 * presets are picked by 1-based position, and user presets are written to and read from XML files
 * in the user folder. Every change of the current preset ends in refreshPresetDisplay, which hands
 * the header a fresh Display. The current preset is known by an identifier made of a prefix plus
 * either the catalogue's file name or a user file's full path, and saveUserPreset compares it to
 * decide whether to ask before replacing a file. Dialogs are asynchronous: showDialog keeps them
 * in openDialogs and runs their callbacks only while both this object and the window still exist.
 */
#include "ui/browser/PresetFileCommands.h"

#include "core/presets/UserPresetFile.h"
#include "core/processor/OrvanthAudioProcessor.h"
#include "core/settings/SettingsFile.h"

namespace orvanth::ui
{
namespace
{
const char* const factoryPrefix = "factory:";
const char* const userPrefix = "user:";
const char* const presetRootTag = "PARAMS";
const char* const displayNameAttribute = "displayName";
const char* const presetExtension = ".xml";
const char* const untitledName = "untitled";
const char* const emptyFileName = "preset";
const char* const lineEnd = "\r\n";

// The identifier stored as the current preset's id for a user file. saveUserPreset compares it
// with processor.getCurrentPresetId() to recognise the current preset's own file.
juce::String userId (const juce::File& file)
{
    return userPrefix + file.getFullPathName();
}

// Called before each save and before the load dialog, so that the folder exists to write into and
// for the chooser to open at.
juce::File ensureUserPresetFolder()
{
    const auto folder = userPresetFolder();
    if (! folder.isDirectory())
        folder.createDirectory();
    return folder;
}

// Names that differ only in replaced characters map to one file. For example, "A/B" and "A:B" both
// give "A_B.xml", which is why saveUserPreset checks for an existing file.
juce::File userPresetFile (const juce::File& folder, const juce::String& name)
{
    return folder.getChildFile (makeSafePresetFileName (name) + presetExtension);
}
} // namespace

juce::String makeSafePresetFileName (const juce::String& name)
{
    // Trimming first means a name of only spaces gives "preset" rather than an empty file name.
    const auto trimmed = name.trim();
    if (trimmed.isEmpty())
        return emptyFileName;

    juce::String safe;
    // The input's UTF-8 size is always enough. Each kept character is copied unchanged and each
    // other one becomes the one-byte "_", so the result is never longer.
    safe.preallocateBytes (trimmed.getNumBytesAsUTF8());
    for (auto c : trimmed)
    {
        // isLetterOrDigit accepts letters of any script, so accented names survive. Separators
        // such as "/", ":" and "\" become "_".
        const bool keep = juce::CharacterFunctions::isLetterOrDigit (c) || c == ' ' || c == '-' || c == '.' || c == '_';
        safe += keep ? c : (juce::juce_wchar) '_';
    }
    return safe;
}

juce::File userPresetFolder()
{
    return getUserDataFolder().getChildFile ("User");
}

bool isPresetXml (const juce::XmlElement& xml)
{
    return xml.hasTagName (presetRootTag);
}

juce::String presetFileText (const juce::XmlElement& xml)
{
    // The first replace turns every CR LF into LF so that the second does not double them. Each
    // line break then ends in exactly one CR LF, whichever form the XML writer produced.
    return xml.toString().replace (lineEnd, "\n").replace ("\n", lineEnd);
}

bool replaceFileSafely (const juce::File& target, const juce::String& text)
{
    // A TemporaryFile made for a target lies beside it, so the final move stays within one folder.
    const juce::TemporaryFile temporary (target);
    const auto& file = temporary.getFile();
    const auto bytes = text.toUTF8();
    const auto size = text.getNumBytesAsUTF8();

    {
        // The stream lives in its own block so that it is closed before the file is read back and
        // moved. setPosition(0) and truncate clear anything the temporary file already held.
        juce::FileOutputStream out (file);
        if (! out.openedOk() || ! out.setPosition (0) || out.truncate().failed())
            return false;
        if (! out.write (bytes.getAddress(), size))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }

    // Reading the file back and comparing it byte for byte catches a write that reported success
    // but stored something else, before the target is touched.
    juce::MemoryBlock written;
    if (! file.loadFileAsData (written) || written.getSize() != size
        || std::memcmp (written.getData(), bytes.getAddress(), size) != 0)
        return false;

    // This is the only step that touches the target; its failure is returned as false.
    return temporary.overwriteTargetFileWithTemporary();
}

//==============================================================================
PresetFileCommands::PresetFileCommands (OrvanthAudioProcessor& p, const presets::Catalogue& c, juce::Component& owner)
    : processor (p), catalogue (c), dialogOwner (owner)
{
}

// Entries whose dialog has already closed hold null, and deleting null does nothing.
PresetFileCommands::~PresetFileCommands()
{
    // A dialog still open would answer a window that is gone.
    for (auto& dialog : openDialogs)
        delete dialog.getComponent();
    fileChooser.reset();
}

void PresetFileCommands::selectFactoryPreset (int index)
{
    const int count = catalogue.totalEntryCount();
    if (count < 1)
        return;

    // The position is clamped without wrapping. An index of 0 or -3 gives 1; an index of 40 with
    // 25 entries gives 25.
    const int position = index <= 0 ? 1 : juce::jmin (index, count);
    // allEntries is 0-based while positions are 1-based, hence the -1.
    const auto* entry = catalogue.allEntries()[(size_t) position - 1];

    // An entry that is not available leaves xml null and takes the no-apply path below without a
    // log line.
    std::unique_ptr<juce::XmlElement> xml;
    if (entry->available)
        xml = presets::loadPresetXml (entry->xml);

    factoryIndex = position;
    if (xml == nullptr || ! isPresetXml (*xml))
    {
        // Nothing to apply: the sound stays, and the position shows the catalogue's name.
        if (entry->available)
            juce::Logger::writeToLog ("presets: embedded preset " + entry->xml + " could not be read");
        // Clearing the name and id makes currentDisplay fall back to the catalogue entry at
        // factoryIndex.
        processor.setCurrentPreset ({}, {});
        refreshPresetDisplay();
        return;
    }

    processor.loadStateFromXml (*xml);
    processor.setCurrentPreset (entry->displayName, factoryPrefix + entry->xml);
    refreshPresetDisplay();
}

void PresetFileCommands::setFactoryIndexFromXml (const juce::String& xmlFileName)
{
    // Positions count from 1 to match factoryIndex. A file name not in the catalogue leaves
    // factoryIndex as it was.
    int position = 1;
    for (const auto* entry : catalogue.allEntries())
    {
        if (entry->xml == xmlFileName)
        {
            factoryIndex = position;
            return;
        }
        ++position;
    }
}

// No state is loaded here, because the browser has already applied it. An unknown file still gets
// a factory id, with an empty name that the display fills from the entry at factoryIndex.
void PresetFileCommands::presetChosen (const juce::String& xmlFileName)
{
    setFactoryIndexFromXml (xmlFileName);
    const auto* entry = catalogue.findByXml (xmlFileName);
    processor.setCurrentPreset (entry != nullptr ? entry->displayName : juce::String(), factoryPrefix + xmlFileName);
    refreshPresetDisplay();
}

void PresetFileCommands::renameCurrentPreset (const juce::String& name)
{
    processor.setCurrentPresetName (name);
    refreshPresetDisplay();
}

PresetFileCommands::Display PresetFileCommands::currentDisplay() const
{
    Display display;
    display.index = factoryIndex;
    // count is at least 1, even for an empty catalogue.
    display.count = juce::jmax (1, catalogue.totalEntryCount());

    const auto snapshot = processor.editorSnapshot();
    display.name = snapshot.presetName;
    // The catalogue name is used only when factoryIndex lies within the entries. Otherwise the
    // name stays empty.
    if (display.name.isEmpty())
    {
        const auto entries = catalogue.allEntries();
        if (factoryIndex >= 1 && factoryIndex <= (int) entries.size())
            display.name = entries[(size_t) factoryIndex - 1]->displayName;
    }

    // The changed mark needs a name to sit on, so an unnamed preset is never shown as changed.
    display.changed = snapshot.presetDirty && display.name.isNotEmpty();
    return display;
}

void PresetFileCommands::refreshPresetDisplay()
{
    if (onDisplayChanged)
        onDisplayChanged (currentDisplay());
}

void PresetFileCommands::saveCurrentPreset (bool askName)
{
    const auto folder = ensureUserPresetFolder();
    auto defaultName = processor.getCurrentPresetName();
    if (defaultName.isEmpty())
        defaultName = untitledName;

    // Even without asking for a name, saveUserPreset may still ask before replacing another
    // preset's file.
    if (! askName)
    {
        saveUserPreset (folder, defaultName);
        return;
    }

    auto* window = new juce::AlertWindow ("Save preset", "Name your preset", juce::MessageBoxIconType::NoIcon, &dialogOwner);
    window->addTextEditor ("name", defaultName, "Preset name:", false);
    window->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The name field takes the keys, its text selected, so that typing replaces the name
    // and Return saves under it. The window hands its focus to the first of its parts in
    // focus order, the buttons unless the field ranks with them; it does so again when the
    // window system gives it the focus later, as it may on a busy desktop.
    auto* nameField = window->getTextEditor ("name");
    nameField->setExplicitFocusOrder (1);

    // The callback trims the typed name. Cancel, or a name that is empty after trimming, saves
    // nothing.
    showDialog (window, [this, folder] (int result, juce::AlertWindow& dialog)
                {
                    const auto name = dialog.getTextEditorContents ("name").trim();
                    if (result == 1 && name.isNotEmpty())
                        saveUserPreset (folder, name);
                });

    // This comes after showDialog, which puts the window on screen; a component that is not
    // showing cannot take keyboard focus.
    nameField->grabKeyboardFocus();
    nameField->selectAll();
}

void PresetFileCommands::saveUserPreset (const juce::File& folder, const juce::String& name)
{
    const auto file = userPresetFile (folder, name);
    // Writes at once when there is no file yet, or when the file is the current preset's own. For
    // example, saving again after loading Pad.xml overwrites it without asking.
    if (! file.exists() || userId (file) == processor.getCurrentPresetId())
    {
        writeUserPreset (folder, name);
        return;
    }

    auto* window = new juce::AlertWindow ("Replace preset?",
                                          "A preset file named \"" + file.getFileName() + "\" already exists in "
                                              + folder.getFullPathName() + ". Replace it with \"" + name + "\"?",
                                          juce::MessageBoxIconType::QuestionIcon, &dialogOwner);
    window->addButton ("Replace", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // folder and name are captured by value, because the callback runs after this call has
    // returned.
    showDialog (window, [this, folder, name] (int result, juce::AlertWindow&)
                {
                    if (result == 1)
                        writeUserPreset (folder, name);
                });
}

bool PresetFileCommands::writeUserPreset (const juce::File& folder, const juce::String& name)
{
    const auto file = userPresetFile (folder, name);
    auto xml = processor.createStateXml();
    if (xml == nullptr)
        return false;

    // The name is kept as typed, since the file name may have been sanitised. loadUserPresetFile
    // reads this attribute back.
    xml->setAttribute (displayNameAttribute, name);
    if (! replaceFileSafely (file, presetFileText (*xml)))
    {
        juce::Logger::writeToLog ("presets: could not write " + file.getFullPathName());
        tellUser ("Preset not saved", "\"" + name + "\" could not be written to " + file.getFullPathName()
                                          + ". The folder may be read-only or the disk full.");
        return false;
    }

    // The current preset changes only after a successful write.
    processor.setCurrentPreset (name, userId (file));
    refreshPresetDisplay();
    return true;
}

void PresetFileCommands::loadPresetFromFile()
{
    const auto folder = ensureUserPresetFolder();
    // The chooser is kept in a member so that it lives while the dialog is open. A second call
    // replaces the earlier chooser.
    fileChooser = std::make_unique<juce::FileChooser> ("Load Orvanth preset", folder, "*.xml", true);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [weak = juce::WeakReference<PresetFileCommands> (this)] (const juce::FileChooser& finished)
                              {
                                  // The weak reference drops the result if this object was
                                  // destroyed while the dialog was open.
                                  if (auto* self = weak.get())
                                      self->loadUserPresetFile (finished.getResult());
                              });
}

bool PresetFileCommands::loadUserPresetFile (const juce::File& file)
{
    // A cancelled chooser yields a default-constructed File.
    if (file == juce::File())
        return false;

    const auto xml = orvanth::presets::readUserPresetFile (file);
    if (xml == nullptr || ! isPresetXml (*xml))
    {
        juce::Logger::writeToLog ("presets: " + file.getFullPathName() + " is not a preset");
        tellUser ("Preset not loaded", "\"" + file.getFileName() + "\" is not an Orvanth preset file.");
        return false;
    }

    processor.loadStateFromXml (*xml);
    // Without the attribute, the name falls back to the file name without its extension, so
    // "Bass_01.xml" gives "Bass_01".
    const auto name = xml->hasAttribute (displayNameAttribute) ? xml->getStringAttribute (displayNameAttribute)
                                                               : file.getFileNameWithoutExtension();
    processor.setCurrentPreset (name, userId (file));
    refreshPresetDisplay();
    return true;
}

void PresetFileCommands::tellUser (const juce::String& title, const juce::String& message)
{
    auto* window = new juce::AlertWindow (title, message, juce::MessageBoxIconType::WarningIcon, &dialogOwner);
    // One OK button answers both Return and Escape, and its result is ignored.
    window->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    showDialog (window, [] (int, juce::AlertWindow&) {});
}

void PresetFileCommands::showDialog (juce::AlertWindow* window, std::function<void (int, juce::AlertWindow&)> onResult)
{
    window->setLookAndFeel (&dialogOwner.getLookAndFeel());
    // Closed dialogs leave null SafePointers behind. Pruning them before each add keeps the array
    // from growing with every dialog shown.
    openDialogs.removeIf ([] (auto& dialog) { return dialog == nullptr; });
    openDialogs.add (window);

    // The final true deletes the window once it is dismissed. The callback checks both pointers so
    // that it never runs against a destroyed commands object or a window deleted by the
    // destructor.
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [weak = juce::WeakReference<PresetFileCommands> (this),
                                  safe = juce::Component::SafePointer<juce::AlertWindow> (window),
                                  onResult = std::move (onResult)] (int result)
                                 {
                                     if (weak.get() != nullptr)
                                         if (auto* dialog = safe.getComponent())
                                             onResult (result, *dialog);
                                 }),
                             true);
}
} // namespace orvanth::ui
