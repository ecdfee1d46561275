/*
 * Provides the per-user settings file: one properties object per process, held in a shared
 * resource that lives while any SettingsFile handle does, built from a checked file and stripped
 * of values that could not be read safely. Every save, requested, from the object's own timer or
 * at destruction, goes through saveLogged, which writes only when something changed and logs a
 * failure. The two readers turn stored text into a finite number or a flag, with a fallback for a
 * missing key.
 */
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsFileCheck.h"
#include "core/state/TextNumbers.h"

#include <cmath>

namespace orvanth
{
namespace
{
const char* const applicationName = "Orvanth";
const char* const settingsSuffix = "settings";

/** The properties object that reports its failed writes, also those of its
    automatic save. The file is checked before the object reads it, and the values
    the framework could not read safely are dropped before anyone reads them. */
class LoggingPropertiesFile : public juce::PropertiesFile
{
public:
    LoggingPropertiesFile()
        : juce::PropertiesFile (setAsideIfUnreadable (SettingsFile::getFile()), SettingsFile::getOptions())
    {
        refuseUnreadableValues (*this);
    }

    // When the last handle goes, the shared object is destroyed and writes any unsaved change.
    ~LoggingPropertiesFile() override { saveLogged(); }

    bool saveLogged()
    {
        if (! needsToBeSaved())
            return true;

        if (save())
            return true;

        juce::Logger::writeToLog ("settings: could not write " + getFile().getFullPathName());
        return false;
    }

private:
    // The framework's delayed autosave is routed here so its failures are logged too.
    void timerCallback() override { saveLogged(); }
};
} // namespace

double readSettingsNumber (const juce::PropertySet& settings, const juce::String& key, double fallback)
{
    if (! settings.containsKey (key))
        return fallback;

    const auto number = text::readNumber (settings.getValue (key));
    // No reading, infinity or NaN all give the fallback.
    return number.has_value() && std::isfinite (*number) ? *number : fallback;
}

bool readSettingsFlag (const juce::PropertySet& settings, const juce::String& key, bool fallback)
{
    if (! settings.containsKey (key))
        return fallback;

    // The fallback applies only to a missing key; present text that yields 0 reads as false.
    return text::toInt (settings.getValue (key), 0) != 0;
}

juce::File getUserDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile (applicationName);
}

struct SettingsFile::Shared
{
    LoggingPropertiesFile file;
};

SettingsFile::SettingsFile() = default;
SettingsFile::~SettingsFile() = default;

juce::PropertiesFile::Options SettingsFile::getOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = applicationName;
    options.filenameSuffix = settingsSuffix;
    options.folderName = {};
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

juce::File SettingsFile::getFile()
{
   #if JUCE_LINUX || JUCE_BSD
    // On Linux and BSD the path is built explicitly in the user data folder instead of taking the
    // options' default file.
    return getUserDataFolder().getChildFile (juce::String (applicationName) + "." + settingsSuffix);
   #else
    return getOptions().getDefaultFile();
   #endif
}

juce::PropertiesFile& SettingsFile::properties() const noexcept
{
    return shared->file;
}

bool SettingsFile::saveIfNeeded()
{
    return shared->file.saveLogged();
}
} // namespace orvanth
