#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Turns SIGTERM, SIGINT and SIGHUP (a session manager, `kill`, Ctrl+C, a closed
    terminal) into a call on the message thread, so that the program can quit in
    order and keep its state. The signal handler only writes the signal's number
    into a pipe; the message loop reads the pipe and calls the function. One object
    per process; create and destroy it on the message thread while the message
    loop exists. The previous handlers come back when it is destroyed. */
class QuitSignals
{
public:
    explicit QuitSignals (std::function<void (int signalNumber)> onQuitSignal);
    ~QuitSignals();

    /** False when the pipe or a handler could not be set up (then the signals keep
        their previous handling). */
    bool isActive() const noexcept { return active; }

    /** "SIGTERM", "SIGINT" or "SIGHUP" for those numbers, else "signal N". */
    static juce::String describe (int signalNumber);

private:
    void readPendingSignals();

    std::function<void (int)> onQuit;
    int readEnd = -1, writeEnd = -1;
    bool active = false;

    QuitSignals (const QuitSignals&) = delete;
    QuitSignals& operator= (const QuitSignals&) = delete;
};
