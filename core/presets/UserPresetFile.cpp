/*
 * Reads a user preset file through the untrusted-XML check, and logs the file's full path with the
 * refusal reason when nothing is returned.
 */
#include "core/presets/UserPresetFile.h"
#include "core/state/UntrustedXml.h"

namespace orvanth::presets
{
std::unique_ptr<juce::XmlElement> readUserPresetFile (const juce::File& file)
{
    auto reading = state::readUntrustedXmlFile (file);
    if (reading.xml == nullptr)
        juce::Logger::writeToLog ("preset file: " + file.getFullPathName() + " not loaded: " + reading.refusal);

    return std::move (reading.xml);
}
} // namespace orvanth::presets
