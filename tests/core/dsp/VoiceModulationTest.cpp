// Modulation heard on the rendered voice: wheel to pitch, velocity to amp, the synced LFO's
// period at the tempo, and the live slot outputs the editor polls.
#include "support/AudioMeasure.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double rate = 48000.0;

double frequencyBetween (const juce::AudioBuffer<float>& out, double from, double to)
{
    const int first = (int) (from * rate);
    // Frequency of channel 0 between two times in seconds; for example, 0.2 to 1.0 s covers
    // samples 9600 to 47999.
    return measure::frequency (out.getReadPointer (0) + first, (int) (to * rate) - first, rate);
}

void route (ProcessorHarness& h, int slot, float source, float destination, float amount)
{
    // Slot 2 writes "mod2Source", "mod2Dest" and "mod2Amount".
    const auto n = juce::String (slot);
    h.set ("mod" + n + "Source", source);
    h.set ("mod" + n + "Dest", destination);
    h.set ("mod" + n + "Amount", amount);
}
} // namespace

TEST (VoiceModulation, WheelToPitchRaisesAnOctaveAndShowsOnItsSlot)
{
    ProcessorHarness h (rate, 512);
    route (h, 2, 3.0f, 7.0f, 0.25f);   // mod wheel -> pitch, 0.25 x 48 semitones
    const auto out = h.render ((int) rate, { { 0, juce::MidiMessage::controllerEvent (1, 1, 127) }, ProcessorHarness::noteOn (0, 57) });
    // 12 semitones above note 57 (220 Hz) gives 440 Hz; the wheel message is listed before the
    // note-on at the same sample.
    EXPECT_NEAR (frequencyBetween (out, 0.2, 1.0), 440.0, 0.5);
    // Index 1 holds slot 2, reading the full wheel times 0.25; index 2 (slot 3) has no route and
    // reads 0.
    EXPECT_FLOAT_EQ (h.engine().liveSlotOutputs[1].load(), 0.25f);
    EXPECT_EQ (h.engine().liveSlotOutputs[2].load(), 0.0f);
}

TEST (VoiceModulation, VelocityToAmpScalesTheLevel)
{
    auto level = [] (int velocity)
    {
        ProcessorHarness h (rate, 512);
        route (h, 1, 1.0f, 3.0f, 0.5f);   // velocity -> amp
        const auto out = h.renderNote (57, 0.3f, velocity);
        return measure::rms (out.getReadPointer (0) + 4800, 9600);
    };

    const double soft = level (1), loud = level (127);
    // Expected gain is 0.5 + 0.5 × velocity / 127, so velocity 1 gives about 0.5039 against 1 at
    // velocity 127.
    EXPECT_NEAR (soft / loud, 0.5 + 0.5 / 127.0, 0.01);
}

TEST (VoiceModulation, SyncedLfoFollowsTheDivisionAtTheTempo)
{
    // Square LFO to pitch, +-1 semitone; "lfoSyncBpm" 120 is the tempo without a host.
    for (int division : { 3, 0 })   // "1/4": 0.5 s per cycle; "1/1": 2 s
    {
        ProcessorHarness h (rate, 512);
        h.set ("lfo1Sync", 1.0f);
        h.set ("lfo1Shape", 2.0f);
        h.set ("lfo1Depth", 1.0f);
        auto* rateParameter = h.processor().parameterTree.getParameter ("lfo1Rate");
        // Division index as a position over nine steps: 3 gives 0.333 and 0 gives 0.
        rateParameter->setValueNotifyingHost ((float) division / 9.0f);
        // 1/48 of the 48-semitone range, so a square at full depth swings the pitch by ±1
        // semitone.
        route (h, 2, 5.0f, 7.0f, 1.0f / 48.0f);

        const double cycle = division == 3 ? 0.5 : 2.0;
        const auto out = h.render ((int) (1.2 * cycle * rate), { ProcessorHarness::noteOn (0, 69) });
        const double up = 440.0 * std::pow (2.0, 1.0 / 12.0), down = 440.0 * std::pow (2.0, -1.0 / 12.0);
        // The first half cycle sits a semitone up, the second a semitone down, and the next cycle
        // starts up again; each window keeps clear of the switching edges.
        EXPECT_NEAR (frequencyBetween (out, 0.1 * cycle, 0.45 * cycle), up, 1.0) << division;
        EXPECT_NEAR (frequencyBetween (out, 0.6 * cycle, 0.95 * cycle), down, 1.0) << division;
        EXPECT_NEAR (frequencyBetween (out, 1.05 * cycle, 1.19 * cycle), up, 1.5) << division;
    }
}
