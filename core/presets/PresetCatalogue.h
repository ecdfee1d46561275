#pragma once

#include "core/resources/EmbeddedResources.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace orvanth::presets
{
/** Finds a resource by name; the catalogue reads the manifest and tests preset
    availability through it (the embedded files unless told otherwise). */
using ResourceLookup = std::function<resources::Resource (const juce::String& resourceName)>;

/** The factory presets as the embedded manifest sorts them: categories of
    entries, read once at construction. Problems in the manifest are logged one
    line each and skipped; the catalogue keeps whatever it could read. */
class Catalogue
{
public:
    /** One preset of the manifest. */
    struct Entry
    {
        juce::String xml;
        juce::String displayName;
        bool flagship = false;
        juce::String description;
        std::vector<std::pair<juce::String, juce::String>> signature;
        juce::String previewSrc;
        bool available = true;
    };

    /** One category with its entries in manifest order. */
    struct Category
    {
        juce::String id;
        juce::String name;
        int displayCount = 0;
        std::vector<Entry> entries;
    };

    /** Reads the embedded manifest. */
    Catalogue();
    /** Reads the manifest and tests availability through `lookup`. */
    explicit Catalogue (ResourceLookup lookup);

    /** Every entry, category by category, in manifest order; unavailable ones included. */
    std::vector<const Entry*> allEntries() const;
    /** The first entry whose file name equals `fileName` exactly, or null. */
    const Entry* findByXml (const juce::String& fileName) const;
    /** Number of entries over all categories. */
    int totalEntryCount() const;

    std::vector<Category> categories;

private:
    void parseManifest (const juce::XmlElement& root);
    Category parseCategory (const juce::XmlElement& element) const;
    Entry parseEntry (const juce::XmlElement& element) const;
    static void parseSignature (const juce::XmlElement& element, Entry& entry);

    ResourceLookup lookup;
};

/** The parsed XML of the embedded preset with this file name, or null. */
std::unique_ptr<juce::XmlElement> loadPresetXml (const juce::String& fileName);
/** The same through another resource lookup. */
std::unique_ptr<juce::XmlElement> loadPresetXml (const juce::String& fileName, const ResourceLookup& lookup);
} // namespace orvanth::presets
