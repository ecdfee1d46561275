/*
 * Turns three quit signals into calls on the message thread through a pipe. The constructor opens
 * a non-blocking pipe, puts its write end in a global atomic, registers the read end with JUCE's
 * Linux event loop, and installs a handler, keeping the previous actions. The handler only writes
 * the signal number as one byte. readPendingSignals drains the pipe on the message thread and
 * calls onQuit once for each byte. The destructor puts the old actions back and clears the atomic
 * before closing both ends.
 */
#include "standalone/QuitSignals.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace
{
constexpr std::array<int, 3> quitSignals { SIGTERM, SIGINT, SIGHUP };

// The write end of the pipe, read by the handler; -1 while no object is active.
std::atomic<int> handlerPipe { -1 };
// The handler reads this atomic, so it has to be lock-free to be usable inside a signal handler.
static_assert (std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free atomic");

// Indexed in the same order as quitSignals. The constructor fills it and the destructor restores
// from it.
struct sigaction previousActions[quitSignals.size()];

extern "C" void writeSignalToPipe (int signalNumber)
{
    // write can change errno, and the interrupted code may be about to read it.
    const int savedErrno = errno;
    const int fd = handlerPipe.load();

    if (fd >= 0)
    {
        const auto byte = (unsigned char) signalNumber;
        // The pipe is non-blocking, so when it is full the write fails instead of stalling the
        // handler. The result is deliberately ignored.
        [[maybe_unused]] const auto written = ::write (fd, &byte, 1);
    }

    errno = savedErrno;
}
} // namespace

QuitSignals::QuitSignals (std::function<void (int)> onQuitSignal) : onQuit (std::move (onQuitSignal))
{
    jassert (handlerPipe.load() < 0); // one object per process

    int ends[2];
    // O_NONBLOCK lets the read loop stop with -1 once the pipe is empty. O_CLOEXEC keeps both ends
    // out of programs this process executes.
    if (::pipe2 (ends, O_CLOEXEC | O_NONBLOCK) != 0)
    {
        juce::Logger::writeToLog ("Orvanth: no pipe for the quit signals; they end the program without saving");
        return;
    }

    readEnd = ends[0];
    writeEnd = ends[1];
    // Published before the handlers are installed, so the first delivered signal already finds the
    // pipe.
    handlerPipe.store (writeEnd);

    juce::LinuxEventLoop::registerFdCallback (readEnd, [this] (int) { readPendingSignals(); }, POLLIN);

    struct sigaction action {};
    action.sa_handler = writeSignalToPipe;
    sigemptyset (&action.sa_mask);
    // SA_RESTART lets system calls interrupted by a signal resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;

    active = true;
    // One failed installation marks the object inactive, but the other signals keep the new
    // handler. The destructor restores all three either way.
    for (size_t i = 0; i < quitSignals.size(); ++i)
        if (::sigaction (quitSignals[i], &action, &previousActions[i]) != 0)
            active = false;
}

QuitSignals::~QuitSignals()
{
    // readEnd is still -1 only when the pipe failed, in which case no handler or callback was
    // installed.
    if (readEnd < 0)
        return;

    for (size_t i = 0; i < quitSignals.size(); ++i)
        ::sigaction (quitSignals[i], &previousActions[i], nullptr);

    // Cleared only after the old handlers are back, so no late handler writes to a descriptor that
    // is about to be closed.
    handlerPipe.store (-1);
    juce::LinuxEventLoop::unregisterFdCallback (readEnd);
    ::close (readEnd);
    ::close (writeEnd);
}

juce::String QuitSignals::describe (int signalNumber)
{
    switch (signalNumber)
    {
        case SIGTERM: return "SIGTERM";
        case SIGINT:  return "SIGINT";
        case SIGHUP:  return "SIGHUP";
        default:      return "signal " + juce::String (signalNumber);
    }
}

void QuitSignals::readPendingSignals()
{
    unsigned char byte = 0;
    // Drains every pending byte, so two signals that arrive together give two calls.
    while (::read (readEnd, &byte, 1) == 1)
        if (onQuit != nullptr)
            onQuit ((int) byte);
}
