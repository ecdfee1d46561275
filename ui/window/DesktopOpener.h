#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <vector>

namespace orvanth::ui
{
/** Shows folders in the desktop's file manager. On Linux it runs the desktop's opener,
    xdg-open, with the folder as its only argument and no shell in between, so no
    character in a path can change the command; it reports a desktop without an
    opener, an opener that cannot start and one that gives up. Message thread only. */
class DesktopOpener : private juce::Timer
{
public:
    /** Receives a message for the user when a folder could not be shown. */
    using ProblemCallback = std::function<void (const juce::String& message)>;

    /** The name of the desktop's opener program. */
    static constexpr const char* openerName = "xdg-open";
    /** How long a running opener is watched for a failure. */
    static constexpr int watchMilliseconds = 10000;

    DesktopOpener();
    ~DesktopOpener() override;

    /** The opener found on the search path (PATH); an invalid file when there is none. */
    static juce::File findOpener();

    /** Creates the folder when it is missing and shows it. A problem is reported through
        onProblem: at once when there is no opener or it cannot start, later when the
        opener ends in failure. */
    void reveal (const juce::File& folder, ProblemCallback onProblem);

    /** Number of openers still watched. */
    int getNumWatched() const noexcept { return (int) watched.size(); }

private:
    struct Launch
    {
        std::unique_ptr<juce::ChildProcess> process;
        juce::File folder;
        ProblemCallback onProblem;
        juce::uint32 started = 0;
    };

    void timerCallback() override;

    std::vector<Launch> watched;

    JUCE_DECLARE_NON_COPYABLE (DesktopOpener)
};
} // namespace orvanth::ui
