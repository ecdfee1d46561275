#pragma once

#include <juce_core/juce_core.h>

/** Collects the lines written to JUCE's logger while it is alive, instead of
    printing them; puts the previous logger back afterwards. */
class LogCapture : public juce::Logger
{
public:
    LogCapture() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger (previous); }

    juce::StringArray lines;

    /** Number of lines that contain the text. */
    int count (const juce::String& text) const
    {
        int n = 0;
        for (const auto& line : lines)
            n += line.contains (text) ? 1 : 0;
        return n;
    }

private:
    void logMessage (const juce::String& message) override { lines.add (message); }

    juce::Logger* previous;
};
