// Realtime factor of the processor at 48 kHz: how many seconds of audio one
// second of one core renders, driven through processBlock with MIDI.
#include "core/processor/OrvanthAudioProcessor.h"
#include "support/BusyPatch.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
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

/** The "init clean" values that differ from the parameter defaults. */
void initialPresetSetup (BenchProcessor& b)
{
    b.set ("ampRelease", 0.18f);
    b.set ("mod1Amount", 0.4f);
}

/** The busy patch over the initial preset. */
void worstSteadySetup (BenchProcessor& b)
{
    initialPresetSetup (b);
    busypatch::apply ([&b] (const char* id, float value) { b.set (id, value); });
}

/** The measured cases. */
enum class Case { initialPreset, notes, worstSteady, worstSwitching, idle };

/** One case, set up and started: each step() renders one block of it. */
class CaseRunner
{
public:
    explicit CaseRunner (Case c) : which (c)
    {
        switch (which)
        {
            case Case::initialPreset: initialPresetSetup (b); break;
            case Case::notes:         initialPresetSetup (b); loop = notePattern(); break;
            case Case::worstSteady:
            case Case::worstSwitching: worstSteadySetup (b); break;
            case Case::idle:          break;
        }

        if (which == Case::initialPreset || which == Case::worstSteady || which == Case::worstSwitching)
            for (auto& midi : heldNote())
                b.processor->processBlock (b.buffer, midi);

        if (loop.empty())
            loop.resize (1);

        auto& tree = b.processor->parameterTree;
        switched = { tree.getParameter ("filterModel"), tree.getParameter ("driveMode"),
                     tree.getParameter ("drivePosition"), tree.getParameter ("subRouting") };
    }

    /** Renders the next block; returns its length in samples. */
    int step()
    {
        if (which == Case::worstSwitching)
        {
            // Filter model, drive mode, drive position and sub routing switch between blocks
            // of 64 samples, so their cross-fades run all the time.
            ++turn;
            for (size_t p = 0; p < switched.size(); ++p)
                switched[p]->setValueNotifyingHost ((float) ((turn + (int) p) % switchSteps[p]) / (float) (switchSteps[p] - 1));

            b.processor->processBlock (switchBuffer, loop[0]);
            benchmark::DoNotOptimize (switchBuffer.getReadPointer (0));
            return switchBlock;
        }

        b.processor->processBlock (b.buffer, loop[next]);
        benchmark::DoNotOptimize (b.buffer.getReadPointer (0));
        next = (next + 1) % loop.size();
        return benchBlock;
    }

private:
    static constexpr int switchBlock = 64;
    static constexpr std::array<int, 4> switchSteps { 4, 3, 2, 2 };

    Case which;
    BenchProcessor b;
    std::vector<juce::MidiBuffer> loop;
    std::size_t next = 0;
    std::array<juce::AudioProcessorParameter*, 4> switched {};
    juce::AudioBuffer<float> switchBuffer { 2, switchBlock };
    int turn = 0;
};

void runCase (benchmark::State& state, Case c)
{
    CaseRunner runner (c);
    std::int64_t samples = 0;
    for (auto _ : state)
        samples += runner.step();

    state.counters["realtime"] = benchmark::Counter ((double) samples / benchRate, benchmark::Counter::kIsRate);
    state.counters["ns/sample"] = benchmark::Counter ((double) samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void initialPreset (benchmark::State& state) { runCase (state, Case::initialPreset); }
void notes (benchmark::State& state) { runCase (state, Case::notes); }
void worstSteady (benchmark::State& state) { runCase (state, Case::worstSteady); }
void worstSwitching (benchmark::State& state) { runCase (state, Case::worstSwitching); }
void idle (benchmark::State& state) { runCase (state, Case::idle); }

/** Renders a fixed two seconds of one case, untimed: instruction counts under callgrind
    (`--toggle-collect='*processBlock*'`) repeat exactly from run to run, unlike timings. */
int renderFixed (const char* name)
{
    const std::pair<const char*, Case> cases[] = { { "initialPreset", Case::initialPreset }, { "notes", Case::notes },
                                                   { "worstSteady", Case::worstSteady }, { "worstSwitching", Case::worstSwitching },
                                                   { "idle", Case::idle } };
    constexpr int fixedSamples = 2 * (int) benchRate;

    for (const auto& [caseName, c] : cases)
    {
        if (std::strcmp (name, caseName) != 0)
            continue;

        CaseRunner runner (c);
        for (int samples = 0; samples < fixedSamples;)
            samples += runner.step();
        return 0;
    }

    std::fprintf (stderr, "unknown case '%s'\n", name);
    return 1;
}
} // namespace

BENCHMARK (initialPreset)->Unit (benchmark::kMicrosecond);
BENCHMARK (notes)->Unit (benchmark::kMicrosecond);
BENCHMARK (worstSteady)->Unit (benchmark::kMicrosecond);
BENCHMARK (worstSwitching)->Unit (benchmark::kMicrosecond);
BENCHMARK (idle)->Unit (benchmark::kMicrosecond);

/** `--render=<case>` renders that case for a fixed length without timing; anything else
    runs the benchmarks. */
int main (int argc, char** argv)
{
    constexpr const char* renderFlag = "--render=";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp (argv[i], renderFlag, std::strlen (renderFlag)) == 0)
            return renderFixed (argv[i] + std::strlen (renderFlag));

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
