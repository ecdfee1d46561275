#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <memory>

/** Renders a preset through the real processor as one held and released note
    and measures the result; shared by the preset audit and the render tool. */
namespace presetrender
{
/** One audition: which note, how hard, how long it is held and how long the tail is kept. */
struct Settings
{
    int note = 48;
    int velocity = 100;
    double holdSeconds = 1.5;
    double tailSeconds = 3.0;
    double sampleRate = 48000.0;
    int blockSize = 512;
};

/** Measurements of one render; levels in dBFS, times in seconds. */
struct Analysis
{
    bool finite = true;
    double peakDb = -200.0;
    /** Root mean square over the held part, both channels. */
    double heldRmsDb = -200.0;
    /** Loudest 400 ms of the render, K-weighted (as in loudness metering), in LUFS. */
    double loudness = -200.0;
    /** Magnitude-weighted mean frequency of the held part. */
    double centroidHz = 0.0;
    /** From the note-on until the 10 ms envelope first comes within 1 dB of its maximum. */
    double attackSeconds = 0.0;
    /** From the note-off until the 10 ms envelope falls 60 dB below its maximum (or below
        -90 dBFS); negative when that never happens within the tail. */
    double decaySeconds = -1.0;
    /** From the note-off until the output is exactly zero for good; negative when it never is. */
    double silentAfterSeconds = -1.0;
    /** Loudest 10 ms window of the held part's last quarter: is it still sounding? */
    double heldEndDb = -200.0;
};

/** Audition note and lengths fitting a manifest category (basses low, leads and
    plucks mid, bells high); the file name picks out the few exceptions. */
Settings auditionFor (const juce::String& categoryId, const juce::String& fileName);

/** The preset's XML: an embedded preset by file name ("reese_classic.xml"), else a file path. */
std::unique_ptr<juce::XmlElement> findPreset (const juce::String& nameOrPath);

/** A fresh processor (which starts from the initial preset), the preset applied, one
    note held for `holdSeconds` and released, then `tailSeconds` more. */
juce::AudioBuffer<float> render (const juce::XmlElement& preset, const Settings& settings);

/** Measures a render made with these settings. */
Analysis analyse (const juce::AudioBuffer<float>& audio, const Settings& settings);

/** One line per 100 ms: time, level (dBFS), spectral centroid and zero-crossing pitch. */
juce::String trace (const juce::AudioBuffer<float>& audio, const Settings& settings);

/** Writes a 24-bit WAV file; false on failure. */
bool writeWav (const juce::AudioBuffer<float>& audio, double sampleRate, const juce::File& file);

/** Column titles and one row of the measurement table. */
juce::String tableHeader();
juce::String tableRow (const juce::String& name, const Settings& settings, const Analysis& analysis);
} // namespace presetrender
