#pragma once

// The built standalone program run as a user runs it, for tests that start it in
// another process: a private HOME, the program's output in a log file, a quit by
// signal, and the plug-in state the program keeps in its settings file.
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <sys/types.h>

namespace standalone
{
/** A fresh user account for runs of the program: HOME, the files under it. Deleted
    with everything in it when the object goes. */
struct ProgramHome
{
    ProgramHome();
    ~ProgramHome();

    juce::File configFolder() const { return folder.getChildFile (".config/Orvanth"); }
    juce::File settingsFile() const { return configFolder().getChildFile ("Orvanth.settings"); }
    juce::File userPresetFolder() const { return configFolder().getChildFile ("User"); }
    juce::File logFile() const { return folder.getChildFile ("program.log"); }

    juce::File folder;
};

/** How the program reads and writes its settings file. */
juce::PropertiesFile::Options settingsOptions();

/** The program running in a child process with HOME at `home` (and the rest of this
    process's environment, DISPLAY included), its output going to the home's log file.
    A program still running when the object goes is killed. */
class Session
{
public:
    explicit Session (const ProgramHome& home);
    ~Session();

    /** False when the program could not be started. */
    bool started() const noexcept { return pid > 0; }

    /** Waits until the program catches its quit signals (it sets them up first thing,
        SIGHUP last); false on timeout or when it ended. */
    bool waitUntilReady (int timeoutMs);

    /** True while the process has not ended. */
    bool isRunning();

    /** The wait status of a process that ended before `quit`, else -1. */
    int endStatus() const noexcept { return statusAtEnd; }

    /** Sends the signal and waits for the program to end: its wait status, or -1 when it
        did not end in time (it is killed then). */
    int quit (int signalNumber, int timeoutMs);

    /** What the program printed so far. */
    juce::String output() const { return logFile.loadFileAsString(); }

private:
    juce::File logFile;
    pid_t pid = -1;
    bool ended = false;
    int statusAtEnd = -1;

    Session (const Session&) = delete;
    Session& operator= (const Session&) = delete;
};

/** The plug-in state the program saved in the settings file ("filterState"), or null. */
std::unique_ptr<juce::XmlElement> readSavedState (const juce::File& settingsFile);

/** The stored parameter with the given identifier in a state, or null. */
juce::XmlElement* findParam (juce::XmlElement& state, const juce::String& id);

/** The name of the preset a state was saved with (its "UISTATE" child). */
juce::String presetNameOf (const juce::XmlElement& state);
} // namespace standalone
