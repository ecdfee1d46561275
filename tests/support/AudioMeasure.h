#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** Measurements on rendered audio, shared by all tests. */
namespace measure
{
/** Root mean square of a run of samples. */
double rms (const float* data, int numSamples);
/** Largest absolute sample. */
float peak (const float* data, int numSamples);
/** Index of the first sample whose magnitude exceeds the threshold, or -1. */
int firstNonZero (const float* data, int numSamples, float threshold = 0.0f);
/** True when every sample is finite. */
bool allFinite (const juce::AudioBuffer<float>& buffer);
/** Fundamental frequency from interpolated rising zero crossings, in Hz. */
double frequency (const float* data, int numSamples, double sampleRate);
/** Level in dB of one frequency component (Goertzel, Hann window). */
double dbAtFrequency (const float* data, int numSamples, double sampleRate, double hz);
/** Averaged power spectrum for noise, where one transform is too ragged: Hann-windowed,
    half-overlapping frames of 2^fftOrder samples; bin k lies at k x rate / 2^fftOrder Hz. */
std::vector<double> averagePowerSpectrum (const float* data, int numSamples, int fftOrder = 12);
/** Mean power (dB) of the bins of such a spectrum between two frequencies. */
double bandPowerDb (const std::vector<double>& spectrum, double sampleRate, double lowHz, double highHz);
/** Decibels of a linear gain, with a floor. */
double toDb (double gain, double floorDb = -200.0);
} // namespace measure
