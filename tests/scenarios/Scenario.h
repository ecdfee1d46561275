#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <string>
#include <vector>

/** Scenarios of the voice played through the processor as a host plays it: a patch, a sample
    rate, a pattern of block sizes and what happens when (notes, controllers, parameter changes
    inside a note, a second prepare at another rate). Every scenario renders the same samples
    on every build of the same engine; its FNV-1a checksum is recorded from one engine and
    compared with another's. The renderer drives the processor only through what every version
    of it offers (construction, prepare, processBlock and parameters found by identifier), so
    these sources build against an older engine as well (tools/record-scenarios.sh). */
namespace scenarios
{
/** One thing that happens at a host sample. */
struct Event
{
    enum class Kind
    {
        midi,       ///< `message`, placed in the block that holds `sample`
        real,       ///< parameter `parameter` set to `value` in its own range
        normalised, ///< parameter `parameter` set to `value` as a host sends it: 0..1, or NaN and infinities
        prepare     ///< the host prepares the processor again at `rate`
    };

    int sample = 0;
    Kind kind = Kind::midi;
    juce::MidiMessage message;
    std::string parameter;
    float value = 0.0f;
    double rate = 0.0;
};

struct Scenario
{
    std::string name;
    /** Parameter values over the initial preset, set before the first prepare (kinds real and normalised). */
    std::vector<Event> patch;
    double sampleRate = 48000.0;
    /** Output channels: 2, or 1 for a host that asks for a mono output. */
    int channels = 2;
    /** Host block sizes, repeated until the end; a parameter change or a prepare splits the block it falls in. */
    std::vector<int> blocks { 256 };
    /** The largest block announced at prepare; 0 for the largest of `blocks`. */
    int preparedBlockSize = 0;
    int length = 0;
    std::vector<Event> events;

    //==============================================================================
    // Building one: each call returns the scenario, so that calls chain.

    /** Sets a parameter (real value) before the first prepare. */
    Scenario& with (const std::string& id, float value);
    /** The busiest patch (support/BusyPatch.h) before the first prepare. */
    Scenario& busy();
    Scenario& at (double rate);
    Scenario& mono();
    Scenario& inBlocks (std::vector<int> sizes, int announced = 0);
    Scenario& lasting (int samples);

    Scenario& midi (int sample, const juce::MidiMessage& message);
    Scenario& noteOn (int sample, int note, int velocity = 100);
    Scenario& noteOff (int sample, int note);
    Scenario& set (int sample, const std::string& id, float value);
    Scenario& setNormalised (int sample, const std::string& id, float value);
    /** A host's automation: `steps` changes, one every `every` samples from `sample`, from `from` to `to`. */
    Scenario& ramp (int sample, const std::string& id, float from, float to, int steps, int every);
    Scenario& prepare (int sample, double rate);
};

/** The processor's output for the scenario: `channels` channels of `length` samples. Throws
    std::invalid_argument for a parameter the processor does not have. */
juce::AudioBuffer<float> render (const Scenario& scenario);

/** The FNV-1a checksum of the render. */
std::uint64_t checksum (const Scenario& scenario);

/** Everything the scenario does, one line each: enough to play it again by hand. */
std::string describe (const Scenario& scenario);

/** The processor's parameter identifiers in host order. */
const std::vector<std::string>& parameterIds();

/** The hand-written scenarios, each named "group: what it plays". */
std::vector<Scenario> handWritten();

/** The group of a scenario's name: the text before the first colon. */
std::string groupOf (const std::string& name);

/** How many seeded random scenarios the table holds: seeds 1 to this. */
constexpr int randomCount = 3000;

/** The scenario that a seed builds: every parameter, the notes, controllers, changes inside
    notes, rate and block pattern drawn from it with a generator of its own (the same on every
    platform and library). Named "random: <seed>". */
Scenario random (std::uint64_t seed);

/** Every scenario of the table: the hand-written ones, then the random ones in seed order. */
std::vector<Scenario> table();
} // namespace scenarios
