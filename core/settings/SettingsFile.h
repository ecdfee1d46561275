#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace orvanth
{
/** The user's application-data folder of Orvanth (~/.config/Orvanth on Linux),
    home of the settings file and the User and Themes folders. */
juce::File getUserDataFolder();

/** The number stored under the key, read with the safe number reader (so a long run
    of digits reads as the number it is); the fallback when the key is missing or its
    text holds no finite number. */
double readSettingsNumber (const juce::PropertySet& settings, const juce::String& key, double fallback);

/** The flag stored under the key: true when its text reads as a number whose whole
    part is not 0, as the framework reads flags but without its overflow; the fallback
    when the key is missing. */
bool readSettingsFlag (const juce::PropertySet& settings, const juce::String& key, bool fallback);

/** A handle to the one per-user settings file object of the process. Every
    writer (editor windows, the preset browser, the standalone holder) shares
    it, so no writer puts back older values of another's keys. A write that
    fails is logged. Message thread only. */
class SettingsFile
{
public:
    SettingsFile();
    ~SettingsFile();

    /** The options every object on this file uses. */
    static juce::PropertiesFile::Options getOptions();
    /** Where the file lies: Orvanth.settings in the user data folder. */
    static juce::File getFile();

    /** The shared properties object. */
    juce::PropertiesFile& properties() const noexcept;
    juce::PropertiesFile* operator->() const noexcept { return &properties(); }

    /** Writes pending changes now; false (and a log line) when the write failed. */
    bool saveIfNeeded();

private:
    struct Shared;
    juce::SharedResourcePointer<Shared> shared;

    JUCE_DECLARE_NON_COPYABLE (SettingsFile)
};
} // namespace orvanth
