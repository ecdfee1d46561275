// Realtime factor of the processor at 48 kHz: how many seconds of audio one
// second of one core renders, driven through processBlock with MIDI.
#include "core/OrvanthAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace
{
constexpr double benchRate = 48000.0;
constexpr int benchBlock = 512;

struct BenchProcessor
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<OrvanthAudioProcessor> processor = std::make_unique<OrvanthAudioProcessor>();
    juce::AudioBuffer<float> buffer { 2, benchBlock };
    juce::MidiBuffer midi;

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

void runCase (benchmark::State& state, const std::function<void (BenchProcessor&)>& setup, bool holdNote)
{
    BenchProcessor b;
    setup (b);

    if (holdNote)
    {
        b.midi.addEvent (juce::MidiMessage::noteOn (1, 45, (juce::uint8) 100), 0);
        b.processor->processBlock (b.buffer, b.midi);
        b.midi.clear();
    }

    std::int64_t samples = 0;
    for (auto _ : state)
    {
        b.processor->processBlock (b.buffer, b.midi);
        benchmark::DoNotOptimize (b.buffer.getReadPointer (0));
        samples += benchBlock;
    }

    state.counters["realtime"] = benchmark::Counter ((double) samples / benchRate, benchmark::Counter::kIsRate);
    state.counters["ns/sample"] = benchmark::Counter ((double) samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void initialPreset (benchmark::State& state)
{
    runCase (state, [] (BenchProcessor&) {}, true);
}

void idle (benchmark::State& state)
{
    runCase (state, [] (BenchProcessor&) {}, false);
}
} // namespace

BENCHMARK (initialPreset)->Unit (benchmark::kMicrosecond);
BENCHMARK (idle)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
