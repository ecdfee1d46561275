// Cost of the drive and signal chain per host sample (two channels, two oversampled steps
// each, the engine's per-sample settings written first) and of the noise source. The filter
// stage is a pass-through here: the filter has its own benchmark.
#include "core/dsp/NoiseSource.h"
#include "core/dsp/SignalChain.h"

#include <benchmark/benchmark.h>

#include <cstdint>

using namespace orvanth::dsp;

namespace
{
constexpr double hostRate = 48000.0;
constexpr int hostBlock = 512;

// Filter stage that does no work: process returns its input, so the timings cover the drive and
// the rest of the chain only.
struct PassThroughStage
{
    void reset (double, int) {}
    void clearState() {}
    float process (float x) { return x; }
};

void runChain (benchmark::State& state, int mode, bool moving, int switchInterval)
{
    SignalChain<PassThroughStage> chain;
    chain.prepare (hostRate);
    chain.setDriveMode (mode, false);

    // Fixed settings for the steady case; setHostSampleSettings writes them every host sample
    // either way, as the engine's per-sample settings.
    ChainSettings s;
    s.driveDb = 12.0f;
    s.autoMakeup = true;
    s.feedbackAmount = 0.6f;
    s.feedbackToneHz = 3000.0f;

    float x = 0.1f, sum = 0.0f;
    int count = 0, switches = 0;
    std::int64_t samples = 0;

    for (auto _ : state)
    {
        for (int i = 0; i < hostBlock; ++i)
        {
            // switches drives three settings at once: the mode cycles through all numModes,
            // position follows bit 0 and routing bit 1, so switches 1, 2, 3, 4 give
            // position/routing 1/0, 0/1, 1/1, 0/0.
            if (switchInterval > 0 && ++count % switchInterval == 0)
            {
                ++switches;
                chain.setDriveMode (switches % DriveUnit::numModes, true);
                chain.setDrivePosition (switches & 1, true);
                chain.setSubRouting ((switches >> 1) & 1, true);
            }

            if (moving)
            {
                // Across one block drive rises from 6 dB to 6 + 6 x 511 / 512, about 11.99 dB, and
                // the tone from 2000 to 2511 Hz, so each host sample brings new values.
                s.driveDb = 6.0f + 6.0f * (float) i / hostBlock;
                s.feedbackToneHz = 2000.0f + (float) i;
            }
            chain.setHostSampleSettings (s);

            // Two process calls per host sample, the two oversampled steps; x advances inside the
            // loop so each step sees a new input.
            for (int step = 0; step < 2; ++step)
            {
                float l = 0.0f, r = 0.0f;
                chain.process (x, -x, 0.5f * x, 0.5f * x, l, r);
                sum += l + r;
                x = -x * 0.999f + 0.05f;
            }
        }
        samples += hostBlock;
    }

    // Using sum keeps the processed samples from being optimised away; the inverted rate counter
    // turns host samples per second into time per host sample.
    benchmark::DoNotOptimize (sum);
    state.counters["ns/host sample"] = benchmark::Counter ((double) samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void chainSteady (benchmark::State& state) { runChain (state, (int) state.range (0), false, 0); }
void chainMovingSettings (benchmark::State& state) { runChain (state, (int) state.range (0), true, 0); }
void chainSwitchEvery64 (benchmark::State& state) { runChain (state, DriveUnit::diode, true, 64); }

void noise (benchmark::State& state)
{
    // Each channel draws from its own seed; the colour index 0..2 comes from the benchmark range.
    NoiseSource left, right;
    left.prepare (hostRate, NoiseSource::leftSeed);
    right.prepare (hostRate, NoiseSource::rightSeed);
    left.setColour ((int) state.range (0));
    right.setColour ((int) state.range (0));

    float sum = 0.0f;
    std::int64_t samples = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < hostBlock; ++i)
            for (int draw = 0; draw < 3; ++draw) // one post-chain and two pre-chain draws per host sample
                sum += left.next() + right.next();
        samples += hostBlock;
    }

    benchmark::DoNotOptimize (sum);
    state.counters["ns/host sample"] = benchmark::Counter ((double) samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (chainSteady)->DenseRange (0, DriveUnit::numModes - 1)->Unit (benchmark::kMicrosecond);
BENCHMARK (chainMovingSettings)->DenseRange (0, DriveUnit::numModes - 1)->Unit (benchmark::kMicrosecond);
BENCHMARK (chainSwitchEvery64)->Unit (benchmark::kMicrosecond);
BENCHMARK (noise)->DenseRange (0, 2)->Unit (benchmark::kMicrosecond);
