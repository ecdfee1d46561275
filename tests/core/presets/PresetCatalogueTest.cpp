/*
 * Tests the embedded resources and the preset catalogue read from a manifest. Resources are found
 * only by resource name, the file name with its dots turned to underscores. The catalogue reads
 * through a ResourceLookup function: a default-constructed catalogue reads the embedded manifest,
 * while FakeResources feeds it manifests from strings or fixture files. Tests check the real
 * catalogue's counts and fields, exact lookup, preset loading, one log line per manifest problem,
 * partly read entries, and that thousands of random edits to a manifest never leave allEntries and
 * totalEntryCount disagreeing.
 */
#include "core/resources/EmbeddedResources.h"
#include "core/presets/PresetCatalogue.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using orvanth::presets::Catalogue;
using orvanth::resources::Resource;

namespace
{
// Built from UTF-8 bytes so that expected log lines and category names match the catalogue's text
// exactly.
const juce::String emDash = juce::String::fromUTF8 ("\xe2\x80\x94");
const juce::String middleDot = juce::String::fromUTF8 ("\xc2\xb7");

/** A resource store for the catalogue's seam: names to bytes. */
struct FakeResources
{
    // Maps resource names, not file names, to raw bytes.
    std::map<juce::String, std::string> files;

    // The lambda captures this and returns pointers into the stored strings. The FakeResources
    // must outlive every catalogue or load that uses the lookup, and its map must not change
    // meanwhile. An unknown name gives a default-constructed Resource.
    orvanth::presets::ResourceLookup lookup() const
    {
        return [this] (const juce::String& name) -> Resource
        {
            auto it = files.find (name);
            if (it == files.end())
                return {};
            return { it->second.data(), (int) it->second.size() };
        };
    }

    // Adds three minimal "<PARAMS/>" presets, so manifest entries naming one.xml, two.xml or
    // three.xml are available and any other file name is not.
    static FakeResources withManifest (const std::string& text)
    {
        FakeResources r;
        r.files["manifest_xml"] = text;
        r.files["one_xml"] = "<PARAMS/>";
        r.files["two_xml"] = "<PARAMS/>";
        r.files["three_xml"] = "<PARAMS/>";
        return r;
    }

    // Reads a fixture from the ORVANTH_TEST_FIXTURES directory and uses its text as the manifest.
    static FakeResources withFixture (const char* fileName)
    {
        const auto text = juce::File (ORVANTH_TEST_FIXTURES).getChildFile (fileName).loadFileAsString();
        return withManifest (text.toStdString());
    }
};
} // namespace

TEST (EmbeddedResources, AreFoundByResourceNameOnly)
{
    const auto preset = orvanth::resources::getNamed ("init_clean_xml");
    EXPECT_FALSE (preset.isEmpty());
    EXPECT_TRUE (preset.asText().contains ("<PARAMS>"));
    // A name with dots is not a resource name, so it and the empty name find nothing, and the
    // empty result has size 0.
    EXPECT_TRUE (orvanth::resources::getNamed ("init_clean.xml").isEmpty());
    EXPECT_TRUE (orvanth::resources::getNamed ("").isEmpty());
    EXPECT_EQ (orvanth::resources::getNamed ("").size, 0);
    EXPECT_EQ (orvanth::resources::resourceNameFor ("a.b.xml"), "a_b_xml");

    // Each of these resources must be embedded with more than 1000 bytes.
    for (const char* name : { "manifest_xml", "icon_1024_png", "SansBook_otf", "SansBookItalic_otf", "SansSemibold_otf",
                              "SansBold_otf", "SansWideBook_otf", "SansWideBold_otf" })
        EXPECT_GT (orvanth::resources::getNamed (name).size, 1000) << name;
}

TEST (EmbeddedResources, IconIsA1024PixelRgbaPng)
{
    const auto icon = orvanth::resources::getNamed ("icon_1024_png");
    // Requires at least 34 bytes. The reads below reach byte 25, inside the IHDR chunk that
    // follows the 8-byte PNG signature.
    ASSERT_GT (icon.size, 33);
    const auto* bytes = reinterpret_cast<const unsigned char*> (icon.data);
    EXPECT_EQ (std::string (icon.data + 1, 3), "PNG");
    // Reads a big-endian 32-bit value. For example, bytes 00 00 04 00 give 1024.
    auto be32 = [bytes] (int at) { return (bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3]; };
    // In a PNG, the width and height sit at offsets 16 and 20, after the 8-byte signature and the
    // 4-byte length and 4-byte type of IHDR. Offsets 24 and 25 hold the bit depth and colour type.
    EXPECT_EQ (be32 (16), 1024);
    EXPECT_EQ (be32 (20), 1024);
    EXPECT_EQ (bytes[24], 8); // bit depth
    EXPECT_EQ (bytes[25], 6); // RGBA
}

TEST (PresetCatalogue, ReadsTheEmbeddedManifest)
{
    LogCapture log;
    const Catalogue catalogue;

    ASSERT_EQ (catalogue.categories.size(), 11u);
    EXPECT_EQ (catalogue.totalEntryCount(), 68);
    EXPECT_EQ (catalogue.allEntries().size(), 68u);

    // Categories must appear in this order with these sizes. They sum to 68, and each declared
    // displayCount must equal its entry count.
    const std::vector<std::pair<const char*, int>> expected { { "init", 4 }, { "bass-reese", 3 }, { "bass-sub", 4 },
        { "bass-mid", 4 }, { "bass-motion", 4 }, { "bass-resonant", 2 }, { "leads", 12 }, { "plucks", 10 },
        { "textures", 13 }, { "percussion", 4 }, { "fx", 8 } };
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (catalogue.categories[i].id, expected[i].first);
        EXPECT_EQ ((int) catalogue.categories[i].entries.size(), expected[i].second);
        EXPECT_EQ (catalogue.categories[i].displayCount, expected[i].second);
    }
    EXPECT_EQ (catalogue.categories[1].name, "BASS " + middleDot + " REESE");
    EXPECT_EQ (catalogue.categories[8].name, "TEXTURES " + middleDot + " PADS");

    int flagships = 0, available = 0, unavailableLogged = 0;
    for (const auto* entry : catalogue.allEntries())
    {
        flagships += entry->flagship ? 1 : 0;
        EXPECT_TRUE (entry->description.isNotEmpty()) << entry->xml;
        EXPECT_TRUE (entry->signature.empty());
        EXPECT_TRUE (entry->previewSrc.isEmpty());

        // An entry is available exactly when its resource name is embedded.
        const bool embedded = ! orvanth::resources::getNamed (orvanth::resources::resourceNameFor (entry->xml)).isEmpty();
        EXPECT_EQ (entry->available, embedded) << entry->xml;
        available += entry->available ? 1 : 0;
        if (! entry->available)
            unavailableLogged += log.count ("referenced xml '" + entry->xml + "' not available " + emDash + " entry '"
                                            + entry->displayName + "' marked unavailable");
    }
    EXPECT_EQ (flagships, 13);
    EXPECT_GE (available, 1);
    EXPECT_EQ (unavailableLogged, 68 - available);
    EXPECT_EQ (log.lines.size(), 68 - available) << "only unavailable presets are reported";

    // Checks that the last entry listed, and so the end of the manifest, was read completely.
    const auto* last = catalogue.allEntries().back();
    EXPECT_EQ (last->xml, "whoosh_transition.xml");
    EXPECT_EQ (last->displayName, "whoosh transition");
}

TEST (PresetCatalogue, FindsEntriesByExactFileName)
{
    LogCapture log;
    const Catalogue catalogue;
    const auto* entry = catalogue.findByXml ("init_clean.xml");
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->displayName, "init clean");
    EXPECT_TRUE (entry->available);
    // Lookup is case-sensitive and exact. The empty name matches nothing.
    EXPECT_EQ (catalogue.findByXml ("INIT_CLEAN.xml"), nullptr);
    EXPECT_EQ (catalogue.findByXml ("Init_Clean.XML"), nullptr);
    EXPECT_EQ (catalogue.findByXml (""), nullptr);
    EXPECT_EQ (catalogue.findByXml ("mallet_low.xml")->displayName, "low mallet");
}

TEST (PresetCatalogue, LoadsPresetXmlByFileName)
{
    auto xml = orvanth::presets::loadPresetXml ("init_clean.xml");
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PARAMS"));
    EXPECT_EQ (xml->getNumChildElements(), 76);

    LogCapture log;
    // These loads fail by returning null, and, like the fake junk and empty resources below, they
    // log nothing.
    EXPECT_EQ (orvanth::presets::loadPresetXml (""), nullptr);
    EXPECT_EQ (orvanth::presets::loadPresetXml ("not_there.xml"), nullptr);

    FakeResources junk;
    junk.files["junk_xml"] = "this is not < xml";
    junk.files["empty_xml"] = "";
    // The second argument replaces the embedded lookup, so junk.xml resolves to the junk_xml
    // bytes.
    EXPECT_EQ (orvanth::presets::loadPresetXml ("junk.xml", junk.lookup()), nullptr);
    EXPECT_EQ (orvanth::presets::loadPresetXml ("empty.xml", junk.lookup()), nullptr);
    EXPECT_TRUE (log.lines.isEmpty());
}

TEST (PresetCatalogue, ReadsEveryFieldOfAGoodManifest)
{
    const auto files = FakeResources::withFixture ("manifest_good.xml");
    LogCapture log;
    const Catalogue catalogue (files.lookup());

    EXPECT_TRUE (log.lines.isEmpty()) << log.lines.joinIntoString ("\n");
    ASSERT_EQ (catalogue.categories.size(), 2u);
    // displayCount is taken from the manifest, 5, even though only 2 entries are read.
    EXPECT_EQ (catalogue.categories[0].displayCount, 5) << "kept as written, not counted";
    ASSERT_EQ (catalogue.categories[0].entries.size(), 2u) << "tags match in any case, unknown tags are skipped";

    const auto& one = catalogue.categories[0].entries[0];
    EXPECT_EQ (one.description, "A short pluck.");
    EXPECT_TRUE (one.flagship);
    ASSERT_EQ (one.signature.size(), 6u);
    EXPECT_EQ (one.signature[5].first, "f");
    EXPECT_EQ (one.signature[5].second, "6");
    EXPECT_EQ (one.previewSrc, "one.png");
    EXPECT_TRUE (catalogue.categories[0].entries[1].flagship) << "\"yes\" reads as true";
    EXPECT_FALSE (catalogue.categories[1].entries[0].flagship) << "absent reads as false";
    EXPECT_EQ (catalogue.categories[1].entries[0].xml, "three.xml");
}

// Each case lists every expected log line in order and the category count. A refused parse logs
// two lines: the reason with its byte offset, then the parse failure. An empty manifest is
// reported the same way as an absent one.
TEST (PresetCatalogue, NamesEachManifestProblemInOneLine)
{
    struct Case
    {
        const char* name;
        FakeResources files;
        std::vector<juce::String> expectedLines;
        int categories;
    };

    FakeResources none;
    FakeResources emptyManifest = FakeResources::withManifest ("");
    const std::vector<Case> cases {
        { "not embedded", none, { "preset manifest: manifest_xml not embedded in BinaryData" }, 0 },
        { "empty", emptyManifest, { "preset manifest: manifest_xml not embedded in BinaryData" }, 0 },
        { "truncated", FakeResources::withFixture ("manifest_truncated.xml"),
          { "preset manifest: refused manifest_xml: a tag is not closed (at offset 85)",
            "preset manifest: failed to parse embedded manifest_xml" }, 0 },
        { "broken UTF-8", FakeResources::withManifest ("<presetManifest><category id=\"x\" name=\"\xf0"),
          { "preset manifest: refused manifest_xml: ill-formed UTF-8 at offset 39",
            "preset manifest: failed to parse embedded manifest_xml" }, 0 },
        { "entity declaration", FakeResources::withFixture ("untrusted/manifest/doctype_entity_manifest.xml"),
          { "preset manifest: refused manifest_xml: a DOCTYPE or other declaration (at offset 21)",
            "preset manifest: failed to parse embedded manifest_xml" }, 0 },
        { "processing instruction", FakeResources::withFixture ("untrusted/manifest/pi_in_category.xml"),
          { "preset manifest: refused manifest_xml: a processing instruction after the XML declaration (at offset 77)",
            "preset manifest: failed to parse embedded manifest_xml" }, 0 },
        { "wrong root", FakeResources::withFixture ("manifest_wrong_root.xml"),
          { "preset manifest: root element is 'presets', expected 'presetManifest'" }, 0 },
        { "missing attributes", FakeResources::withFixture ("manifest_missing_attributes.xml"),
          { "preset manifest: category missing id",
            "preset manifest: entry 'no file' missing xml attribute",
            "preset manifest: referenced xml '' not available " + emDash + " entry 'no file' marked unavailable",
            "preset manifest: entry with xml='one.xml' missing displayName attribute",
            "preset manifest: category 'unnamed' missing name",
            "preset manifest: referenced xml 'absent.xml' not available " + emDash + " entry 'absent' marked unavailable",
            "preset manifest: 'short signature' has 3 signature pairs (expected 0 or 6)" },
          2 },
    };

    // A fresh LogCapture per case keeps each case's lines separate.
    for (const auto& c : cases)
    {
        LogCapture log;
        const Catalogue catalogue (c.files.lookup());
        EXPECT_EQ ((int) catalogue.categories.size(), c.categories) << c.name;
        ASSERT_EQ (log.lines.size(), (int) c.expectedLines.size()) << c.name << ":\n" << log.lines.joinIntoString ("\n");
        for (size_t i = 0; i < c.expectedLines.size(); ++i)
            EXPECT_EQ (log.lines[(int) i], c.expectedLines[i]) << c.name;
    }
}

// The fixture yields 4 entries in 2 categories even with missing ids, names, xml attributes and a
// short signature. Each entry keeps whatever it could read.
TEST (PresetCatalogue, KeepsFaultyEntriesWithWhatItCouldRead)
{
    const auto files = FakeResources::withFixture ("manifest_missing_attributes.xml");
    LogCapture log;
    const Catalogue catalogue (files.lookup());

    ASSERT_EQ (catalogue.totalEntryCount(), 4);
    const auto entries = catalogue.allEntries();
    EXPECT_EQ (catalogue.categories[0].id, "");
    EXPECT_EQ (catalogue.categories[0].name, "NO ID");
    EXPECT_EQ (catalogue.categories[1].name, "");
    EXPECT_FALSE (entries[0]->available);
    EXPECT_TRUE (entries[1]->available);
    EXPECT_EQ (entries[1]->displayName, "");
    EXPECT_FALSE (entries[2]->available);
    // findByXml returns the same pointer as allEntries, so both views share the catalogue's
    // entries.
    EXPECT_EQ (catalogue.findByXml ("absent.xml"), entries[2]);
    EXPECT_EQ (entries[3]->signature.size(), 3u) << "an odd signature keeps its pairs";
}

// Runs 3000 rounds, alternating between the good fixture and the embedded manifest. Each round
// applies 1 to 8 random edits: overwrite a byte with any value, erase up to 39 characters, insert
// up to 30 characters copied from elsewhere, or truncate. The fixed seed makes every run repeat
// the same manifests.
TEST (PresetCatalogue, SurvivesThousandsOfMutatedManifests)
{
    const auto original = juce::File (ORVANTH_TEST_FIXTURES).getChildFile ("manifest_good.xml").loadFileAsString().toStdString();
    const auto embedded = orvanth::resources::getNamed ("manifest_xml");
    const std::string sources[] { original, std::string (embedded.data, (size_t) embedded.size) };

    juce::Random random (20261214);
    LogCapture log;
    for (int round = 0; round < 3000; ++round)
    {
        auto text = sources[round % 2];
        const int edits = 1 + random.nextInt (8);
        // Stops editing once the text is empty, since no position would be left to pick.
        for (int e = 0; e < edits && ! text.empty(); ++e)
        {
            const auto at = (size_t) random.nextInt ((int) text.size());
            switch (random.nextInt (4))
            {
                case 0: text[at] = (char) random.nextInt (256); break;
                case 1: text.erase (at, (size_t) random.nextInt (40)); break;
                case 2: text.insert (at, text.substr ((size_t) random.nextInt ((int) text.size()), 30)); break;
                default: text.resize (at); break;
            }
        }

        auto files = FakeResources::withManifest (text);
        const Catalogue catalogue (files.lookup());
        // Every pointer in allEntries must be non-null, and their number must equal
        // totalEntryCount, whatever the catalogue managed to read.
        int counted = 0;
        for (const auto* entry : catalogue.allEntries())
        {
            ASSERT_NE (entry, nullptr);
            ++counted;
        }
        ASSERT_EQ (counted, catalogue.totalEntryCount());
        // Clears the captured lines each round so that 3000 rounds of error messages do not pile
        // up.
        log.lines.clear();
    }
}
