#pragma once

#include <functional>
#include <vector>

/** Stepped sine sweeps through any per-sample process, for filters and shapers. */
namespace measure
{
/** One sample in, one sample out; the process keeps its own state between calls. */
using SampleProcess = std::function<float (float)>;

/** Gain in dB of a process at one frequency: a sine of the given amplitude runs
    through it for `settleSamples`, then input and output are compared over
    `measureSamples` (Goertzel, Hann window). */
double sineGainDb (const SampleProcess& process, double sampleRate, double hz, float amplitude = 0.1f,
                   int settleSamples = 8192, int measureSamples = 16384);

/** `count` frequencies spaced evenly on a log scale from `lowest` to `highest`. */
std::vector<double> logFrequencies (double lowest, double highest, int count);

/** Gains in dB at each frequency; `makeProcess` supplies a fresh process for each step. */
std::vector<double> sweepGainDb (const std::function<SampleProcess()>& makeProcess, double sampleRate,
                                 const std::vector<double>& frequencies, float amplitude = 0.1f,
                                 int settleSamples = 8192, int measureSamples = 16384);
} // namespace measure
