// Realtime factor of the processor at 48 kHz: how many seconds of audio one
// second of one core renders, driven through processBlock with MIDI.
#include "core/OrvanthAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{
constexpr double benchRate = 48000.0;
constexpr int benchBlock = 512;

struct BenchProcessor
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<OrvanthAudioProcessor> processor = std::make_unique<OrvanthAudioProcessor>();
    juce::AudioBuffer<float> buffer { 2, benchBlock };

    BenchProcessor()
    {
        processor->setRateAndBufferSizeDetails (benchRate, benchBlock);
        processor->prepareToPlay (benchRate, benchBlock);
    }

    void set (const juce::String& id, float value)
    {
        auto* p = processor->parameterTree.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }
};

/** One held note from the first block on, then blocks without MIDI. */
std::vector<juce::MidiBuffer> heldNote()
{
    std::vector<juce::MidiBuffer> blocks (1);
    blocks[0].addEvent (juce::MidiMessage::noteOn (1, 45, (juce::uint8) 100), 0);
    return blocks;
}

/** Eight blocks of MIDI played in a loop: overlapping notes (a legato walk and
    its return to the held note), a release into silence, pitch bend and
    controllers, each at its own sample position. */
std::vector<juce::MidiBuffer> notePattern()
{
    std::vector<juce::MidiBuffer> blocks (8);
    blocks[0].addEvent (juce::MidiMessage::noteOn (1, 45, (juce::uint8) 100), 0);
    blocks[1].addEvent (juce::MidiMessage::noteOn (1, 52, (juce::uint8) 90), 200);
    blocks[1].addEvent (juce::MidiMessage::pitchWheel (1, 10000), 300);
    blocks[2].addEvent (juce::MidiMessage::noteOff (1, 52), 64);
    blocks[2].addEvent (juce::MidiMessage::controllerEvent (1, 1, 90), 400);
    blocks[3].addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 120), 17);
    blocks[3].addEvent (juce::MidiMessage::channelPressureChange (1, 60), 256);
    blocks[4].addEvent (juce::MidiMessage::noteOff (1, 45), 100);
    blocks[4].addEvent (juce::MidiMessage::pitchWheel (1, 8192), 480);
    blocks[5].addEvent (juce::MidiMessage::noteOff (1, 57), 333);
    blocks[7].addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 70), 500);
    blocks[7].addEvent (juce::MidiMessage::noteOff (1, 40), 511);
    return blocks;
}

/** Runs processBlock over and over. `intro` blocks are played once before
    timing starts; `loop` blocks (if any) are cycled through while timing. */
void runCase (benchmark::State& state, const std::function<void (BenchProcessor&)>& setup,
              std::vector<juce::MidiBuffer> intro, std::vector<juce::MidiBuffer> loop)
{
    BenchProcessor b;
    setup (b);

    for (auto& midi : intro)
        b.processor->processBlock (b.buffer, midi);

    if (loop.empty())
        loop.resize (1);

    std::int64_t samples = 0;
    std::size_t next = 0;
    for (auto _ : state)
    {
        b.processor->processBlock (b.buffer, loop[next]);
        benchmark::DoNotOptimize (b.buffer.getReadPointer (0));
        next = (next + 1) % loop.size();
        samples += benchBlock;
    }

    state.counters["realtime"] = benchmark::Counter ((double) samples / benchRate, benchmark::Counter::kIsRate);
    state.counters["ns/sample"] = benchmark::Counter ((double) samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void noSetup (BenchProcessor&) {}

/** The "init clean" values that differ from the parameter defaults. */
void initialPresetSetup (BenchProcessor& b)
{
    b.set ("ampRelease", 0.18f);
    b.set ("mod1Amount", 0.4f);
}

/** Everything that costs at once: morph on both oscillators at full DCW with sync, the
    phase-distortion sub, pink noise, diode drive with feedback, the diode filter at full
    resonance, hertz detune with beat, drift, a synced sample-and-hold LFO and all four
    matrix slots in use. */
void worstSteadySetup (BenchProcessor& b)
{
    initialPresetSetup (b);
    b.set ("osc2Level", 0.0f);
    b.set ("pdMorphAmount", 0.6f);
    b.set ("osc1DcwDepth", 1.0f);
    b.set ("osc2DcwDepth", 1.0f);
    b.set ("osc1DcwSustain", 1.0f);
    b.set ("osc2DcwSustain", 1.0f);
    b.set ("osc1Wave", 5.0f);
    b.set ("osc2Wave", 9.0f);
    b.set ("syncOsc2", 1.0f);
    b.set ("subMode", 1.0f);
    b.set ("subWave", 6.0f);
    b.set ("subDcwDepth", 1.0f);
    b.set ("subLevel", -6.0f);
    b.set ("noiseLevel", -24.0f);
    b.set ("noiseColour", 1.0f);
    b.set ("noiseRouting", 0.5f);
    b.set ("driveMode", 1.0f);
    b.set ("drive", 12.0f);
    b.set ("driveAutoMakeup", 1.0f);
    b.set ("feedbackAmount", 0.6f);
    b.set ("filterModel", 1.0f);
    b.set ("filterReso", 1.0f);
    b.set ("filterCutoff", 2000.0f);
    b.set ("filterEnvAmount", 12.0f);
    b.set ("detuneMode", 1.0f);
    b.set ("osc2DetuneHz", 3.0f);
    b.set ("reeseBeat", 2.0f);
    b.set ("stereoWidth", 0.5f);
    b.set ("oscDrift", 0.5f);
    b.set ("lfo1Sync", 1.0f);
    b.set ("lfo1Shape", 3.0f);
    b.set ("lfo1Depth", 1.0f);
    b.set ("mod2Source", 5.0f);   // lfo 1 -> cutoff
    b.set ("mod2Dest", 1.0f);
    b.set ("mod2Amount", 0.3f);
    b.set ("mod3Source", 11.0f);  // smooth random -> pitch
    b.set ("mod3Dest", 7.0f);
    b.set ("mod3Amount", 0.02f);
    b.set ("mod4Source", 12.0f);  // beat phase -> osc 1 dcw
    b.set ("mod4Dest", 4.0f);
    b.set ("mod4Amount", -0.3f);
}

void initialPreset (benchmark::State& state) { runCase (state, initialPresetSetup, heldNote(), {}); }
void notes (benchmark::State& state) { runCase (state, initialPresetSetup, {}, notePattern()); }
void worstSteady (benchmark::State& state) { runCase (state, worstSteadySetup, heldNote(), {}); }
void idle (benchmark::State& state) { runCase (state, noSetup, {}, {}); }

/** The worst steady state with filter model, drive mode, drive position and sub routing
    switched between blocks of 64 samples, so their cross-fades run all the time. */
void worstSwitching (benchmark::State& state)
{
    constexpr int switchBlock = 64;
    BenchProcessor b;
    worstSteadySetup (b);

    auto held = heldNote();
    b.processor->processBlock (b.buffer, held[0]);

    auto& tree = b.processor->parameterTree;
    juce::AudioProcessorParameter* switched[] = { tree.getParameter ("filterModel"), tree.getParameter ("driveMode"),
                                                  tree.getParameter ("drivePosition"), tree.getParameter ("subRouting") };
    const int steps[] = { 4, 3, 2, 2 };

    juce::AudioBuffer<float> buffer (2, switchBlock);
    juce::MidiBuffer midi;
    std::int64_t samples = 0;
    int turn = 0;
    for (auto _ : state)
    {
        ++turn;
        for (int p = 0; p < 4; ++p)
            switched[p]->setValueNotifyingHost ((float) ((turn + p) % steps[p]) / (float) (steps[p] - 1));

        b.processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        samples += switchBlock;
    }

    state.counters["realtime"] = benchmark::Counter ((double) samples / benchRate, benchmark::Counter::kIsRate);
    state.counters["ns/sample"] = benchmark::Counter ((double) samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (initialPreset)->Unit (benchmark::kMicrosecond);
BENCHMARK (notes)->Unit (benchmark::kMicrosecond);
BENCHMARK (worstSteady)->Unit (benchmark::kMicrosecond);
BENCHMARK (worstSwitching)->Unit (benchmark::kMicrosecond);
BENCHMARK (idle)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
