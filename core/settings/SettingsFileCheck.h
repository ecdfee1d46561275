#pragma once

#include <juce_core/juce_core.h>

/** The check the settings file passes before the framework's properties object
    reads it. That object parses the file with the framework's XML reader (falling
    back to its binary format, compressed or not, when that fails), and the
    standalone wrapper then converts some values with number readers that
    overflow, parses one as XML and decodes one as base64 into a block of the size
    the text declares. */
namespace orvanth
{
/** Why this content of the settings file must not be read, or an empty string:
    the XML must pass the untrusted-XML check with a "PROPERTIES" root; values
    read as numbers must fit the framework's number readers; the saved plug-in
    state must declare no more bytes than its base64 text holds; a value holding
    XML must pass the same check. */
juce::String findSettingsHazard (const void* data, size_t numBytes);

/** Checks the settings file before it is opened and returns the file to open.
    A file that fails is kept under its name with ".broken" added (a number is
    added when that name is taken), the reason logged, and the settings start
    from their defaults. When it cannot be moved aside either, the process works
    on a fresh file in the temporary folder, so the broken one is neither read
    nor overwritten. */
juce::File setAsideIfUnreadable (const juce::File& settingsFile);
} // namespace orvanth
