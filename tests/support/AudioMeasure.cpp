/*
 * Measures rendered samples: level (RMS, peak, onset, finiteness), pitch from zero crossings, the
 * level of one frequency through a windowed Goertzel filter, and band power from averaged,
 * overlapping FFT frames. bandPowerDb reads a spectrum made by averagePowerSpectrum.
 */
#include "support/AudioMeasure.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace measure
{
double rms (const float* data, int numSamples)
{
    // Empty input gives 0 instead of a division by zero; the sum is taken in double.
    if (numSamples <= 0)
        return 0.0;

    double sum = 0.0;
    for (int i = 0; i < numSamples; ++i)
        sum += (double) data[i] * (double) data[i];
    return std::sqrt (sum / numSamples);
}

float peak (const float* data, int numSamples)
{
    float p = 0.0f;
    for (int i = 0; i < numSamples; ++i)
        p = std::max (p, std::abs (data[i]));
    return p;
}

int firstNonZero (const float* data, int numSamples, float threshold)
{
    for (int i = 0; i < numSamples; ++i)
        if (std::abs (data[i]) > threshold)
            return i;
    return -1;
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const float* d = buffer.getReadPointer (ch);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (d[i]))
                return false;
    }
    return true;
}

double frequency (const float* data, int numSamples, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;

    for (int i = 1; i < numSamples; ++i)
    {
        if (data[i - 1] < 0.0f && data[i] >= 0.0f)
        {
            // Linear interpolation between the two samples: -0.25 then 0.75 at i = 10 gives a
            // crossing at 9 + 0.25 / 1.0 = 9.25.
            const double t = (i - 1) + (double) -data[i - 1] / ((double) data[i] - (double) data[i - 1]);
            // The first crossing only sets the origin, and each later crossing adds one whole
            // period. For example, crossings at 10 and 490 with five periods between them give 5 x
            // 48000 / 480 = 500 Hz at 48 kHz. Fewer than two crossings give 0.
            if (first < 0.0)
                first = t;
            else
                ++crossings;
            last = t;
        }
    }

    if (crossings == 0)
        return 0.0;

    return crossings * sampleRate / (last - first);
}

double dbAtFrequency (const float* data, int numSamples, double sampleRate, double hz)
{
    const double w = 2.0 * juce::MathConstants<double>::pi * hz / sampleRate;
    const double coeff = 2.0 * std::cos (w);
    double s1 = 0.0, s2 = 0.0, windowSum = 0.0;

    for (int i = 0; i < numSamples; ++i)
    {
        const double window = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / (numSamples - 1));
        windowSum += window;
        const double s = data[i] * window + coeff * s1 - s2;
        s2 = s1;
        s1 = s;
    }

    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    // The factor 2 and the division by the window's sum scale the result so that a sine of
    // amplitude A at exactly hz reads close to A. The max keeps a power that rounding has made
    // slightly negative out of the square root.
    const double amplitude = 2.0 * std::sqrt (std::max (power, 0.0)) / windowSum;
    return toDb (amplitude);
}

std::vector<double> averagePowerSpectrum (const float* data, int numSamples, int fftOrder)
{
    const int size = 1 << fftOrder;
    std::vector<double> power ((size_t) size / 2 + 1, 0.0);
    if (numSamples < size)
        return power;

    std::vector<float> window ((size_t) size);
    for (int i = 0; i < size; ++i)
        window[(size_t) i] = (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / size));

    juce::dsp::FFT fft (fftOrder);
    // The buffer is twice the frame size because JUCE's frequency-only transform works in place
    // over that length; the back half is zeroed for every frame.
    std::vector<float> frame ((size_t) size * 2);
    int frames = 0;

    // Each frame starts half a frame after the last: 10000 samples at order 12 (4096) give frames
    // at 0, 2048 and 4096.
    for (int start = 0; start + size <= numSamples; start += size / 2, ++frames)
    {
        for (int i = 0; i < size; ++i)
            frame[(size_t) i] = data[start + i] * window[(size_t) i];
        std::fill (frame.begin() + size, frame.end(), 0.0f);

        fft.performFrequencyOnlyForwardTransform (frame.data());
        for (size_t bin = 0; bin < power.size(); ++bin)
            power[bin] += (double) frame[bin] * (double) frame[bin];
    }

    for (auto& p : power)
        p /= frames;
    return power;
}

double bandPowerDb (const std::vector<double>& spectrum, double sampleRate, double lowHz, double highHz)
{
    if (spectrum.size() < 2 || sampleRate <= 0.0)
        return toDb (0.0);

    // The bin spacing is rate / frame size: 2049 bins at 48 kHz give 48000 / 4096, about 11.7 Hz.
    const double binHz = sampleRate / (2.0 * (double) (spectrum.size() - 1));
    // Bin 0 (DC) is never counted, and ceil and floor keep only bins whose frequency lies inside
    // the band. A band narrower than one bin returns the floor.
    const int lowBin = std::max (1, (int) std::ceil (lowHz / binHz));
    const int highBin = std::min ((int) spectrum.size() - 1, (int) std::floor (highHz / binHz));
    if (highBin < lowBin)
        return toDb (0.0);

    double sum = 0.0;
    for (int bin = lowBin; bin <= highBin; ++bin)
        sum += spectrum[(size_t) bin];

    // The bins hold power, so the conversion uses 10 log10; the lower bound keeps a silent band at
    // -300 dB instead of minus infinity.
    return 10.0 * std::log10 (std::max (sum / (highBin - lowBin + 1), 1.0e-30));
}

double toDb (double gain, double floorDb)
{
    return gain > 0.0 ? std::max (floorDb, 20.0 * std::log10 (gain)) : floorDb;
}
} // namespace measure
