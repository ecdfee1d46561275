/*
 * Shows a folder in the file manager and reports failures through a per-call callback. On Linux,
 * reveal finds an executable opener on PATH and starts it as a child process. It then keeps a
 * Launch record that the timer polls until the process ends or the watch time runs out. Processes
 * that outlive the watch, or the object itself, move to a process-wide list that is pruned of
 * finished entries on each later reveal. On other platforms the folder is handed to JUCE's
 * revealToUser and nothing is watched.
 */
#include "ui/window/DesktopOpener.h"

#if JUCE_LINUX || JUCE_BSD
 #include <unistd.h>
#endif

namespace orvanth::ui
{
namespace
{
constexpr int pollMilliseconds = 100;

/** Openers no longer watched (their window outlived the editor, or they run on after
    the watch): kept so that they are reaped when they end, never killed. */
std::vector<std::unique_ptr<juce::ChildProcess>>& unwatchedOpeners()
{
    // Function-local static: one list for the whole process, shared by every DesktopOpener.
    static std::vector<std::unique_ptr<juce::ChildProcess>> openers;
    return openers;
}

void reapUnwatched()
{
    auto& openers = unwatchedOpeners();
    openers.erase (std::remove_if (openers.begin(), openers.end(), [] (auto& p) { return ! p->isRunning(); }),
                   openers.end());
}

juce::String whereItIs (const juce::File& folder)
{
    return " The folder is " + folder.getFullPathName() + ".";
}
} // namespace

DesktopOpener::DesktopOpener() = default;

DesktopOpener::~DesktopOpener()
{
    // Stopped first, so that no callback touches watched while it is being emptied.
    stopTimer();
    for (auto& launch : watched)
        unwatchedOpeners().push_back (std::move (launch.process));
}

juce::File DesktopOpener::findOpener()
{
#if JUCE_LINUX || JUCE_BSD
    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    // PATH entries are separated by colons and searched in order; the first executable match wins.
    for (const auto& directory : juce::StringArray::fromTokens (path, ":", {}))
    {
        // An empty or relative entry would mean the current folder: never run from there.
        if (! juce::File::isAbsolutePath (directory))
            continue;

        const auto candidate = juce::File (directory).getChildFile (openerName);
        // Requires execute permission as well as a regular file.
        if (candidate.existsAsFile() && ::access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate;
    }
#endif
    return {};
}

void DesktopOpener::reveal (const juce::File& folder, ProblemCallback onProblem)
{
    // Captures onProblem by reference, so it must only be used before onProblem is moved into the
    // Launch.
    auto report = [&onProblem] (const juce::String& message)
    {
        juce::Logger::writeToLog ("folders: " + message);
        if (onProblem)
            onProblem (message);
    };

    // Creates the folder only when it does not exist yet.
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
    {
        report ("Could not create the folder " + folder.getFullPathName() + ".");
        return;
    }

#if JUCE_LINUX || JUCE_BSD
    // Prunes openers that have ended since the last reveal.
    reapUnwatched();

    const auto opener = findOpener();
    if (opener == juce::File())
    {
        report ("This desktop has no file opener (" + juce::String (openerName) + "), so the folder cannot be shown."
                + whereItIs (folder));
        return;
    }

    auto process = std::make_unique<juce::ChildProcess>();
    // The program and the folder are passed as separate arguments, not as one command line.
    if (! process->start (juce::StringArray { opener.getFullPathName(), folder.getFullPathName() }, 0))
    {
        report ("Could not start " + juce::String (openerName) + " to show the folder." + whereItIs (folder));
        return;
    }

    watched.push_back ({ std::move (process), folder, std::move (onProblem), juce::Time::getMillisecondCounter() });
    // Harmless when the timer already runs; it keeps polling for all watched launches.
    startTimer (pollMilliseconds);
#else
    folder.revealToUser();
#endif
}

void DesktopOpener::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounter();
    std::vector<Launch> failed;

    for (auto it = watched.begin(); it != watched.end();)
    {
        if (it->process->isRunning())
        {
            // Unsigned subtraction, so the difference stays right when the millisecond counter
            // wraps.
            if (now - it->started > (juce::uint32) watchMilliseconds)
            {
                unwatchedOpeners().push_back (std::move (it->process));
                it = watched.erase (it);
            }
            else
            {
                ++it;
            }
            continue;
        }

        // An exit code of zero ends the watch silently; any other code is reported.
        if (it->process->getExitCode() != 0)
            failed.push_back (std::move (*it));
        it = watched.erase (it);
    }

    // Polling stops once nothing is left to watch; the next reveal starts it again.
    if (watched.empty())
        stopTimer();

    // Reported last: a callback may start another reveal.
    for (auto& launch : failed)
    {
        const auto message = "The desktop could not show the folder (" + juce::String (openerName) + " failed)."
                             + whereItIs (launch.folder);
        juce::Logger::writeToLog ("folders: " + message);
        if (launch.onProblem)
            launch.onProblem (message);
    }
}
} // namespace orvanth::ui
