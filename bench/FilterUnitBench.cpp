// Cost of the voice filter per host sample: two channels, two oversampled steps
// each, with the engine's per-sample settings written first.
#include "core/dsp/FilterUnit.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

using namespace orvanth::dsp;

namespace
{
constexpr double hostRate = 48000.0;
constexpr int hostBlock = 512;

enum class Cutoff { steady, moving };

void runFilter (benchmark::State& state, int model, Cutoff cutoff, int modelChangeInterval)
{
    std::array<FilterUnit, 2> units;
    for (auto& u : units)
    {
        // Each host sample runs two process calls per unit, so the unit is reset at twice the host
        // rate; the fade length is 5 ms there, lround (96000 x 0.005) = 480 samples.
        u.reset (2.0 * hostRate, (int) std::lround (2.0 * hostRate * 0.005));
        u.setModelWithoutFade (model);
        u.setResonance (1.0f);
    }
    // Opposite offsets of half an octave give the two channels differently spread phase allpasses.
    units[0].setStereoOffset (-0.5f);
    units[1].setStereoOffset (0.5f);

    std::array<float, hostBlock> cutoffs {};
    // The moving sweep rises from 200 Hz at i = 0 to about 200 x e^3, near 4000 Hz, at i = 511, so
    // every call retunes; the steady 1200 Hz makes each setCutoff after the first return at once.
    for (int i = 0; i < hostBlock; ++i)
        cutoffs[(size_t) i] = cutoff == Cutoff::moving ? 200.0f * std::exp (3.0f * (float) i / hostBlock) : 1200.0f;

    float x = 0.1f, sum = 0.0f;
    int nextModel = model, sampleCount = 0;
    std::int64_t samples = 0;

    for (auto _ : state)
    {
        for (int i = 0; i < hostBlock; ++i)
        {
            // sampleCount runs on across blocks; a change every 64 host samples is 128 unit
            // samples, shorter than the 480-sample fade, so a fade is always running and two
            // models are processed.
            if (modelChangeInterval > 0 && ++sampleCount % modelChangeInterval == 0)
            {
                nextModel = (nextModel + 1) % FilterUnit::numModels;
                for (auto& u : units)
                    u.changeModel (nextModel);
            }

            for (auto& u : units)
            {
                u.setCutoff (cutoffs[(size_t) i]);
                u.setResonance (0.9f);
                sum += u.process (x);
                sum += u.process (-x);
            }
            x = -x * 0.999f + 0.05f;
        }
        samples += hostBlock;
    }

    benchmark::DoNotOptimize (sum);
    state.counters["ns/host sample"] = benchmark::Counter ((double) samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void filterSteady (benchmark::State& state) { runFilter (state, (int) state.range (0), Cutoff::steady, 0); }
void filterMovingCutoff (benchmark::State& state) { runFilter (state, (int) state.range (0), Cutoff::moving, 0); }
void filterModelEvery64 (benchmark::State& state) { runFilter (state, FilterUnit::diodeModel, Cutoff::moving, 64); }
} // namespace

BENCHMARK (filterSteady)->DenseRange (0, FilterUnit::numModels - 1)->Unit (benchmark::kMicrosecond);
BENCHMARK (filterMovingCutoff)->DenseRange (0, FilterUnit::numModels - 1)->Unit (benchmark::kMicrosecond);
BENCHMARK (filterModelEvery64)->Unit (benchmark::kMicrosecond);
