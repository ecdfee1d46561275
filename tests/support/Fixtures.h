#pragma once

#include <juce_core/juce_core.h>

/** A file under tests/fixtures. */
inline juce::File fixtureFile (const juce::String& relativePath)
{
    return juce::File (ORVANTH_TEST_FIXTURES).getChildFile (relativePath);
}

/** A fixture's exact bytes (zero bytes and broken UTF-8 included). */
inline juce::MemoryBlock fixtureBytes (const juce::String& relativePath)
{
    juce::MemoryBlock bytes;
    fixtureFile (relativePath).loadFileAsData (bytes);
    return bytes;
}

/** Bytes in the framework's binary framing of XML (`copyXmlToBinary`), whatever they hold. */
inline juce::MemoryBlock framedBytes (const void* data, size_t size)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) size);
    out.write (data, size);
    out.writeByte (0);
    return out.getMemoryBlock();
}
