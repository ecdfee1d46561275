#pragma once

// Shared by the fuzz targets: the framework initialised once, the log silenced,
// one processor that every input is restored into, and the checks that must hold
// after any input.
#include "core/processor/OrvanthAudioProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

/** The entry libFuzzer calls with each input. */
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

namespace orvanth::fuzz
{
/** Swallows the log: refusals are expected and would only slow the run down. */
class SilentLogger : public juce::Logger
{
    void logMessage (const juce::String&) override {}
};

/** The framework, the silent log and one processor, made on first use and never
    destroyed: libFuzzer ends the process with exit(), and the framework's own
    statics may be gone by the time ours would be torn down. */
inline OrvanthAudioProcessor& processor()
{
    static auto* framework = new juce::ScopedJuceInitialiser_GUI();
    static auto* logger = new SilentLogger();
    static auto* instance = [] { juce::Logger::setCurrentLogger (logger); return new OrvanthAudioProcessor(); }();
    (void) framework;
    return *instance;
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
                                   .getChildFile ("orvanth-fuzz-" + juce::String ((int) ::getpid()));
    folder.createDirectory();
    const auto file = folder.getChildFile (name);
    file.replaceWithData (data, size);
    return file;
}
} // namespace orvanth::fuzz
