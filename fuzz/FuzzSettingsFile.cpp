// The settings file: checked as the program checks it at start and, when it
// passes, read by a properties object the way the editor and the standalone
// wrapper read it, after its unreadable values are refused (numbers and flags,
// the device setup as XML, the saved plug-in state as base64 restored into the
// processor, the stored theme as JSON). Then written as they write it (the device
// setup in the framework's single-line format, the whole file by its save), and
// what was written must pass the check and load at the next start.
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsFileCheck.h"
#include "core/state/UntrustedJson.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace orvanth;
    auto& p = fuzz::processor();

    const auto file = fuzz::writeInput ("Orvanth.settings", data, size);
    const auto opened = setAsideIfUnreadable (file);

    if (opened == file && file.existsAsFile())
    {
        juce::PropertiesFile settings (file, SettingsFile::getOptions());
        refuseUnreadableValues (settings);
        (void) readSettingsNumber (settings, "displayScale", 1.0);
        (void) readSettingsFlag (settings, "showTooltips", true);
        (void) settings.getBoolValue ("shouldMuteInput", true);
        (void) settings.getIntValue ("windowX", 0);
        (void) settings.getIntValue ("windowY", 0);

        for (const auto& key : settings.getAllProperties().getAllKeys())
            if (key.startsWith ("fav_"))
                (void) readSettingsFlag (settings, key, false);

        if (auto setup = settings.getXmlValue ("audioSetup"))
        {
            (void) setup->getIntAttribute ("audioDeviceBufferSize");
            (void) setup->getDoubleAttribute ("audioDeviceRate");
            settings.setValue ("audioSetup", setup.get());
        }

        juce::MemoryBlock state;
        if (state.fromBase64Encoding (settings.getValue ("filterState")) && state.getSize() > 0)
            p.setStateInformation (state.getData(), (int) state.getSize());

        (void) state::readUntrustedJson (settings.getValue ("themeJson"));
        fuzz::checkParameters (p);

        if (settings.save())
        {
            juce::MemoryBlock saved;
            if (! file.loadFileAsData (saved) || findSettingsFileProblem (saved.getData(), saved.getSize()).isNotEmpty())
                fuzz::fail ("a settings file the program saved is refused at the next start");

            juce::PropertiesFile nextStart (file, SettingsFile::getOptions());
            const auto values = nextStart.getAllProperties();
            for (int i = 0; i < values.size(); ++i)
                if (findValueHazard (values.getAllKeys()[i], values.getAllValues()[i]).isNotEmpty())
                    fuzz::fail ("a value the program saved is refused at the next start");
        }
    }

    file.getParentDirectory().deleteRecursively();
    return 0;
}
