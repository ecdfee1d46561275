#include "core/settings/SettingsFileCheck.h"
#include "core/state/TextNumbers.h"
#include "core/state/UntrustedText.h"
#include "core/state/UntrustedXml.h"

#include <algorithm>
#include <iterator>

namespace orvanth
{
namespace
{
const char* const propertiesTag = "PROPERTIES";
const char* const valueTag = "VALUE";
const char* const nameAttribute = "name";
const char* const brokenSuffix = ".broken";

/** Keys whose values the framework converts to numbers or flags itself: the
    standalone window's position and input muting. (The editor reads its own keys
    with the safe number reader.) */
const char* const numericKeys[] { "shouldMuteInput", "windowX", "windowY" };
/** The standalone wrapper's saved plug-in state, "size.base64". */
const char* const pluginStateKey = "filterState";
/** Attributes of the audio device setup that the device manager reads as numbers. */
const char* const numericDeviceAttributes[] { "audioDeviceRate", "audioDeviceBufferSize" };

bool isNumericKey (const juce::String& key)
{
    return std::any_of (std::begin (numericKeys), std::end (numericKeys), [&key] (const char* name) { return key == name; });
}

/** The framework's base64 block text: a byte count, a point, then six bits a character. */
juce::String findBase64Hazard (const juce::String& text)
{
    const auto dot = text.indexOfChar ('.');
    if (dot < 0)
        return {};

    const auto count = text.substring (0, dot);
    if (count.isEmpty() || count.length() > orvanth::text::maxFrameworkSafeDigits || ! count.containsOnly ("0123456789"))
        return "its byte count is not a plain number";

    const auto declared = (juce::int64) count.getLargeIntValue();
    const auto holdable = ((juce::int64) (text.length() - dot - 1) * 6 + 7) / 8;
    if (declared > holdable)
        return "it declares " + count + " bytes but holds " + juce::String (holdable);

    return {};
}

/** An element that follows text among its siblings, at any depth below `xml`. The
    framework's single-line writer, with which the properties object turns each value
    stored as XML into text as it loads the file, gives such an element an indentation
    and then writes its line ending, which that format leaves null, where the element's
    attributes reach the wrap length and around its child elements. */
juce::String findTextBeforeElement (const juce::XmlElement& xml)
{
    bool afterText = false;
    for (const auto* child : xml.getChildIterator())
    {
        if (child->isTextElement())
        {
            afterText = true;
            continue;
        }

        if (afterText)
            return "the element '" + child->getTagName() + "' follows text inside '" + xml.getTagName() + "'";

        const auto problem = findTextBeforeElement (*child);
        if (problem.isNotEmpty())
            return problem;
    }

    return {};
}

juce::String findDeviceSetupHazard (const juce::XmlElement& xml)
{
    for (const auto* name : numericDeviceAttributes)
        if (! orvanth::text::fitsFrameworkNumberReaders (xml.getStringAttribute (name)))
            return juce::String ("its ") + name + " is not a plain number";

    for (const auto* child : xml.getChildIterator())
    {
        const auto problem = findDeviceSetupHazard (*child);
        if (problem.isNotEmpty())
            return problem;
    }

    return {};
}
} // namespace

juce::String findValueHazard (const juce::String& key, const juce::String& value)
{
    if (isNumericKey (key) && ! orvanth::text::fitsFrameworkNumberReaders (value))
        return "it is not a plain number";

    if (key == pluginStateKey)
        return findBase64Hazard (value);

    if (value.trimStart().startsWithChar ('<'))
    {
        // The next save stores this value as an element, which the next load writes
        // back into single-line text.
        const auto reading = state::readUntrustedXml (value);
        if (reading.xml == nullptr)
            return reading.refusal;

        const auto problem = findTextBeforeElement (*reading.xml);
        return problem.isNotEmpty() ? problem : findDeviceSetupHazard (*reading.xml);
    }

    return {};
}

juce::String findSettingsFileProblem (const void* data, size_t numBytes)
{
    const auto reading = state::readUntrustedXml (data, numBytes);
    if (reading.xml == nullptr)
        return reading.refusal;

    if (! reading.xml->hasTagName (propertiesTag))
        return "the root element is '" + reading.xml->getTagName() + "', not '" + propertiesTag + "'";

    // The values the properties object turns from XML into text as it loads the file:
    // the first child of each named value, when that child is an element.
    for (const auto* value : reading.xml->getChildWithTagNameIterator (valueTag))
    {
        const auto name = value->getStringAttribute (nameAttribute);
        const auto* stored = value->getFirstChildElement();
        if (name.isEmpty() || stored == nullptr || stored->isTextElement())
            continue;

        const auto problem = findTextBeforeElement (*stored);
        if (problem.isNotEmpty())
            return "the value '" + name + "' holds XML in which " + problem;
    }

    return {};
}

void refuseUnreadableValues (juce::PropertiesFile& settings)
{
    // Checked as the framework holds them: an XML value as its single-line text.
    const auto values = settings.getAllProperties();
    for (int i = 0; i < values.size(); ++i)
    {
        const auto key = values.getAllKeys()[i];
        const auto problem = findValueHazard (key, values.getAllValues()[i]);
        if (problem.isEmpty())
            continue;

        settings.removeValue (key);
        juce::Logger::writeToLog ("settings: the value of '" + key + "' in " + settings.getFile().getFullPathName()
                                  + " is refused (" + problem + "); it takes its default");
    }
}

juce::File setAsideIfUnreadable (const juce::File& settingsFile)
{
    if (! settingsFile.exists())
        return settingsFile;

    juce::MemoryBlock content;
    juce::String problem;
    if (! settingsFile.existsAsFile())
        problem = "it is not a file";
    else if (settingsFile.getSize() > (juce::int64) state::maxUntrustedBytes)
        problem = "it is larger than " + juce::String ((juce::int64) state::maxUntrustedBytes) + " bytes";
    else if (! settingsFile.loadFileAsData (content))
        problem = "it cannot be read";
    else
        problem = findSettingsFileProblem (content.getData(), content.getSize());

    if (problem.isEmpty())
        return settingsFile;

    auto aside = settingsFile.getSiblingFile (settingsFile.getFileName() + brokenSuffix);
    if (aside.exists())
        aside = aside.getNonexistentSibling();

    if (settingsFile.moveFileTo (aside))
    {
        juce::Logger::writeToLog ("settings: " + settingsFile.getFullPathName() + " is unusable (" + problem
                                  + "); kept as " + aside.getFullPathName() + ", starting with default settings");
        return settingsFile;
    }

    const auto fallback = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getNonexistentChildFile (settingsFile.getFileNameWithoutExtension(), settingsFile.getFileExtension());
    juce::Logger::writeToLog ("settings: " + settingsFile.getFullPathName() + " is unusable (" + problem
                              + ") and cannot be moved aside; settings of this run are kept in " + fallback.getFullPathName());
    return fallback;
}
} // namespace orvanth
