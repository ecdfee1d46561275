#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The one reader of XML that this process did not write itself: saved states,
    preset files, the preset manifest and the settings file.

    The framework's XML reader trusts its input: it loops forever on a processing
    instruction followed by text, expands self-referencing entities until the
    stack overflows, reads past its buffer on a cut-off character reference or
    broken UTF-8, recurses once per nesting level, and turning the XML into a
    value tree decodes "base64:" attributes into allocations of any declared size.
    So every text is checked first, and parsed only when the check finds none of
    that. The check refuses:
    - text that is not well-formed UTF-8 over its whole length, or holds a zero byte;
    - a DOCTYPE, an entity declaration or any other "<!" declaration;
    - a processing instruction after the XML declaration;
    - an attribute whose name begins with "base64:", or one that an element repeats;
    - a character reference that is malformed, names no character or runs past the
      end, and a reference to any entity but the five predefined ones;
    - a comment, CDATA section, tag or attribute value left open at the end;
    - elements nested deeper than `maxXmlDepth`, more than `maxXmlElements`
      elements, or more than `maxXmlNames` different tag and attribute names (the
      framework keeps every name in one sorted global pool, so each new name costs
      a move of all the others: a few hundred thousand would take minutes). */
namespace orvanth::state
{
/** Deepest element nesting accepted; the system's own files nest five levels at most. */
constexpr int maxXmlDepth = 32;
/** Most elements accepted; the manifest, the largest of the system's files, has some hundreds. */
constexpr int maxXmlElements = 65536;
/** Most different tag and attribute names accepted; the system's files use some dozens. */
constexpr size_t maxXmlNames = 4096;

/** What reading gave: the root element, or null and why the text was not used. */
struct XmlReading
{
    std::unique_ptr<juce::XmlElement> xml;
    /** Empty when the text was parsed; otherwise a reason fit for the log. */
    juce::String refusal;
};

/** Why the text must not reach the framework's XML reader, or an empty string. */
juce::String findXmlHazard (const juce::String& text);

/** Checks the text and parses it when it passes. */
XmlReading readUntrustedXml (const juce::String& text);
/** Checks the bytes (UTF-8, an optional byte-order mark) and parses them when they pass. */
XmlReading readUntrustedXml (const void* data, size_t numBytes);
/** The same for a file's whole content. */
XmlReading readUntrustedXmlFile (const juce::File& file);
/** The XML inside a blob in the framework's binary framing (`copyXmlToBinary`). */
XmlReading readUntrustedFramedXml (const void* data, int sizeInBytes);
} // namespace orvanth::state
