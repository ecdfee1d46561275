/*
 * Measures the gain of a per-sample process with stepped sines. Each frequency runs a settling
 * stretch that lets the process's transient pass, then a Goertzel comparison of output with input.
 */
#include "support/FrequencyResponse.h"

#include "support/AudioMeasure.h"

#include <cmath>

namespace measure
{
double sineGainDb (const SampleProcess& process, double sampleRate, double hz, float amplitude,
                   int settleSamples, int measureSamples)
{
    const double step = 2.0 * 3.141592653589793 * hz / sampleRate;
    std::vector<float> in ((size_t) measureSamples), out ((size_t) measureSamples);

    for (int i = 0; i < settleSamples + measureSamples; ++i)
    {
        const float x = amplitude * (float) std::sin (step * i);
        const float y = process (x);
        if (i >= settleSamples)
        {
            in[(size_t) (i - settleSamples)] = x;
            out[(size_t) (i - settleSamples)] = y;
        }
    }

    // Input and output are measured the same way, so the window's effect cancels in the
    // difference.
    return dbAtFrequency (out.data(), measureSamples, sampleRate, hz)
         - dbAtFrequency (in.data(), measureSamples, sampleRate, hz);
}

std::vector<double> logFrequencies (double lowest, double highest, int count)
{
    std::vector<double> result;
    for (int i = 0; i < count; ++i)
        result.push_back (count > 1 ? lowest * std::pow (highest / lowest, (double) i / (count - 1)) : lowest);
    return result;
}

std::vector<double> sweepGainDb (const std::function<SampleProcess()>& makeProcess, double sampleRate,
                                 const std::vector<double>& frequencies, float amplitude,
                                 int settleSamples, int measureSamples)
{
    std::vector<double> result;
    for (double hz : frequencies)
        result.push_back (sineGainDb (makeProcess(), sampleRate, hz, amplitude, settleSamples, measureSamples));
    return result;
}
} // namespace measure
