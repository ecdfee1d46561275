#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// The message pump step that MessageManager::runDispatchLoopUntil uses; that call itself is
// compiled out because modal loops are disabled in these builds.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace messagepump
{
/** Handles the message thread's messages for about `milliseconds`, sleeping briefly when
    there are none. Header-only, so the host test program, which builds its own JUCE, and the
    unit tests share it. */
inline void run (int milliseconds)
{
    const auto end = juce::Time::currentTimeMillis() + milliseconds;
    while (juce::Time::currentTimeMillis() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}
} // namespace messagepump
