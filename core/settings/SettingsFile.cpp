#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsFileCheck.h"

namespace orvanth
{
namespace
{
const char* const applicationName = "Orvanth";
const char* const settingsSuffix = "settings";

/** The properties object that reports its failed writes, also those of its
    automatic save. The file is checked before the object reads it. */
class LoggingPropertiesFile : public juce::PropertiesFile
{
public:
    LoggingPropertiesFile()
        : juce::PropertiesFile (setAsideIfUnreadable (SettingsFile::getFile()), SettingsFile::getOptions()) {}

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
    void timerCallback() override { saveLogged(); }
};
} // namespace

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
