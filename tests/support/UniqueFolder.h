#pragma once

#include <juce_core/juce_core.h>

/** Creates a new empty folder under the temporary directory whose name starts
    with `prefix`. The name is chosen and the folder made in one step (mkdtemp),
    so two test processes started at the same moment never get the same folder,
    as they can when one first looks for a free name and then creates it.
    Returns an invalid File if nothing could be created. */
juce::File makeUniqueFolder (const juce::String& prefix);
