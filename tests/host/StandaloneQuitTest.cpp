// The built standalone program, started as a user starts it, asked to quit by
// a signal as a session manager, `kill`, Ctrl+C or a closed terminal asks: it
// quits in order and keeps the sound of that moment in the per-user settings.
#include "StandaloneSession.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/wait.h>

namespace
{
constexpr int startTimeoutMs = 60000;
constexpr int quitTimeoutMs = 60000;
constexpr double seededCutoff = 1234.0;
const char* const seededPresetName = "Signal seed";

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

TEST (StandaloneProgram, QuitsInOrderOnASignalAndKeepsItsState)
{
    using namespace standalone;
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

        Session program (home);
        ASSERT_TRUE (program.started()) << "could not start " << ORVANTH_STANDALONE_PROGRAM;
        ASSERT_TRUE (program.waitUntilReady (startTimeoutMs)) << "the program never caught the signal; its output:\n" << program.output();

        const int status = program.quit (signalNumber, quitTimeoutMs);
        const auto log = program.output();
        ASSERT_NE (status, -1) << "the program did not quit; its output:\n" << log;
        ASSERT_TRUE (WIFEXITED (status)) << "ended by signal " << (WIFSIGNALED (status) ? WTERMSIG (status) : 0) << "\n" << log;
        EXPECT_EQ (WEXITSTATUS (status), 0) << log;

        juce::PropertiesFile saved (home.settingsFile(), settingsOptions());
        EXPECT_TRUE (saved.containsKey ("windowX") && saved.containsKey ("windowY")) << "window position kept";

        auto state = readSavedState (home.settingsFile());
        ASSERT_NE (state, nullptr) << "the saved plug-in state is readable";
        ASSERT_TRUE (state->hasTagName ("PARAMS"));

        // Saved at the quit: the restored values, and every parameter, which the seed did not name.
        auto* cutoff = findParam (*state, "filterCutoff");
        ASSERT_NE (cutoff, nullptr);
        EXPECT_NEAR (cutoff->getDoubleAttribute ("value"), seededCutoff, 0.01);
        EXPECT_NE (findParam (*state, "osc1Wave"), nullptr) << "written whole by the program, not the seed";
        EXPECT_EQ (presetNameOf (*state), seededPresetName);
    }
}
} // namespace
