/*
 * Tests readUntrustedXml, readUntrustedFramedXml and readUntrustedXmlFile. Each screens XML bytes
 * for hazards and grammar faults, then returns either the framework's element tree or a null xml
 * with a refusal that names the fault and, for some faults, its offset. Well-formed files that the
 * program ships or writes must read to the same tree as juce::parseXML, compared through toString.
 * Limits on depth, element count and distinct names sit beyond what real files reach. The framed
 * reader must take a saved state's binary header the way getXmlFromBinary does.
 */
#include "core/presets/PresetCatalogue.h"
#include "core/processor/OrvanthAudioProcessor.h"
#include "core/resources/EmbeddedResources.h"
#include "core/state/UntrustedXml.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

using namespace orvanth::state;

namespace
{
XmlReading readBytes (const juce::MemoryBlock& bytes) { return readUntrustedXml (bytes.getData(), bytes.getSize()); }
XmlReading readText (const std::string& text) { return readUntrustedXml (text.data(), text.size()); }

/** The framework's own reading of well-formed text, to compare with. */
juce::String frameworkReading (const juce::String& text)
{
    // frameworkReading gives an empty string when parseXML fails. A comparison with it only tests
    // something for text the framework itself can read.
    auto xml = juce::parseXML (text);
    return xml != nullptr ? xml->toString() : juce::String();
}
} // namespace

TEST (UntrustedXml, RefusesEachHazardBeforeTheFrameworkReadsIt)
{
    struct Case
    {
        const char* fixture;
        const char* reason;
    };

    // Each of these hangs, overflows the stack, reads past its buffer or
    // allocates what the text declares in the framework's reader.
    const Case cases[] {
        { "pi_after_params.xml", "a processing instruction after the XML declaration" },
        { "base64_large_size.xml", "an attribute named \"base64:value\"" },
        { "base64_negative_size.xml", "an attribute named \"base64:x\"" },
        { "doctype_entity.xml", "a DOCTYPE or other declaration (at offset 0)" },
        { "charref_cut_off.xml", "a character reference runs past the end of the text" },
        { "charref_before_zero_byte.xml", "a zero byte at offset 14" },
        { "zero_byte_then_broken_utf8.xml", "a zero byte at offset 9" },
        { "ill_formed_utf8.xml", "ill-formed UTF-8 at offset 34" },
        { "deep_nesting.xml", "elements nested deeper than 32 levels" },
        { "duplicate_attribute.xml", "the attribute \"value\" given twice in one element" },
        { "unknown_entity.xml", "a reference to an undeclared entity" },
    };

    for (const auto& c : cases)
    {
        // Each fixture is loaded from untrusted/state. Where a reason includes an offset, the
        // exact position must match, which pins the first check that fires.
        const auto reading = readBytes (fixtureBytes (juce::String ("untrusted/state/") + c.fixture));
        EXPECT_EQ (reading.xml, nullptr) << c.fixture;
        EXPECT_TRUE (reading.refusal.contains (c.reason)) << c.fixture << ": " << reading.refusal;
    }
}

TEST (UntrustedXml, RefusesWhatItCannotReadAsTheFrameworkWould)
{
    struct Case
    {
        std::string text;
        const char* reason;
    };

    // "BASE64:x" being refused shows that the base64 name check ignores letter case. "< a/>" shows
    // that a space between the bracket and the name is refused. Empty input has its own reason.
    const Case cases[] {
        { "<a>&#0;</a>", "names no character" },
        { "<a>&#x110000;</a>", "names no character" },
        { "<a b='&#123456789;'/>", "a malformed character reference" },
        { "<a>&#x12g4;</a>", "a malformed character reference" },
        { "<a>&amp</a>", "undeclared entity" },
        { "<a>", "an element is not closed" },
        { "<a b=\"x>", "an attribute value is not closed" },
        { "<a b=x/>", "without quotes" },
        { "<a b/>", "an attribute without a value" },
        { "<a><!-- open", "a comment is not closed" },
        { "<a><![CDATA[x</a>", "a CDATA section is not closed" },
        { "<?xml version=\"1.0\"", "the XML declaration is not closed" },
        { "<?xml version=\"1.0\"?><?other?><a/>", "a processing instruction" },
        { "<!ENTITY a \"b\"><a/>", "a DOCTYPE or other declaration" },
        { "<a>\xe3\x80\x80</a></a>", "a closing tag without an open element" },
        // A space of another script is one the framework skips: "base64:" would follow it.
        { "<a\xe3\x80\x80" "base64:x=\"-1.A\"/>", "an unexpected character in a tag" },
        { "<a BASE64:x=\"1.A\"/>", "an attribute named" },
        { "< a/>", "a tag without a name" },
        { "", "no text" },
    };

    for (const auto& c : cases)
    {
        const auto reading = readText (c.text);
        EXPECT_EQ (reading.xml, nullptr) << c.text;
        EXPECT_TRUE (reading.refusal.contains (c.reason)) << c.text << ": " << reading.refusal;
    }
}

TEST (UntrustedXml, ReadsWhatTheSystemWritesAsTheFrameworkDoes)
{
    // Every embedded file: the manifest and the factory presets.
    juce::StringArray names { "manifest_xml" };
    const orvanth::presets::Catalogue catalogue;
    for (const auto* entry : catalogue.allEntries())
        names.add (orvanth::resources::resourceNameFor (entry->xml));
    // 69 is the manifest plus one file for each catalogue entry. Adding or removing a factory
    // preset changes this count and fails here before any file is read.
    ASSERT_EQ (names.size(), 69);

    for (const auto& name : names)
    {
        const auto resource = orvanth::resources::getNamed (name);
        const auto reading = readUntrustedXml (resource.data, (size_t) resource.size);
        ASSERT_NE (reading.xml, nullptr) << name << ": " << reading.refusal;
        // Each embedded file must read to the same tree text that parseXML gives.
        EXPECT_EQ (reading.xml->toString(), frameworkReading (resource.asText())) << name;
    }

    // A saved state, as the host keeps it.
    OrvanthAudioProcessor processor;
    // The preset name mixes non-ASCII letters, the XML special characters and quotes, so the saved
    // state has to escape them.
    processor.setCurrentPreset (juce::String::fromUTF8 ("caf\xc3\xa9 <&> \"1\""), "user:/tmp/x.xml");
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    // The blob from getStateInformation carries the framework's binary framing. Reading it with
    // readUntrustedFramedXml must give the same tree as getXmlFromBinary.
    const auto state = readUntrustedFramedXml (blob.getData(), (int) blob.getSize());
    ASSERT_NE (state.xml, nullptr) << state.refusal;
    EXPECT_EQ (state.xml->toString(), juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize())->toString());

    // References, comments, CDATA and a declaration; a byte-order mark and CR LF from an editor.
    const juce::String good = fixtureFile ("untrusted/state/good_state.xml").loadFileAsString();
    const auto goodReading = readText (good.toStdString());
    ASSERT_NE (goodReading.xml, nullptr) << goodReading.refusal;
    EXPECT_EQ (goodReading.xml->toString(), frameworkReading (good));
    // The presetName attribute must come back with its references resolved to the expected UTF-8
    // text.
    EXPECT_EQ (goodReading.xml->getChildByName ("UISTATE")->getStringAttribute ("presetName"),
               juce::String::fromUTF8 ("caf\xc3\xa9 & \xc3\xa9"));

    const auto preset = readUntrustedXmlFile (fixtureFile ("untrusted/preset/user_preset_crlf_bom.xml"));
    ASSERT_NE (preset.xml, nullptr) << preset.refusal;
    EXPECT_EQ (preset.xml->getStringAttribute ("displayName"), "Bass: Low/Dark");
    // The CR LF line ends and the leading mark leave the preset with exactly two child elements.
    EXPECT_EQ (preset.xml->getNumChildElements(), 2);

    // Decimal and hex character references, "&AMP;" (read as "&", the same as "&amp;") and "&lt;"
    // are all resolved. The "<?x?>" inside the CDATA section and inside the comment is text, not a
    // processing instruction.
    const auto references = readText ("<a b='&#233;&#x1F600;&AMP;&lt;'><![CDATA[<?x?>&]]><!-- <?x?> --></a>");
    ASSERT_NE (references.xml, nullptr) << references.refusal;
    EXPECT_EQ (references.xml->getStringAttribute ("b"), juce::String::fromUTF8 ("\xc3\xa9\xf0\x9f\x98\x80&<"));
}

TEST (UntrustedXml, LimitsLieBeyondAnyRealFile)
{
    const auto nested = [] (int depth)
    {
        return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
    };

    EXPECT_NE (readUntrustedXml (nested (maxXmlDepth)).xml, nullptr);
    EXPECT_TRUE (readUntrustedXml (nested (maxXmlDepth + 1)).refusal.contains ("nested deeper than 32 levels"));

    const auto siblings = [] (int count)
    {
        // The root plus count - 1 empty children gives count elements at depth two. So the element
        // limit is tested apart from the depth limit.
        return "<a>" + juce::String::repeatedString ("<b/>", count - 1) + "</a>";
    };

    EXPECT_NE (readUntrustedXml (siblings (maxXmlElements)).xml, nullptr) << "siblings are no nesting";
    EXPECT_TRUE (readUntrustedXml (siblings (maxXmlElements + 1)).refusal.contains ("more than 65536 elements"));

    // Each new name is inserted into the framework's sorted global pool of names.
    const auto named = [] (int count)
    {
        // One element "a" with attributes n1 to n(count-1) gives count different names, element
        // name included.
        juce::String text ("<a");
        for (int i = 1; i < count; ++i)
            text << " n" << i << "=\"\"";
        return text + "/>";
    };

    EXPECT_NE (readUntrustedXml (named ((int) maxXmlNames)).xml, nullptr);
    EXPECT_TRUE (readUntrustedXml (named ((int) maxXmlNames + 1)).refusal.contains ("more than 4096 different names"));
}

TEST (UntrustedXml, FramingIsReadAsTheFrameworkReadsIt)
{
    const auto text = std::string ("<PARAMS/>");
    // framedBytes wraps the text in the binary framing that the framed reader expects.
    const auto good = framedBytes (text.data(), text.size());
    EXPECT_NE (readUntrustedFramedXml (good.getData(), (int) good.getSize()).xml, nullptr);

    // A length beyond the blob reads what is there; one beyond the int range reads nothing.
    const auto beyond = fixtureBytes ("untrusted/blob/length_beyond_blob.bin");
    EXPECT_NE (readUntrustedFramedXml (beyond.getData(), (int) beyond.getSize()).xml, nullptr);

    auto negative = good;
    // Setting the top bit of byte 7 puts the stored length beyond the int range, so nothing is
    // read.
    negative[7] = (char) 0x80;
    EXPECT_EQ (readUntrustedFramedXml (negative.getData(), (int) negative.getSize()).xml, nullptr);

    auto foreign = good;
    // A changed first byte breaks the header's marker, so the blob is not taken as framed XML.
    foreign[0] = 'X';
    EXPECT_EQ (readUntrustedFramedXml (foreign.getData(), (int) foreign.getSize()).xml, nullptr);
    // With only 8 bytes there is a header but no text to read.
    EXPECT_EQ (readUntrustedFramedXml (good.getData(), 8).xml, nullptr);
    // A null pointer with a nonzero size gives a null xml rather than a read.
    EXPECT_EQ (readUntrustedFramedXml (nullptr, 100).xml, nullptr);
}
