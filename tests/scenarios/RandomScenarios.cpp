// Seeded random scenarios. The generator is splitmix64 and every draw is integer arithmetic or
// an exact conversion, so a seed builds the same scenario with every compiler and standard
// library (the library's distributions are not specified to the bit and differ between versions).
#include "scenarios/Scenario.h"

#include <algorithm>
#include <array>
#include <limits>

namespace scenarios
{
namespace
{
class SplitMix64
{
public:
    explicit SplitMix64 (std::uint64_t seed) : state (seed) {}

    std::uint64_t next() noexcept
    {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

    /** 0 .. n-1. */
    int below (int n) noexcept { return (int) (((next() >> 32) * (std::uint64_t) n) >> 32); }
    /** lo .. hi, both included. */
    int between (int lo, int hi) noexcept { return lo + below (hi - lo + 1); }
    /** 0 .. 1, 24 bits, 1 excluded. */
    float unit() noexcept { return (float) (next() >> 40) * (1.0f / 16777216.0f); }
    bool chance (int percent) noexcept { return below (100) < percent; }

    template <typename T, size_t N>
    T pick (const std::array<T, N>& choices) noexcept { return choices[(size_t) below ((int) N)]; }

private:
    std::uint64_t state;
};

constexpr std::array<double, 5> rates { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
constexpr std::array<int, 5> fixedBlocks { 1, 7, 64, 100, 4096 };

/** A value as a host sends it: mostly within 0..1, at times one of its ends, now and then
    not a number or infinite. */
float hostValue (SplitMix64& rng, bool mayBeBroken)
{
    if (mayBeBroken && rng.chance (4))
        return rng.pick (std::array<float, 3> { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                                -std::numeric_limits<float>::infinity() });
    if (rng.chance (15))
        return rng.chance (50) ? 0.0f : 1.0f;
    return rng.unit();
}

std::vector<int> blockPattern (SplitMix64& rng)
{
    if (rng.chance (70))
        return { fixedBlocks[(size_t) rng.below ((int) fixedBlocks.size())] };

    std::vector<int> sizes ((size_t) rng.between (2, 8));
    for (auto& size : sizes)
        size = rng.chance (10) ? 4096 : rng.between (1, rng.chance (50) ? 40 : 700);
    return sizes;
}

void addNotes (Scenario& s, SplitMix64& rng)
{
    std::vector<int> held;
    const int count = rng.between (1, 10);
    int time = rng.chance (60) ? 0 : rng.below (s.length / 8);
    for (int k = 0; k < count; ++k)
    {
        if (held.empty() || rng.chance (55))
        {
            const int note = rng.chance (10) ? (rng.chance (50) ? 0 : 127) : rng.between (24, 96);
            const int velocity = rng.chance (5) ? 0 : rng.between (1, 127);
            s.noteOn (time, note, velocity);
            if (velocity > 0)
                held.push_back (note);
        }
        else
        {
            const auto which = (size_t) rng.below ((int) held.size());
            s.noteOff (time, held[which]);
            held.erase (held.begin() + (std::ptrdiff_t) which);
        }
        // Retriggers a few samples apart, notes of a fraction of the render, or both at once.
        time += rng.chance (25) ? rng.below (64) : rng.below (s.length / 4);
        if (time >= s.length)
            break;
    }
    // Whatever is still held is let go before the end often enough to hear releases.
    for (int note : held)
        if (rng.chance (60))
            s.noteOff (rng.between (time, s.length), note);
}

void addControllers (Scenario& s, SplitMix64& rng)
{
    const int count = rng.below (7);
    for (int k = 0; k < count; ++k)
    {
        const int time = rng.below (s.length);
        switch (rng.below (10))
        {
            case 0: case 1: case 2:
                s.midi (time, juce::MidiMessage::pitchWheel (1, rng.chance (20) ? (rng.chance (50) ? 0 : 16383) : rng.below (16384)));
                break;
            case 3: case 4: case 5:
                s.midi (time, juce::MidiMessage::controllerEvent (1, 1, rng.below (128)));
                break;
            case 6: case 7: case 8:
                s.midi (time, juce::MidiMessage::channelPressureChange (1, rng.below (128)));
                break;
            default:
                s.midi (time, rng.chance (50) ? juce::MidiMessage::allNotesOff (1) : juce::MidiMessage::allSoundOff (1));
                break;
        }
    }
}

void addChanges (Scenario& s, SplitMix64& rng, const std::vector<std::string>& ids)
{
    const int count = rng.below (11);
    for (int k = 0; k < count; ++k)
    {
        const auto& id = ids[(size_t) rng.below ((int) ids.size())];
        const int time = rng.below (s.length);
        if (rng.chance (30))
        {
            // Automation: a run of changes a few samples apart, so ramps restart inside ramps.
            const int steps = rng.between (4, 40);
            const int every = rng.between (1, 200);
            const float from = rng.unit(), to = rng.unit();
            for (int step = 0; step < steps; ++step)
                s.setNormalised (time + step * every, id, from + (to - from) * ((float) step / (float) (steps - 1)));
        }
        else
        {
            s.setNormalised (time, id, hostValue (rng, true));
        }
    }
}
} // namespace

Scenario random (std::uint64_t seed)
{
    SplitMix64 rng (seed);
    const auto& ids = parameterIds();

    Scenario s;
    s.name = "random: " + std::to_string (seed);
    s.sampleRate = rates[(size_t) rng.below ((int) rates.size())];
    if (rng.chance (10))
        s.channels = 1;
    s.blocks = blockPattern (rng);
    const int largest = *std::max_element (s.blocks.begin(), s.blocks.end());
    if (rng.chance (20))
        s.preparedBlockSize = std::max (largest, rng.pick (std::array<int, 3> { 512, 1024, 8192 }));
    // Short renders: a one-sample block costs a call each.
    s.length = largest == 1 && s.blocks.size() == 1 ? rng.between (1500, 5000) : rng.between (3000, 16000);

    // Every parameter: the initial preset's value now and then, else a host value. One patch
    // in three moves only a few over the initial preset, whose lanes mostly hold still at
    // values the render's shortcuts look for (no drift, no beat, silent sources).
    const int keptPercent = rng.chance (33) ? 100 - rng.between (3, 12) : 25;
    for (const auto& id : ids)
        if (! rng.chance (keptPercent))
            s.patch.push_back ({ 0, Event::Kind::normalised, {}, id, hostValue (rng, false) });

    addNotes (s, rng);
    addControllers (s, rng);
    addChanges (s, rng, ids);
    if (rng.chance (15))
    {
        double rate = s.sampleRate;
        while (rate == s.sampleRate)
            rate = rates[(size_t) rng.below ((int) rates.size())];
        s.prepare (rng.between (s.length / 4, 3 * s.length / 4), rate);
    }
    return s;
}
} // namespace scenarios
