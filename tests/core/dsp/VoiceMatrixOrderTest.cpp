// Matrices whose sources hang on each other (the LFO on its own rate, the beat phase on the
// pitch that drives it) and matrices that only look alike render the samples recorded for
// them, so the order in which the voice works its modulation cannot drift. No factory preset
// builds these loops; the recorded renders come from the voice that ran the matrix sample by
// sample. A change meant to alter the sound records them again with ORVANTH_PRINT_CHECKSUMS=1.
#include "support/AudioChecksum.h"
#include "support/BusyPatch.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
struct MatrixCase
{
    const char* name;
    std::vector<std::pair<const char*, float>> values;   // over the busy patch
    std::uint64_t recorded;
};

// Sources: 1 velocity, 3 mod wheel, 5 LFO, 8 filter env, 10 note random, 11 smooth random,
// 12 beat phase. Destinations: 1 cutoff, 3 amp, 4 osc 1 DCW, 7 pitch, 11 detune Hz,
// 16 drift, 17 LFO rate, 18 LFO depth, 24 beat, 25 spread.
// clang-format off
const std::vector<MatrixCase> cases {
    { "LFO on its own rate and depth",
      { { "lfo1Shape", 0.0f }, { "lfo1Sync", 0.0f }, { "lfo1Rate", 7.0f },
        { "mod1Source", 5.0f }, { "mod1Dest", 17.0f }, { "mod1Amount", 0.4f },
        { "mod2Source", 5.0f }, { "mod2Dest", 18.0f }, { "mod2Amount", -0.5f }, { "matrix2Curve", 1.0f } },
      0x4fed0ab3edb579a8ull },
    { "beat phase on the pitch and the beat that drive it",
      { { "mod1Source", 12.0f }, { "mod1Dest", 7.0f }, { "mod1Amount", 0.05f },
        { "mod3Source", 12.0f }, { "mod3Dest", 24.0f }, { "mod3Amount", 0.5f } },
      0x240e42e0d1711c92ull },
    { "beat phase on the pitch with offsets",
      { { "mod1Source", 12.0f }, { "mod1Dest", 7.0f }, { "mod1Amount", 0.05f },
        { "mod3Source", 12.0f }, { "mod3Dest", 24.0f }, { "mod3Amount", 0.5f },
        { "osc1Semitone", 7.0f }, { "osc2Fine", -30.0f } },
      0xa62ffdb95f369230ull },
    { "beat phase on the LFO rate while the LFO drives the pitch",
      { { "lfo1Shape", 1.0f }, { "lfo1Sync", 0.0f }, { "lfo1Rate", 3.0f },
        { "mod1Source", 12.0f }, { "mod1Dest", 17.0f }, { "mod1Amount", 0.3f },
        { "mod2Source", 5.0f }, { "mod2Dest", 7.0f }, { "mod2Amount", 0.1f } },
      0xb70d983e9eb155dbull },
    { "chained without a loop: filter env to LFO rate, LFO to beat, beat phase to DCW",
      { { "lfo1Shape", 0.0f }, { "lfo1Sync", 0.0f }, { "lfo1Rate", 2.0f },
        { "mod1Source", 8.0f }, { "mod1Dest", 17.0f }, { "mod1Amount", 0.5f },
        { "mod2Source", 5.0f }, { "mod2Dest", 24.0f }, { "mod2Amount", 0.4f }, { "matrix2Curve", 1.0f },
        { "mod3Source", 11.0f }, { "mod3Dest", 18.0f }, { "mod3Amount", -0.6f } },
      0xafbfb24718aae5d8ull },
    { "three slots summed into one destination and two amp slots",
      { { "mod1Source", 5.0f }, { "mod1Dest", 1.0f }, { "mod1Amount", 0.7f },
        { "mod2Source", 11.0f }, { "mod2Dest", 1.0f }, { "mod2Amount", -0.3f }, { "matrix2Curve", 1.0f },
        { "mod3Source", 12.0f }, { "mod3Dest", 1.0f }, { "mod3Amount", 0.2f },
        { "mod4Source", 8.0f }, { "mod4Dest", 3.0f }, { "mod4Amount", -0.4f } },
      0x5a2a126552b4769dull },
    { "still sources only, the wheel moving mid-note",
      { { "mod1Source", 1.0f }, { "mod1Dest", 3.0f }, { "mod1Amount", 0.5f },
        { "mod2Source", 10.0f }, { "mod2Dest", 16.0f }, { "mod2Amount", 0.8f },
        { "mod3Source", 3.0f }, { "mod3Dest", 11.0f }, { "mod3Amount", 0.5f },
        { "mod4Source", 3.0f }, { "mod4Dest", 25.0f }, { "mod4Amount", 0.3f } },
      0x6eb853e53452b0b0ull },
};
// clang-format on

bool printing()
{
    const char* flag = std::getenv ("ORVANTH_PRINT_CHECKSUMS");
    return flag != nullptr && std::strcmp (flag, "1") == 0;
}

juce::AudioBuffer<float> renderCase (const MatrixCase& c)
{
    ProcessorHarness h;
    busypatch::apply ([&h] (const char* id, float value) { h.set (id, value); });
    h.set ("glideTime", 0.03f);
    for (const auto& [id, value] : c.values)
        h.set (id, value);
    return h.render (24000, { ProcessorHarness::noteOn (0, 45), ProcessorHarness::noteOn (9000, 52, 70),
                              { 12345, juce::MidiMessage::controllerEvent (1, 1, 100) },
                              ProcessorHarness::noteOff (18000, 52), ProcessorHarness::noteOff (18000, 45) });
}

/** Checks the renders of a test's parts against their recorded checksums (or prints them). */
void expectPartsAsRecorded (const std::vector<std::uint64_t>& sums, const std::vector<std::uint64_t>& recorded)
{
    ASSERT_EQ (sums.size(), recorded.size());
    for (size_t part = 0; part < sums.size(); ++part)
    {
        if (printing())
            std::printf ("      0x%016llxull,  // part %d\n", (unsigned long long) sums[part], (int) part);
        else
            EXPECT_EQ (sums[part], recorded[part]) << "part " << part;
    }
}
} // namespace

TEST (VoiceMatrixOrder, MatricesRenderAsRecorded)
{
    for (const auto& c : cases)
    {
        const auto sum = audiochecksum::of (renderCase (c));
        if (printing())
            std::printf ("      0x%016llxull },  // %s\n", (unsigned long long) sum, c.name);
        else
            EXPECT_EQ (sum, c.recorded) << c.name;
    }
}

// An envelope no slot hears still moves on: its sustain level changes while nobody listens, the
// note is released, and a slot that takes it up afterwards hears the release from where it stands.
TEST (VoiceMatrixOrder, AnEnvelopeNoSlotHearsStandsWhereItWould)
{
    ProcessorHarness h;
    busypatch::apply ([&h] (const char* id, float value) { h.set (id, value); });
    h.set ("osc1DcwRelease", 0.5f);
    h.set ("ampRelease", 1.0f);
    const auto held = h.render (6000, { ProcessorHarness::noteOn (0, 45) });
    h.set ("osc1DcwSustain", 0.3f);
    const auto released = h.render (6000, { ProcessorHarness::noteOff (1000, 45) });
    h.set ("mod1Source", 6.0f);   // osc 1 DCW envelope
    h.set ("mod1Dest", 1.0f);     // cutoff
    h.set ("mod1Amount", 0.8f);
    const auto heard = h.render (12000);

    expectPartsAsRecorded ({ audiochecksum::of (held), audiochecksum::of (released), audiochecksum::of (heard) },
                           { 0x57ede551e81962dfull, 0x5ada7f5654ba898cull, 0x8a42f85491d509a3ull });
}

// The LFO's rate ramps while the host hands one sample at a time, so that every chunk's first
// sample already stands where the chunk ends: the LFO still takes each step of the ramp on the
// sample it is reached.
TEST (VoiceMatrixOrder, LfoRateRampInOneSampleBlocks)
{
    ProcessorHarness h;
    h.set ("lfo1Depth", 1.0f);
    h.set ("lfo1Rate", 1.0f);
    h.set ("mod1Source", 5.0f);   // LFO
    h.set ("mod1Dest", 7.0f);     // pitch
    h.set ("mod1Amount", 0.25f);
    const auto before = h.render (4800, { ProcessorHarness::noteOn (0, 45) }, 1);
    h.set ("lfo1Rate", 15.0f);
    const auto ramp = h.render (9600, {}, 1);

    expectPartsAsRecorded ({ audiochecksum::of (before), audiochecksum::of (ramp) }, { 0x3a6321df167952cbull, 0x02e66dbd34212c73ull });
}
