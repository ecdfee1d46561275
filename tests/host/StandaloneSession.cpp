/*
 * Runs the built standalone program in a child process under a private HOME and reads back what it
 * saved. ProgramHome owns a unique folder that is deleted with it. Session passes this process's
 * environment on with HOME pointed at that folder, and sends the program's output to the home's
 * log file. Callers wait in waitUntilReady before quit, because a signal sent before the program
 * installs its handler takes the default action. readSavedState, findParam and presetNameOf read
 * the "filterState" blob through the same settings options.
 */
#include "StandaloneSession.h"

#include "support/UniqueFolder.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace standalone
{
namespace
{
constexpr int pollMs = 20;

/** True once the process catches the signal, as /proc shows it. */
bool catchesSignal (pid_t pid, int signalNumber)
{
    // SigCgt holds a hex mask of caught signals, with signal n at bit n-1: SIGHUP (1) is bit 0 and
    // SIGTERM (15) is bit 14. A file that cannot be read gives no such line, so the result is
    // false.
    const auto status = juce::File ("/proc/" + juce::String (pid) + "/status").loadFileAsString();
    for (auto line : juce::StringArray::fromLines (status))
        if (line.startsWith ("SigCgt:"))
            return ((line.fromFirstOccurrenceOf (":", false, false).trim().getHexValue64() >> (signalNumber - 1)) & 1) != 0;

    return false;
}
} // namespace

ProgramHome::ProgramHome()
    : folder (makeUniqueFolder ("orvanth-standalone-home"))
{
}

ProgramHome::~ProgramHome() { folder.deleteRecursively(); }

juce::PropertiesFile::Options settingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Orvanth";
    options.filenameSuffix = "settings";
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    // A negative delay turns off timed saving, so the file is written only by an explicit save().
    options.millisecondsBeforeSaving = -1;
    return options;
}

Session::Session (const ProgramHome& home) : logFile (home.logFile())
{
    std::vector<std::string> variables;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp (*e, "HOME=", 5) != 0 && std::strncmp (*e, "XDG_CONFIG_HOME=", 16) != 0)
            variables.emplace_back (*e);
    variables.push_back ("HOME=" + home.folder.getFullPathName().toStdString());

    std::vector<char*> envp;
    for (auto& v : variables)
        envp.push_back (v.data());
    envp.push_back (nullptr);

    const auto log = logFile.getFullPathName().toStdString();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // Each session truncates the log. stderr is then duplicated onto the opened stdout.
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);

    std::string program = ORVANTH_STANDALONE_PROGRAM;
    char* argv[] { program.data(), nullptr };
    if (posix_spawn (&pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy (&actions);
}

Session::~Session()
{
    if (pid > 0 && ! ended)
    {
        kill (pid, SIGKILL);
        waitpid (pid, nullptr, 0);
    }
}

bool Session::isRunning()
{
    if (pid <= 0 || ended)
        return false;

    int status = 0;
    // The status is kept the first time the child is reaped, because a later waitpid on the same
    // pid fails.
    if (waitpid (pid, &status, WNOHANG) == pid)
    {
        ended = true;
        statusAtEnd = status;
    }
    return ! ended;
}

bool Session::waitUntilReady (int timeoutMs)
{
    const auto end = juce::Time::currentTimeMillis() + timeoutMs;
    while (isRunning())
    {
        // The header's comment says SIGHUP is set up last, so its bit stands for all the quit
        // signals.
        if (catchesSignal (pid, SIGHUP))
            return true;
        if (juce::Time::currentTimeMillis() >= end)
            return false;
        juce::Thread::sleep (pollMs);
    }
    return false;
}

int Session::quit (int signalNumber, int timeoutMs)
{
    if (pid <= 0 || ended)
        return -1;

    kill (pid, signalNumber);
    const auto end = juce::Time::currentTimeMillis() + timeoutMs;
    while (juce::Time::currentTimeMillis() < end)
    {
        int status = 0;
        if (waitpid (pid, &status, WNOHANG) == pid)
        {
            ended = true;
            return status;
        }
        juce::Thread::sleep (pollMs);
    }

    // After a timeout the child is killed and reaped, and -1 is returned while statusAtEnd stays
    // -1.
    kill (pid, SIGKILL);
    waitpid (pid, nullptr, 0);
    ended = true;
    return -1;
}

std::unique_ptr<juce::XmlElement> readSavedState (const juce::File& settingsFile)
{
    juce::PropertiesFile saved (settingsFile, settingsOptions());
    juce::MemoryBlock blob;
    if (! blob.fromBase64Encoding (saved.getValue ("filterState")))
        return nullptr;
    // The value is the base64 of copyXmlToBinary's form; a value that does not decode gives null.
    return juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
}

juce::XmlElement* findParam (juce::XmlElement& state, const juce::String& id)
{
    for (auto* child : state.getChildWithTagNameIterator ("PARAM"))
        if (child->getStringAttribute ("id") == id)
            return child;

    return nullptr;
}

juce::String presetNameOf (const juce::XmlElement& state)
{
    if (auto* ui = state.getChildByName ("UISTATE"))
        return ui->getStringAttribute ("presetName");
    return {};
}
} // namespace standalone
