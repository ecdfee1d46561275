#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// JUCE objects such as timers and the message manager need the library
// initialised for the whole run.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    const int result = RUN_ALL_TESTS();
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
