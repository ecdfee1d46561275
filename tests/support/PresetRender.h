#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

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
    /** A second note pressed over the first at `secondNoteSeconds` (none when negative);
        both are released together. */
    int secondNote = -1;
    double secondNoteSeconds = 0.0;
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
    /** From the note-on until the 10 ms envelope first comes within 3 dB of its maximum. */
    double attackSeconds = 0.0;
    /** While held: from the loudest 10 ms window until the envelope is 20 dB below it;
        negative for a sound that does not fall that far before the release. */
    double decaySeconds = -1.0;
    /** From the note-off until the 10 ms envelope falls 60 dB below its maximum (or below
        -90 dBFS); negative when that never happens within the tail. */
    double releaseSeconds = -1.0;
    /** From the note-off until the output is exactly zero for good; negative when it never is. */
    double silentAfterSeconds = -1.0;
    /** Loudest 10 ms window while the note is held. */
    double heldMaximumDb = -200.0;

    /** The render in 100 ms steps. */
    struct Frame
    {
        double seconds = 0.0, levelDb = -200.0, centroidHz = 0.0, pitchHz = 0.0, sideDb = -200.0;
    };
    std::vector<Frame> frames;

    /** Largest minus smallest frame level between two times (seconds), in dB. */
    double levelSwingDb (double from, double to) const;
    /** Mean of the frames' centroids or zero-crossing pitches between two times. */
    double meanCentroidHz (double from, double to) const;
    double meanPitchHz (double from, double to) const;
};

/** Audition note and lengths fitting a manifest category (basses low, leads and
    plucks mid, bells high); the file name picks out the few exceptions. */
Settings auditionFor (const juce::String& categoryId, const juce::String& fileName);

/** The preset's XML: an embedded preset by file name ("reese_classic.xml"), else a file path. */
std::unique_ptr<juce::XmlElement> findPreset (const juce::String& nameOrPath);

/** A fresh processor (which starts from the initial preset), `loadedBefore` applied when
    given, then the preset, one note held for `holdSeconds` and released, then `tailSeconds` more. */
juce::AudioBuffer<float> render (const juce::XmlElement& preset, const Settings& settings,
                                 const juce::XmlElement* loadedBefore = nullptr);

/** Measures a render made with these settings. */
Analysis analyse (const juce::AudioBuffer<float>& audio, const Settings& settings);

/** One line per frame: time, level (dBFS), spectral centroid, zero-crossing pitch and side level. */
juce::String trace (const Analysis& analysis);

/** Writes a 24-bit WAV file; false on failure. */
bool writeWav (const juce::AudioBuffer<float>& audio, double sampleRate, const juce::File& file);

/** Column titles and one row of the measurement table. */
juce::String tableHeader();
juce::String tableRow (const juce::String& name, const Settings& settings, const Analysis& analysis);
} // namespace presetrender
