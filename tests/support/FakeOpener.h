#pragma once

#include <juce_core/juce_core.h>

/** A stand-in for the desktop's opener (xdg-open) in a folder of its own: a script
    that writes each argument it gets on a line of its own into a log, waits the given
    seconds and exits with the given code. Put `bin` on PATH to have it found. */
struct FakeOpener
{
    FakeOpener (const juce::File& parent, int exitCode, int sleepSeconds = 0)
        : bin (parent.getChildFile ("bin")), log (parent.getChildFile ("opened.log"))
    {
        bin.createDirectory();
        const auto script = bin.getChildFile ("xdg-open");
        const juce::String text = "#!/bin/sh\n"
                                  "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log.getFullPathName() + "'; done\n"
                                  "sleep " + juce::String (sleepSeconds) + "\n"
                                  "exit " + juce::String (exitCode) + "\n";
        script.replaceWithText (text, false, false, "\n");
        script.setExecutePermission (true);
    }

    /** The arguments the opener has received so far, one per call and argument. */
    juce::StringArray received() const
    {
        return juce::StringArray::fromLines (log.loadFileAsString().trimEnd());
    }

    juce::File bin, log;
};
