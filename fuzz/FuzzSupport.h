#pragma once

// Shared by the fuzz targets: the framework initialised once, the log silenced,
// one processor that every input is restored into, and the checks that must hold
// after any input.
#include "core/processor/OrvanthAudioProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace orvanth::fuzz
{
/** Swallows the log: refusals are expected and would only slow the run down. */
class SilentLogger : public juce::Logger
{
    void logMessage (const juce::String&) override {}
};

/** The framework, the silent log and one processor, made on first use. */
inline OrvanthAudioProcessor& processor()
{
    static juce::ScopedJuceInitialiser_GUI framework;
    static SilentLogger logger;
    static const bool logSet = (juce::Logger::setCurrentLogger (&logger), true);
    static OrvanthAudioProcessor instance;
    (void) logSet;
    return instance;
}

/** Stops the run with a message: the fuzzer records the input as a crash. */
[[noreturn]] inline void fail (const char* what)
{
    std::fprintf (stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

/** Every parameter finite and inside its range. */
inline void checkParameters (OrvanthAudioProcessor& p)
{
    for (auto* parameter : p.getParameterList())
    {
        const float value = p.parameterTree.getRawParameterValue (parameter->getParameterID())->load();
        const auto& range = parameter->getNormalisableRange();
        if (! std::isfinite (value) || value < range.start || value > range.end)
            fail ("a parameter outside its range");
    }
}

/** A file in the temporary folder for this process, holding the input. */
inline juce::File writeInput (const juce::String& name, const uint8_t* data, size_t size)
{
    static const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                   .getChildFile ("orvanth-fuzz-" + juce::String (juce::Process::getCurrentProcessId()));
    folder.createDirectory();
    const auto file = folder.getChildFile (name);
    file.replaceWithData (data, size);
    return file;
}
} // namespace orvanth::fuzz
