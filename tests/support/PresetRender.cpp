/*
 * Auditions a preset through a fresh processor and measures what comes out. auditionFor picks the
 * note and lengths, findPreset fetches the XML from the embedded catalogue or from disk, and
 * render plays one held note (optionally with a second) followed by a tail. analyse turns that
 * buffer into peak, held RMS, K-weighted loudness, centroid, attack, decay, release and silence
 * times, plus 100 ms frames. trace, tableHeader and tableRow format an Analysis, and writeWav
 * saves a render. analyse needs the same Settings that render used, because the hold length and
 * rate locate the note-off.
 */
#include "support/PresetRender.h"

#include "core/presets/PresetCatalogue.h"
#include "support/AudioMeasure.h"
#include "support/ProcessorHarness.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace presetrender
{
namespace
{
// Seconds are turned into sample counts by truncation at the render's rate. At 48 kHz this gives a
// 480-sample envelope window, a 19200-sample loudness window stepped by 2400, and 4800-sample
// frames.
constexpr double envelopeWindowSeconds = 0.010;
constexpr double loudnessWindowSeconds = 0.400;
constexpr double loudnessHopSeconds = 0.050;
constexpr double attackWithinDb = 3.0;
constexpr double heldDecayDb = 20.0;
constexpr double releaseBelowMaximumDb = 60.0;
constexpr double releaseFloorDb = -90.0;
// Added to 10·log10 of the loudest K-weighted mean square to give the loudness figure.
constexpr double loudnessOffset = -0.691;
constexpr double frameSeconds = 0.100;
// Once past the note-off, the first frame quieter than this ends the frame list.
constexpr double silenceDb = -100.0;

// K-weighting: the loudness meters' high shelf and low-cut, as biquads for any rate.
constexpr double shelfHz = 1681.974450955533;
constexpr double shelfGainDb = 3.999843853973347;
constexpr double shelfQ = 0.7071752369554196;
constexpr double shelfBandExponent = 0.4996667741545416;
constexpr double lowCutHz = 38.13547087602444;
constexpr double lowCutQ = 0.5003270373238773;

// Transposed direct form II, with coefficients already divided by a0. z1 and z2 carry state from
// sample to sample, so one Biquad must see one channel's samples in order.
struct Biquad
{
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;

    double process (double x) noexcept
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

Biquad makeShelf (double rate)
{
    const double k = std::tan (juce::MathConstants<double>::pi * shelfHz / rate);
    // vh is the shelf's linear gain (about 1.585 for the 4 dB above), and vb is the gain at the
    // band edge that the exponent derives from it.
    const double vh = std::pow (10.0, shelfGainDb / 20.0);
    const double vb = std::pow (vh, shelfBandExponent);
    const double a0 = 1.0 + k / shelfQ + k * k;
    Biquad f;
    f.b0 = (vh + vb * k / shelfQ + k * k) / a0;
    f.b1 = 2.0 * (k * k - vh) / a0;
    f.b2 = (vh - vb * k / shelfQ + k * k) / a0;
    f.a1 = 2.0 * (k * k - 1.0) / a0;
    f.a2 = (1.0 - k / shelfQ + k * k) / a0;
    return f;
}

Biquad makeLowCut (double rate)
{
    const double k = std::tan (juce::MathConstants<double>::pi * lowCutHz / rate);
    const double a0 = 1.0 + k / lowCutQ + k * k;
    Biquad f;
    // The 1, −2, 1 numerator puts a double zero at DC, so a constant input decays to nothing after
    // the low-cut.
    f.b0 = 1.0;
    f.b1 = -2.0;
    f.b2 = 1.0;
    f.a1 = 2.0 * (k * k - 1.0) / a0;
    f.a2 = (1.0 - k / lowCutQ + k * k) / a0;
    return f;
}

/** Mean square of both channels in consecutive windows. */
std::vector<double> windowPowers (const juce::AudioBuffer<float>& audio, int window)
{
    // A trailing partial window is dropped. For example, 1000 samples in 480-sample windows give
    // two powers. The max (1, channels) guard avoids dividing by zero when there are no channels.
    std::vector<double> powers;
    const int channels = audio.getNumChannels();
    for (int start = 0; start + window <= audio.getNumSamples(); start += window)
    {
        double sum = 0.0;
        for (int ch = 0; ch < channels; ++ch)
        {
            const float* d = audio.getReadPointer (ch, start);
            for (int i = 0; i < window; ++i)
                sum += (double) d[i] * (double) d[i];
        }
        powers.push_back (sum / (window * std::max (1, channels)));
    }
    return powers;
}

// Silence maps to −200 rather than minus infinity, so later subtractions and comparisons stay
// finite.
double powerDb (double meanSquare) { return meanSquare > 0.0 ? 10.0 * std::log10 (meanSquare) : -200.0; }

double kWeightedLoudness (const juce::AudioBuffer<float>& audio, double rate)
{
    const int n = audio.getNumSamples();
    std::vector<double> summed ((size_t) n, 0.0);
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        // Fresh filters for each channel keep one channel's state out of the next. Filtered powers
        // are summed across channels, not averaged.
        auto shelf = makeShelf (rate);
        auto lowCut = makeLowCut (rate);
        const float* d = audio.getReadPointer (ch);
        for (int i = 0; i < n; ++i)
        {
            const double y = lowCut.process (shelf.process (d[i]));
            summed[(size_t) i] += y * y;
        }
    }

    const int window = (int) (loudnessWindowSeconds * rate);
    const int hop = (int) (loudnessHopSeconds * rate);
    double loudest = 0.0;
    // Windows overlap and only the loudest mean is kept. A render shorter than one window leaves
    // loudest at 0 and returns −200.
    for (int start = 0; start + window <= n; start += hop)
    {
        double sum = 0.0;
        for (int i = start; i < start + window; ++i)
            sum += summed[(size_t) i];
        loudest = std::max (loudest, sum / window);
    }
    return loudest > 0.0 ? loudnessOffset + 10.0 * std::log10 (loudest) : -200.0;
}

double spectralCentroid (const juce::AudioBuffer<float>& audio, int start, int length, double rate)
{
    std::vector<float> mono ((size_t) length);
    for (int i = 0; i < length; ++i)
    {
        float s = 0.0f;
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            s += audio.getSample (ch, start + i);
        // Averages the channels to mono before taking the spectrum.
        mono[(size_t) i] = s / (float) std::max (1, audio.getNumChannels());
    }

    const auto spectrum = measure::averagePowerSpectrum (mono.data(), length);
    if (spectrum.size() < 2)
        return 0.0;

    // Bins are taken to span 0 Hz to half the rate. For example, 513 bins at 48 kHz are 46.875 Hz
    // apart. The DC bin is skipped, and each bin is weighted by the square root of its power.
    const double binHz = rate / (2.0 * (double) (spectrum.size() - 1));
    double weighted = 0.0, total = 0.0;
    for (size_t bin = 1; bin < spectrum.size(); ++bin)
    {
        const double magnitude = std::sqrt (spectrum[bin]);
        weighted += magnitude * (double) bin * binHz;
        total += magnitude;
    }
    return total > 0.0 ? weighted / total : 0.0;
}
} // namespace

Settings auditionFor (const juce::String& categoryId, const juce::String& fileName)
{
    Settings s;
    if (categoryId.startsWith ("bass"))
        s.note = 36;
    else if (categoryId == "leads" || categoryId == "plucks" || categoryId == "percussion")
        s.note = 60;
    else if (categoryId == "textures")
    {
        s.note = 60;
        s.holdSeconds = 3.0;
    }
    else if (categoryId == "fx")
    {
        s.note = 48;
        s.holdSeconds = 2.0;
    }

    // Percussion already took the note-60 branch, which left the hold at its default, so the
    // shorter hold is set here.
    if (categoryId == "percussion")
        s.holdSeconds = 0.5;

    if (fileName == "bell_cosmic.xml" || fileName == "glass_crystal.xml" || fileName == "vibraphone.xml")
        s.note = 72;
    else if (fileName == "mallet_low.xml")
        s.note = 48;
    else if (fileName == "sub_drone.xml")
        s.holdSeconds = 3.0;

    s.tailSeconds = 5.0;
    return s;
}

std::unique_ptr<juce::XmlElement> findPreset (const juce::String& nameOrPath)
{
    // The embedded catalogue wins over any file of the same name. Relative paths are resolved
    // against the working directory, and a missing file gives null.
    if (auto embedded = orvanth::presets::loadPresetXml (nameOrPath))
        return embedded;

    const juce::File file = juce::File::isAbsolutePath (nameOrPath)
                                ? juce::File (nameOrPath)
                                : juce::File::getCurrentWorkingDirectory().getChildFile (nameOrPath);
    if (! file.existsAsFile())
        return nullptr;
    return juce::parseXML (file);
}

juce::AudioBuffer<float> render (const juce::XmlElement& preset, const Settings& settings, const juce::XmlElement* loadedBefore)
{
    // A new harness per render keeps voices and state from leaking between auditions. loadedBefore
    // is loaded first so the preset is applied over another preset's state.
    ProcessorHarness harness (settings.sampleRate, settings.blockSize);
    if (loadedBefore != nullptr)
        harness.processor().loadStateFromXml (*loadedBefore);
    harness.processor().loadStateFromXml (preset);

    const int holdSamples = (int) std::lround (settings.holdSeconds * settings.sampleRate);
    const int total = holdSamples + (int) std::lround (settings.tailSeconds * settings.sampleRate);
    // Events sit at sample offsets from the start. With a 1.5 s hold and a 5 s tail at 48 kHz, the
    // note-offs land at 72000 and the render is 312000 samples long.
    std::vector<ProcessorHarness::Event> events { ProcessorHarness::noteOn (0, settings.note, settings.velocity) };
    if (settings.secondNote >= 0)
    {
        const int at = (int) std::lround (settings.secondNoteSeconds * settings.sampleRate);
        events.push_back (ProcessorHarness::noteOn (at, settings.secondNote, settings.velocity));
        // Both note-offs share holdSamples, so the two notes end together.
        events.push_back (ProcessorHarness::noteOff (holdSamples, settings.secondNote));
    }
    events.push_back (ProcessorHarness::noteOff (holdSamples, settings.note));
    return harness.render (total, events);
}

Analysis analyse (const juce::AudioBuffer<float>& audio, const Settings& settings)
{
    Analysis a;
    const double rate = settings.sampleRate;
    const int n = audio.getNumSamples();
    const int channels = audio.getNumChannels();
    // Clamped to the buffer length so that short renders are not read past their end.
    const int holdSamples = std::min (n, (int) std::lround (settings.holdSeconds * rate));

    a.finite = measure::allFinite (audio);
    // A non-finite or empty buffer returns the defaults, leaving every time negative or zero.
    if (! a.finite || n == 0 || channels == 0)
        return a;

    float peak = 0.0f;
    double heldSum = 0.0;
    for (int ch = 0; ch < channels; ++ch)
    {
        peak = std::max (peak, measure::peak (audio.getReadPointer (ch), n));
        const double r = measure::rms (audio.getReadPointer (ch), holdSamples);
        heldSum += r * r;
    }
    a.peakDb = measure::toDb (peak);
    // Averaging the per-channel squared RMS gives the mean power over both channels before
    // converting to dB.
    a.heldRmsDb = powerDb (heldSum / channels);
    a.loudness = kWeightedLoudness (audio, rate);
    a.centroidHz = spectralCentroid (audio, 0, holdSamples, rate);

    const int window = std::max (1, (int) (envelopeWindowSeconds * rate));
    const auto envelope = windowPowers (audio, window);
    const int heldWindows = std::max (1, holdSamples / window);
    double maximum = 0.0;
    for (double p : envelope)
        maximum = std::max (maximum, p);
    const double maximumDb = powerDb (maximum);

    // Attack counts the whole first window that reaches within 3 dB of the maximum. For example,
    // window index 2 at 480 samples and 48 kHz gives 0.03 s.
    for (size_t i = 0; i < envelope.size(); ++i)
        if (powerDb (envelope[i]) >= maximumDb - attackWithinDb)
        {
            a.attackSeconds = (double) (i + 1) * window / rate;
            break;
        }

    double heldMaximum = 0.0;
    for (int i = 0; i < heldWindows && i < (int) envelope.size(); ++i)
        heldMaximum = std::max (heldMaximum, envelope[(size_t) i]);
    a.heldMaximumDb = powerDb (heldMaximum);

    const int frame = (int) (frameSeconds * rate);
    std::vector<float> mono ((size_t) frame), side ((size_t) frame);
    for (int start = 0; start + frame <= n; start += frame)
    {
        const float* left = audio.getReadPointer (0, start);
        // The first and last channels form mid and side. For a one-channel buffer they are the
        // same channel, so side is all zero.
        const float* right = audio.getReadPointer (channels - 1, start);
        double sum = 0.0;
        for (int i = 0; i < frame; ++i)
        {
            mono[(size_t) i] = 0.5f * (left[i] + right[i]);
            side[(size_t) i] = 0.5f * (left[i] - right[i]);
            sum += 0.5 * ((double) left[i] * left[i] + (double) right[i] * right[i]);
        }
        Analysis::Frame f;
        f.seconds = start / rate;
        f.levelDb = powerDb (sum / frame);
        // Silent frames during the hold are kept. Only silence after the note-off stops the list.
        if (f.levelDb < silenceDb && start >= holdSamples)
            break;
        f.centroidHz = spectralCentroid (audio, start, frame, rate);
        f.pitchHz = measure::frequency (mono.data(), frame, rate);
        // Side level is stated relative to the frame's own level.
        f.sideDb = measure::toDb (measure::rms (side.data(), frame)) - f.levelDb;
        a.frames.push_back (f);
    }

    const int heldEnd = std::min (heldWindows, (int) envelope.size());
    int loudestHeld = 0;
    // Ties keep the earliest window. The decay search then starts there and must end before the
    // note-off, otherwise decaySeconds stays −1.
    for (int i = 1; i < heldEnd; ++i)
        if (envelope[(size_t) i] > envelope[(size_t) loudestHeld])
            loudestHeld = i;
    for (int i = loudestHeld; i < heldEnd; ++i)
        if (powerDb (envelope[(size_t) i]) <= powerDb (envelope[(size_t) loudestHeld]) - heldDecayDb)
        {
            a.decaySeconds = (double) (i - loudestHeld) * window / rate;
            break;
        }

    // The threshold is 60 dB under the maximum, but never below −90 dBFS. A −10 dB maximum gives
    // −70, and a −40 dB maximum gives −90.
    const double releaseThresholdDb = std::max (maximumDb - releaseBelowMaximumDb, releaseFloorDb);
    for (size_t i = (size_t) heldWindows; i < envelope.size(); ++i)
        if (powerDb (envelope[i]) < releaseThresholdDb)
        {
            // Window starts count from the render's start, so subtracting holdSeconds measures
            // from the note-off.
            a.releaseSeconds = (double) i * window / rate - settings.holdSeconds;
            break;
        }

    int lastSounding = -1;
    for (int ch = 0; ch < channels; ++ch)
    {
        const float* d = audio.getReadPointer (ch);
        // Each channel is scanned backwards only down to the last nonzero sample already found, so
        // lastSounding ends as the latest nonzero sample in any channel.
        for (int i = n - 1; i > lastSounding; --i)
            if (d[i] != 0.0f)
            {
                lastSounding = i;
                break;
            }
    }
    // The time is set only when the final sample is zero. For example, a last nonzero sample at
    // 100000 with a 72000-sample hold at 48 kHz gives about 0.583 s, and the max clamps silence
    // before the note-off to 0.
    if (lastSounding < n - 1)
        a.silentAfterSeconds = std::max (0.0, (lastSounding + 1 - holdSamples) / rate);

    return a;
}

juce::String trace (const Analysis& analysis)
{
    juce::String text;
    for (const auto& f : analysis.frames)
        text << juce::String (f.seconds, 1).paddedLeft (' ', 5) << " s" << juce::String (f.levelDb, 1).paddedLeft (' ', 8)
             << " dB" << juce::String (juce::roundToInt (f.centroidHz)).paddedLeft (' ', 8) << " Hz centroid"
             << juce::String (f.pitchHz, 1).paddedLeft (' ', 9) << " Hz pitch" << juce::String (f.sideDb, 1).paddedLeft (' ', 8)
             << " dB side\n";
    return text;
}

double Analysis::levelSwingDb (double from, double to) const
{
    // The sentinels stay crossed when no frame lies in [from, to), which returns 0.
    double low = 1000.0, high = -1000.0;
    for (const auto& f : frames)
        if (f.seconds >= from && f.seconds < to)
        {
            low = std::min (low, f.levelDb);
            high = std::max (high, f.levelDb);
        }
    return high >= low ? high - low : 0.0;
}

namespace
{
// Averages one field over the frames in [from, to), and gives zero when none fall there.
template <typename Field>
double meanOver (const std::vector<Analysis::Frame>& frames, double from, double to, Field field)
{
    double sum = 0.0;
    int count = 0;
    for (const auto& f : frames)
        if (f.seconds >= from && f.seconds < to)
        {
            sum += field (f);
            ++count;
        }
    return count > 0 ? sum / count : 0.0;
}
} // namespace

double Analysis::meanCentroidHz (double from, double to) const
{
    return meanOver (frames, from, to, [] (const Frame& f) { return f.centroidHz; });
}

double Analysis::meanPitchHz (double from, double to) const
{
    return meanOver (frames, from, to, [] (const Frame& f) { return f.pitchHz; });
}

bool writeWav (const juce::AudioBuffer<float>& audio, double sampleRate, const juce::File& file)
{
    // File::createOutputStream appends to an existing file, so the old one is deleted first.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    if (stream == nullptr)
        return false;

    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), sampleRate,
                                                                             (unsigned int) audio.getNumChannels(),
                                                                             24, {}, 0));
    if (writer == nullptr)
        return false;
    // Releasing only after the writer exists means a failed createWriterFor still frees the stream
    // through the unique_ptr.
    stream.release(); // the writer owns the stream now

    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

juce::String tableHeader()
{
    // The column widths here line up with the paddings in tableRow.
    return juce::String ("preset").paddedRight (' ', 24) + " note  peak dBFS  held RMS  LUFS  centroid Hz"
                                                         "  attack s  decay s  release s  silent s";
}

juce::String tableRow (const juce::String& name, const Settings& settings, const Analysis& a)
{
    auto fixed = [] (double v, int width, int decimals)
    {
        // Zero decimals rounds to a whole number.
        return (decimals > 0 ? juce::String (v, decimals) : juce::String (juce::roundToInt (v))).paddedLeft (' ', width);
    };
    // Negative times, meaning not found, print as "never". A decay that was not found prints as
    // "-".
    auto seconds = [&] (double v, int width) { return v < 0.0 ? juce::String ("never").paddedLeft (' ', width) : fixed (v, width, 2); };

    auto held = [&] (double v, int width) { return v < 0.0 ? juce::String ("-").paddedLeft (' ', width) : fixed (v, width, 2); };
    return name.paddedRight (' ', 24) + juce::String (settings.note).paddedLeft (' ', 5) + fixed (a.peakDb, 10, 1)
           + fixed (a.heldRmsDb, 10, 1) + fixed (a.loudness, 6, 1) + fixed (a.centroidHz, 13, 0)
           + fixed (a.attackSeconds, 10, 2) + held (a.decaySeconds, 9) + seconds (a.releaseSeconds, 11)
           + seconds (a.silentAfterSeconds, 10)
           + (a.finite ? "" : "  NOT FINITE");
}
} // namespace presetrender
