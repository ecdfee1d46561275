// The built standalone program, started as a user starts it, asked to quit by
// a signal as a session manager, `kill`, Ctrl+C or a closed terminal asks: it
// quits in order and keeps the sound of that moment in the per-user settings.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
constexpr int startTimeoutMs = 60000;
constexpr int quitTimeoutMs = 60000;
constexpr double seededCutoff = 1234.0;
const char* const seededPresetName = "Signal seed";

/** A fresh user account for one run of the program: HOME, the settings file under it. */
struct ProgramHome
{
    ProgramHome() { folder.createDirectory(); }
    ~ProgramHome() { folder.deleteRecursively(); }

    juce::File settingsFile() const { return folder.getChildFile (".config/Orvanth/Orvanth.settings"); }
    juce::File logFile() const { return folder.getChildFile ("program.log"); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("orvanth-standalone-home", {}, false);
};

juce::PropertiesFile::Options settingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Orvanth";
    options.filenameSuffix = "settings";
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = -1;
    return options;
}

/** A stored plug-in state naming one parameter and a preset; restoring it keeps
    every other parameter as it is, and saving it again writes all of them. */
juce::String seededState()
{
    juce::XmlElement params ("PARAMS");
    auto* cutoff = params.createNewChildElement ("PARAM");
    cutoff->setAttribute ("id", "filterCutoff");
    cutoff->setAttribute ("value", seededCutoff);
    params.createNewChildElement ("UISTATE")->setAttribute ("presetName", seededPresetName);

    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (params, blob);
    return blob.toBase64Encoding();
}

/** Starts the program with HOME pointing at the given folder; its output goes to a log file. */
pid_t startProgram (const ProgramHome& home)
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

    const auto log = home.logFile().getFullPathName().toStdString();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);

    std::string program = ORVANTH_STANDALONE_PROGRAM;
    char* argv[] { program.data(), nullptr };
    pid_t pid = -1;
    const int result = posix_spawn (&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy (&actions);
    return result == 0 ? pid : -1;
}

/** True once the process catches the signal, as /proc shows it. The program sets its
    handlers for the three quit signals together, SIGHUP last. */
bool catchesSignal (pid_t pid, int signalNumber)
{
    const auto status = juce::File ("/proc/" + juce::String (pid) + "/status").loadFileAsString();
    for (auto line : juce::StringArray::fromLines (status))
        if (line.startsWith ("SigCgt:"))
            return ((line.fromFirstOccurrenceOf (":", false, false).trim().getHexValue64() >> (signalNumber - 1)) & 1) != 0;

    return false;
}

/** Waits for the process to end; its wait status, or -1 when it did not end in time. */
int waitForExit (pid_t pid, int timeoutMs)
{
    const auto end = juce::Time::currentTimeMillis() + timeoutMs;
    while (juce::Time::currentTimeMillis() < end)
    {
        int status = 0;
        if (waitpid (pid, &status, WNOHANG) == pid)
            return status;
        juce::Thread::sleep (20);
    }

    return -1;
}

juce::XmlElement* findParam (juce::XmlElement& state, const juce::String& id)
{
    for (auto* child : state.getChildWithTagNameIterator ("PARAM"))
        if (child->getStringAttribute ("id") == id)
            return child;

    return nullptr;
}

TEST (StandaloneProgram, QuitsInOrderOnASignalAndKeepsItsState)
{
    for (const int signalNumber : { SIGTERM, SIGINT, SIGHUP })
    {
        SCOPED_TRACE (strsignal (signalNumber));
        ProgramHome home;
        ASSERT_TRUE (home.settingsFile().getParentDirectory().createDirectory());
        {
            juce::PropertiesFile seeded (home.settingsFile(), settingsOptions());
            seeded.setValue ("filterState", seededState());
            ASSERT_TRUE (seeded.save());
        }

        const pid_t pid = startProgram (home);
        ASSERT_GT (pid, 0) << "could not start " << ORVANTH_STANDALONE_PROGRAM;

        const auto end = juce::Time::currentTimeMillis() + startTimeoutMs;
        while (! catchesSignal (pid, SIGHUP) && juce::Time::currentTimeMillis() < end)
            juce::Thread::sleep (20);

        const bool ready = catchesSignal (pid, SIGHUP);
        if (ready)
            kill (pid, signalNumber);
        else
            kill (pid, SIGKILL);

        const int status = waitForExit (pid, quitTimeoutMs);
        if (status == -1)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }

        const auto log = home.logFile().loadFileAsString();
        ASSERT_TRUE (ready) << "the program never caught the signal; its output:\n" << log;
        ASSERT_NE (status, -1) << "the program did not quit; its output:\n" << log;
        ASSERT_TRUE (WIFEXITED (status)) << "ended by signal " << (WIFSIGNALED (status) ? WTERMSIG (status) : 0) << "\n" << log;
        EXPECT_EQ (WEXITSTATUS (status), 0) << log;

        juce::PropertiesFile saved (home.settingsFile(), settingsOptions());
        EXPECT_TRUE (saved.containsKey ("windowX") && saved.containsKey ("windowY")) << "window position kept";

        juce::MemoryBlock blob;
        ASSERT_TRUE (blob.fromBase64Encoding (saved.getValue ("filterState")));
        auto state = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
        ASSERT_NE (state, nullptr) << "the saved plug-in state is readable";
        ASSERT_TRUE (state->hasTagName ("PARAMS"));

        // Saved at the quit: the restored values, and every parameter, which the seed did not name.
        auto* cutoff = findParam (*state, "filterCutoff");
        ASSERT_NE (cutoff, nullptr);
        EXPECT_NEAR (cutoff->getDoubleAttribute ("value"), seededCutoff, 0.01);
        EXPECT_NE (findParam (*state, "osc1Wave"), nullptr) << "written whole by the program, not the seed";
        auto* ui = state->getChildByName ("UISTATE");
        ASSERT_NE (ui, nullptr);
        EXPECT_EQ (ui->getStringAttribute ("presetName"), seededPresetName);
    }
}
} // namespace
