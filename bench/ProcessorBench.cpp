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

void initialPreset (benchmark::State& state) { runCase (state, noSetup, heldNote(), {}); }
void notes (benchmark::State& state) { runCase (state, noSetup, {}, notePattern()); }
void idle (benchmark::State& state) { runCase (state, noSetup, {}, {}); }
} // namespace

BENCHMARK (initialPreset)->Unit (benchmark::kMicrosecond);
BENCHMARK (notes)->Unit (benchmark::kMicrosecond);
BENCHMARK (idle)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
