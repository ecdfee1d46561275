/*
 * Reads the embedded preset manifest into categories and entries through a resource lookup. The
 * same lookup fetches the manifest and tests whether each referenced preset file exists. The
 * constructor parses the manifest through the untrusted-XML check, then walks down through
 * parseManifest, parseCategory, parseEntry and parseSignature. Each problem is logged as one line
 * and the rest is kept. The queries walk the categories in manifest order, and loadPresetXml
 * fetches one preset through the same check.
 */
#include "core/presets/PresetCatalogue.h"
#include "core/state/TextNumbers.h"
#include "core/state/UntrustedXml.h"

namespace orvanth::presets
{
namespace
{
// A signature with this many pairs, or with none, is not logged.
constexpr int expectedSignaturePairs = 6;
const char* const manifestResourceName = "manifest_xml";

void logProblem (const juce::String& text)
{
    juce::Logger::writeToLog ("preset manifest: " + text);
}

/** The resource's bytes through the untrusted-XML check (a lookup other than the
    embedded files may hand over anything). */
state::XmlReading parseResource (const resources::Resource& resource)
{
    // An empty resource is refused before the parser runs, with the reason "no data".
    if (resource.isEmpty())
        return { nullptr, "no data" };

    return state::readUntrustedXml (resource.data, (size_t) resource.size);
}
} // namespace

Catalogue::Catalogue() : Catalogue (ResourceLookup (&resources::getNamed)) {}

Catalogue::Catalogue (ResourceLookup lookupToUse) : lookup (std::move (lookupToUse))
{
    // A null lookup is treated like a missing manifest, and the catalogue is left with no
    // categories.
    const auto manifest = lookup != nullptr ? lookup (manifestResourceName) : resources::Resource {};
    if (manifest.isEmpty())
    {
        logProblem ("manifest_xml not embedded in BinaryData");
        return;
    }

    const auto reading = parseResource (manifest);
    // A refused manifest writes two log lines and leaves the catalogue empty.
    if (reading.xml == nullptr)
    {
        logProblem ("refused manifest_xml: " + reading.refusal);
        logProblem ("failed to parse embedded manifest_xml");
        return;
    }

    parseManifest (*reading.xml);
}

void Catalogue::parseManifest (const juce::XmlElement& root)
{
    // A wrong root tag means nothing is read at all.
    if (! root.hasTagName ("presetManifest"))
    {
        logProblem ("root element is '" + root.getTagName() + "', expected 'presetManifest'");
        return;
    }

    // Children with other tags are skipped without a log line.
    for (auto* child : root.getChildIterator())
        if (child->hasTagName ("category"))
            categories.push_back (parseCategory (*child));
}

Catalogue::Category Catalogue::parseCategory (const juce::XmlElement& element) const
{
    Category category;
    category.id = element.getStringAttribute ("id");
    category.name = element.getStringAttribute ("name");
    // A missing attribute gives 0, and 0 is also the fallback handed to toInt for text it cannot
    // read.
    category.displayCount = element.hasAttribute ("displayCount")
                                ? orvanth::text::toInt (element.getStringAttribute ("displayCount"), 0) : 0;

    // A category without an id or name is logged but still kept.
    if (category.id.isEmpty())
        logProblem ("category missing id");
    if (category.name.isEmpty())
        logProblem ("category '" + category.id + "' missing name");

    for (auto* child : element.getChildIterator())
        if (child->hasTagName ("preset"))
            category.entries.push_back (parseEntry (*child));

    return category;
}

Catalogue::Entry Catalogue::parseEntry (const juce::XmlElement& element) const
{
    Entry entry;
    entry.xml = element.getStringAttribute ("xml");
    entry.displayName = element.getStringAttribute ("displayName");
    entry.flagship = element.getBoolAttribute ("flagship", false);

    if (entry.xml.isEmpty())
        logProblem ("entry '" + entry.displayName + "' missing xml attribute");
    if (entry.displayName.isEmpty())
        logProblem ("entry with xml='" + entry.xml + "' missing displayName attribute");

    // getChildByName returns the first matching child, so any later description, signature or
    // preview elements are ignored.
    if (auto* description = element.getChildByName ("description"))
        entry.description = description->getAllSubText().trim();

    if (auto* signature = element.getChildByName ("signature"))
        parseSignature (*signature, entry);

    if (auto* preview = element.getChildByName ("preview"))
        entry.previewSrc = preview->getStringAttribute ("src");

    // An entry is available only with a non-empty file name, a lookup, and a non-empty resource
    // under the mapped name. Unavailable entries are still kept.
    entry.available = entry.xml.isNotEmpty() && lookup != nullptr
                      && ! lookup (resources::resourceNameFor (entry.xml)).isEmpty();

    if (! entry.available)
        logProblem ("referenced xml '" + entry.xml + "' not available "
                    + juce::String::fromUTF8 ("\xe2\x80\x94") + " entry '" + entry.displayName + "' marked unavailable");

    return entry;
}

void Catalogue::parseSignature (const juce::XmlElement& element, Entry& entry)
{
    for (auto* child : element.getChildIterator())
        if (child->hasTagName ("pair"))
            entry.signature.emplace_back (child->getStringAttribute ("label"), child->getStringAttribute ("value"));

    const auto count = (int) entry.signature.size();
    // Any other non-zero count is only logged. For example, four pairs produce a log line, and all
    // four are still kept.
    if (count > 0 && count != expectedSignaturePairs)
        logProblem ("'" + entry.displayName + "' has " + juce::String (count) + " signature pairs (expected 0 or "
                    + juce::String (expectedSignaturePairs) + ")");
}

// The pointers point into the categories' vectors and stay valid only while those vectors are left
// unchanged.
std::vector<const Catalogue::Entry*> Catalogue::allEntries() const
{
    std::vector<const Entry*> result;
    for (const auto& category : categories)
        for (const auto& entry : category.entries)
            result.push_back (&entry);
    return result;
}

// The comparison is exact and case-sensitive, and the first match in manifest order wins.
const Catalogue::Entry* Catalogue::findByXml (const juce::String& fileName) const
{
    for (const auto& category : categories)
        for (const auto& entry : category.entries)
            if (entry.xml == fileName)
                return &entry;
    return nullptr;
}

int Catalogue::totalEntryCount() const
{
    int total = 0;
    for (const auto& category : categories)
        total += (int) category.entries.size();
    return total;
}

std::unique_ptr<juce::XmlElement> loadPresetXml (const juce::String& fileName)
{
    return loadPresetXml (fileName, ResourceLookup (&resources::getNamed));
}

std::unique_ptr<juce::XmlElement> loadPresetXml (const juce::String& fileName, const ResourceLookup& lookup)
{
    // An empty name or a null lookup returns null without making any lookup.
    if (fileName.isEmpty() || lookup == nullptr)
        return nullptr;

    // The refusal reason is dropped here, and the caller sees only null.
    return parseResource (lookup (resources::resourceNameFor (fileName))).xml;
}
} // namespace orvanth::presets
