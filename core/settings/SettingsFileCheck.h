#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The checks the settings file passes before anything reads it. The framework's
    properties object parses the file with the framework's XML reader (falling back
    to its binary format, compressed or not, when that fails), and the standalone
    wrapper then converts some values with number readers that overflow, parses one
    as XML and decodes one as base64 into a block of the size the text declares.

    As it loads the file, the properties object also turns each value stored as an
    XML element back into text with the framework's single-line writer, and that
    writer crashes on an element that follows text among its siblings: it indents
    such an element and writes its line ending, a null pointer in that format, where
    the attributes pass the wrap length and around child elements. Its save stores
    every value that reads as XML as an element again, so a value holding such XML
    crashes the next start even when it was stored as plain text. */
namespace orvanth
{
/** Why this content is not a settings file that the framework's reader may open, or
    an empty string: it must pass the untrusted-XML check with a "PROPERTIES" root,
    and no value stored as XML may hold an element that follows text. */
juce::String findSettingsFileProblem (const void* data, size_t numBytes);

/** Why the framework cannot safely read this value of the settings file, or an empty
    string: values it reads as numbers must fit its number readers; the saved plug-in
    state must declare no more bytes than its base64 text holds; a value holding XML
    must pass the untrusted-XML check, hold no element that follows text, and its
    device setup numbers must fit. */
juce::String findValueHazard (const juce::String& key, const juce::String& value);

/** Removes from the loaded settings every value that `findValueHazard` refuses, so
    that its key takes its default while every other key keeps its value, and logs
    each refused key with the reason. */
void refuseUnreadableValues (juce::PropertiesFile& settings);

/** Checks the settings file before it is opened and returns the file to open. A file
    that is not a settings file at all (`findSettingsFileProblem`, or it cannot be
    read) is kept under its name with ".broken" added (a number is added when that
    name is taken), the reason logged, and the settings start from their defaults.
    When it cannot be moved aside either, the process works on a fresh file in the
    temporary folder, so the broken one is neither read nor overwritten. */
juce::File setAsideIfUnreadable (const juce::File& settingsFile);
} // namespace orvanth
