/*
 * Audits every factory preset in the catalogue against rules for stored parameters, level,
 * loudness, independence from the previous preset and the sound each name promises. SetUpTestSuite
 * runs once before the first test. It loads each entry's XML, keeps its stored PARAM values and
 * renders and analyses it with its category's audition settings. It then prints one table row per
 * preset. Every test reads this shared static vector and never changes it, and TearDownTestSuite
 * frees it. Some tests render again with their own settings: across the keyboard, after another
 * preset's values, or with a second note.
 */
#include "core/processor/OrvanthAudioProcessor.h"
#include "core/presets/PresetCatalogue.h"
#include "support/AudioMeasure.h"
#include "support/LogCapture.h"
#include "support/PresetRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <set>

namespace
{
// These counts must match the shipped catalogue. Changing the manifest means updating them.
constexpr int categoryCount = 11;
constexpr int entryCount = 68;
constexpr int flagshipCount = 13;
// This is the number of PARAM children in the init preset. Its stored ids define the set that
// every preset must store.
constexpr int commonParameterCount = 76;
// Each preset's loudness must lie within this many dB of the suite median. For example, a median
// of -14 allows -23 to -5.
constexpr double loudnessToleranceDb = 9.0;
constexpr double audibleDb = -40.0;
// Seconds after which a render must be silent. Drones, meaning the textures category or a file
// name containing "drone", get the longer limit.
constexpr double silentWithinSeconds = 3.5;
constexpr double droneSilentWithinSeconds = 4.5;
// File name of the init preset, whose stored ids are the common parameters.
const juce::String initPresetFile ("init_clean.xml");

// Parameters a factory preset may store besides the common ones, and those none may store
// (so that loading a preset leaves them where the user put them).
const std::set<juce::String> optionalParameters { "filterEnabled", "osc1Fine", "osc2Fine", "subOctave", "osc1Semitone",
                                                  "subRouting", "osc2Semitone", "drivePosition", "stereoWidth", "driveMix" };
// These ids are checked only by count. The number of common, optional and unstored ids must equal
// the number of processor parameters.
const std::set<juce::String> unstoredParameters { "subSemitone", "subFine", "subDriveSend", "feedbackAmount", "feedbackTone",
                                                  "feedbackPosition", "phaseMix", "phaseStereo", "phaseNotch", "reeseBeat",
                                                  "reeseSpread", "reeseLock", "pdMorphAmount", "monoLowEnabled",
                                                  "monoLowFreq", "lfoSyncBpm", "lfo1Retrig" };

using StoredValues = std::map<juce::String, juce::String>;

// Third-octave bands start at 40 Hz and continue while a band's upper edge stays at or below 12
// kHz. That gives 24 bands, the last about 8.1 to 10.2 kHz.
constexpr double lowestBandHz = 40.0;
constexpr double highestBandHz = 12000.0;
constexpr int bandsPerOctave = 3;
// Only bands within 40 dB of the loudest band are compared. Each of those may differ by at most 1
// dB between the two renders.
constexpr double audibleBandRangeDb = 40.0;
constexpr double sameBandToleranceDb = 1.0;

/** Power of the render in third-octave bands, in dB: how it sounds, whatever its phases. */
std::vector<double> spectrumOf (const juce::AudioBuffer<float>& audio, double rate)
{
    // Averages the first and last channel into mono. A one-channel buffer averages its only
    // channel with itself and so keeps its samples.
    std::vector<float> mono ((size_t) audio.getNumSamples());
    for (int i = 0; i < audio.getNumSamples(); ++i)
        mono[(size_t) i] = 0.5f * (audio.getSample (0, i) + audio.getSample (audio.getNumChannels() - 1, i));
    const auto spectrum = measure::averagePowerSpectrum (mono.data(), (int) mono.size());

    std::vector<double> bands;
    // The band ratio is 2^(1/3), about 1.26, so each band spans from low to 1.26 times low.
    const double step = std::pow (2.0, 1.0 / bandsPerOctave);
    for (double low = lowestBandHz; low * step <= highestBandHz; low *= step)
        bands.push_back (measure::bandPowerDb (spectrum, rate, low, low * step));
    return bands;
}

// Maps each PARAM id to its value string. A repeated id keeps only its last value, so the map ends
// up smaller than the child count, which the parameter test detects.
StoredValues storedValuesOf (const juce::XmlElement& xml)
{
    StoredValues values;
    for (auto* param : xml.getChildWithTagNameIterator ("PARAM"))
        values[param->getStringAttribute ("id")] = param->getStringAttribute ("value");
    return values;
}

/** One catalogue entry, rendered and measured once for the whole suite. */
struct AuditedPreset
{
    // xml holds the preset's file name and category holds the category id. If the XML fails to
    // load, stored stays empty and analysis stays default-constructed, and the preset is still
    // audited.
    juce::String xml, displayName, category;
    bool flagship = false;
    StoredValues stored;
    presetrender::Settings settings;
    presetrender::Analysis analysis;
};

class PresetAudit : public ::testing::Test
{
protected:
    // Builds the shared vector in catalogue order: categories first, then entries within each.
    // find and the table rely on that order.
    static void SetUpTestSuite()
    {
        presets = new std::vector<AuditedPreset>();
        const orvanth::presets::Catalogue catalogue;
        for (const auto& category : catalogue.categories)
            for (const auto& entry : category.entries)
            {
                AuditedPreset p;
                p.xml = entry.xml;
                p.displayName = entry.displayName;
                p.category = category.id;
                p.flagship = entry.flagship;
                // Audition settings such as note and durations are chosen from the category id and
                // file name. Later tests copy them before changing any field.
                p.settings = presetrender::auditionFor (category.id, entry.xml);
                if (auto xml = orvanth::presets::loadPresetXml (entry.xml))
                {
                    p.stored = storedValuesOf (*xml);
                    p.analysis = presetrender::analyse (presetrender::render (*xml, p.settings), p.settings);
                }
                presets->push_back (std::move (p));
            }

        // The table goes to standard output once per suite run, so a run shows every preset's
        // measurements even when all tests pass.
        std::cout << presetrender::tableHeader() << "\n";
        for (const auto& p : *presets)
            std::cout << presetrender::tableRow (p.displayName + (p.flagship ? " *" : ""), p.settings, p.analysis) << "\n";
        std::cout << "(* flagship)\n";
    }

    static void TearDownTestSuite()
    {
        delete presets;
        presets = nullptr;
    }

    // Linear search by exact file name. Returns nullptr when absent. The pointer stays valid while
    // the vector is not modified, which holds until teardown.
    static const AuditedPreset* find (const juce::String& xml)
    {
        for (const auto& p : *presets)
            if (p.xml == xml)
                return &p;
        return nullptr;
    }

    // Sorts copies of the loudness values and takes the element at index size/2. With 68 presets
    // that is index 34, the upper of the two middle values. An empty set gives 0.
    static double medianLoudness()
    {
        std::vector<double> levels;
        for (const auto& p : *presets)
            levels.push_back (p.analysis.loudness);
        std::sort (levels.begin(), levels.end());
        return levels.empty() ? 0.0 : levels[levels.size() / 2];
    }

    // Allocated in SetUpTestSuite and deleted in TearDownTestSuite. It is null outside a suite
    // run.
    static std::vector<AuditedPreset>* presets;
};

std::vector<AuditedPreset>* PresetAudit::presets = nullptr;

TEST_F (PresetAudit, CatalogueListsEveryFactoryPresetAsAvailableWithoutComplaint)
{
    // Constructs a fresh catalogue while capturing log output. A complete embedded manifest must
    // not log a single line.
    LogCapture log;
    const orvanth::presets::Catalogue catalogue;

    EXPECT_EQ ((int) catalogue.categories.size(), categoryCount);
    EXPECT_EQ (catalogue.totalEntryCount(), entryCount);
    int flagships = 0;
    for (const auto* entry : catalogue.allEntries())
    {
        EXPECT_TRUE (entry->available) << entry->xml;
        EXPECT_TRUE (entry->description.isNotEmpty()) << entry->xml;
        flagships += entry->flagship ? 1 : 0;
    }
    EXPECT_EQ (flagships, flagshipCount);
    EXPECT_TRUE (log.lines.isEmpty()) << log.lines.joinIntoString ("\n");

    // The count a category declares must equal the number of entries actually read.
    for (const auto& category : catalogue.categories)
        EXPECT_EQ (category.displayCount, (int) category.entries.size()) << category.id;
}

TEST_F (PresetAudit, EveryPresetStoresTheCommonParametersAndOnlyAllowedOnesWithinRange)
{
    const auto* init = find (initPresetFile);
    ASSERT_NE (init, nullptr);
    // The init preset's 76 stored ids define the common set. The count sum below then requires 76
    // + 10 optional + 17 unstored = 103 processor parameters.
    ASSERT_EQ ((int) init->stored.size(), commonParameterCount);

    OrvanthAudioProcessor processor;
    ASSERT_EQ (init->stored.size() + optionalParameters.size() + unstoredParameters.size(),
               processor.getParameterList().size());

    for (const auto& p : *presets)
    {
        SCOPED_TRACE (p.xml.toStdString());
        auto xml = orvanth::presets::loadPresetXml (p.xml);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "PARAMS");
        EXPECT_EQ (xml->getNumAttributes(), 0);
        // Because storedValuesOf collapses repeated ids, a duplicate makes the child count exceed
        // the map size. A non-PARAM child adds to the count but not to the map.
        EXPECT_EQ (xml->getNumChildElements(), (int) p.stored.size()) << "a parameter is stored twice, or a child is not a PARAM";

        // Every common id must appear, and every stored id must be common or optional.
        for (const auto& [id, value] : init->stored)
            EXPECT_EQ (p.stored.count (id), 1u) << "missing " << id;

        for (const auto& [id, value] : p.stored)
        {
            EXPECT_TRUE (init->stored.count (id) == 1 || optionalParameters.count (id) == 1) << "stores " << id;
            auto* parameter = processor.parameterTree.getParameter (id);
            ASSERT_NE (parameter, nullptr) << id;

            // Float parameters must be written with a decimal point and all others without one.
            // For example, "0.5" for a float and "3" for a choice.
            const bool isFloat = dynamic_cast<juce::AudioParameterFloat*> (parameter) != nullptr;
            EXPECT_EQ (value.containsChar ('.'), isFloat) << id << " = " << value;

            if (p.xml == initPresetFile)
                continue; // the initial preset deliberately stores one level below its range

            // The value must lie within the range and be a legal step. With an interval of 1,
            // "2.5" snaps to a whole number, differs from itself and fails.
            const auto& range = parameter->getNormalisableRange();
            const float v = value.getFloatValue();
            EXPECT_TRUE (v >= range.start && v <= range.end) << id << " = " << value;
            EXPECT_FLOAT_EQ (range.snapToLegalValue (v), v) << id << " = " << value << " is not a legal step";
        }
    }
}

// Compares all 68 × 67 / 2 = 2278 pairs. Map equality compares ids and value strings exactly, so
// "0.5" and "0.50" count as different.
TEST_F (PresetAudit, NoTwoPresetsStoreTheSameValues)
{
    for (size_t i = 0; i < presets->size(); ++i)
        for (size_t j = i + 1; j < presets->size(); ++j)
            EXPECT_NE ((*presets)[i].stored, (*presets)[j].stored) << (*presets)[i].xml << " and " << (*presets)[j].xml;
}

TEST_F (PresetAudit, EveryPresetSoundsWhileHeldWithinFullScaleAndFallsSilentAfterRelease)
{
    for (const auto& p : *presets)
    {
        SCOPED_TRACE (p.xml.toStdString());
        const auto& a = p.analysis;
        EXPECT_TRUE (a.finite);
        EXPECT_LE (a.peakDb, 0.0);
        EXPECT_GT (a.heldMaximumDb, audibleDb);

        // A negative silentAfterSeconds means the render never fell silent. The first check below
        // catches that before the time limit applies.
        const bool drone = p.category == "textures" || p.xml.contains ("drone");
        const double limit = drone ? droneSilentWithinSeconds : silentWithinSeconds;
        EXPECT_GE (a.silentAfterSeconds, 0.0) << "still sounding at the end of the render";
        EXPECT_LE (a.silentAfterSeconds, limit);
    }
}

// Renders each preset at notes 24, 36, 48, 60, 72, 84 and 96, which is 7 octaves, at velocity 127.
// Every other setting keeps its Settings default rather than the audition value.
TEST_F (PresetAudit, NoPresetGoesAboveFullScaleAnywhereOnTheKeyboardAtFullVelocity)
{
    for (const auto& p : *presets)
    {
        auto xml = orvanth::presets::loadPresetXml (p.xml);
        ASSERT_NE (xml, nullptr) << p.xml;
        for (int note = 24; note <= 96; note += 12)
        {
            presetrender::Settings settings;
            settings.note = note;
            settings.velocity = 127;
            settings.holdSeconds = 0.8;
            settings.tailSeconds = 0.2;
            const auto analysis = presetrender::analyse (presetrender::render (*xml, settings), settings);
            EXPECT_TRUE (analysis.finite) << p.xml << " at note " << note;
            EXPECT_LE (analysis.peakDb, 0.0) << p.xml << " at note " << note;
        }
    }
}

TEST_F (PresetAudit, LoudnessStaysNearTheMedianOfTheSet)
{
    // The median is the loudness at sorted index size/2, so half the presets at most can be
    // quieter and the test is symmetric around it.
    const double median = medianLoudness();
    for (const auto& p : *presets)
        EXPECT_NEAR (p.analysis.loudness, median, loudnessToleranceDb) << p.xml << " (median " << median << " LUFS)";
}

/** Optional parameters are stored wherever they matter, so a preset sounds the same whatever
    the one before it left in them: here, each optional parameter at the factory value furthest
    from its default. */
TEST_F (PresetAudit, EveryPresetSoundsTheSameWhicheverPresetCameBefore)
{
    // Builds the previous preset. For each optional parameter it stores the value, across all
    // presets, that lies furthest from the default in real units. Ties keep the earliest preset. A
    // parameter that no preset stores, or that every preset stores at its default, is left out,
    // because distance starts at 0.
    OrvanthAudioProcessor processor;
    juce::XmlElement previous ("PARAMS");
    for (const auto& id : optionalParameters)
    {
        auto* parameter = processor.parameterTree.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        // The default comes in the 0 to 1 form and is converted to real units, so it compares
        // directly with the stored value strings parsed as floats.
        const float defaultValue = parameter->convertFrom0to1 (parameter->getDefaultValue());
        juce::String furthest;
        float distance = 0.0f;
        for (const auto& p : *presets)
            if (auto it = p.stored.find (id); it != p.stored.end()
                                              && std::abs (it->second.getFloatValue() - defaultValue) > distance)
            {
                distance = std::abs (it->second.getFloatValue() - defaultValue);
                furthest = it->second;
            }
        if (furthest.isNotEmpty())
        {
            auto* param = previous.createNewChildElement ("PARAM");
            param->setAttribute ("id", id);
            param->setAttribute ("value", furthest);
        }
    }
    // With no child, both renders would be identical and the test would prove nothing.
    ASSERT_GT (previous.getNumChildElements(), 0);

    for (const auto& p : *presets)
    {
        auto xml = orvanth::presets::loadPresetXml (p.xml);
        ASSERT_NE (xml, nullptr) << p.xml;
        // Copies the audition settings and shortens them. Both renders use identical settings and
        // differ only in the previous XML passed to the second one.
        auto settings = p.settings;
        settings.holdSeconds = 0.6;
        settings.tailSeconds = 0.2;
        const auto fresh = presetrender::render (*xml, settings);
        const auto afterOther = presetrender::render (*xml, settings, &previous);

        const auto a = spectrumOf (fresh, settings.sampleRate), b = spectrumOf (afterOther, settings.sampleRate);
        // Bands are compared only if audible in the fresh render. For example, with the loudest
        // band at -10 dB, each band above -50 dB must match within ±1 dB.
        const double loudest = *std::max_element (a.begin(), a.end());
        for (size_t band = 0; band < a.size(); ++band)
        {
            if (a[band] > loudest - audibleBandRangeDb)
            {
                EXPECT_NEAR (a[band], b[band], sameBandToleranceDb) << p.xml << ", band " << band;
            }
        }
    }
}

/** Presets that glide: a second note pressed over the first is reached through the
    pitches between, not at once. */
TEST_F (PresetAudit, GlidingPresetsSlideToTheNextNote)
{
    // These three presets are expected to glide.
    for (const char* xmlName : { "theremin_glide.xml", "dub_melodic_round.xml", "ambient_glide.xml" })
    {
        const auto* p = find (xmlName);
        ASSERT_NE (p, nullptr) << xmlName;
        auto xml = orvanth::presets::loadPresetXml (xmlName);
        auto settings = p->settings;
        settings.holdSeconds = 2.0;
        settings.tailSeconds = 0.1;
        // The second note is an octave up, pressed at 1.0 s into a 2.0 s hold, so the glide target
        // is twice the first pitch.
        settings.secondNote = settings.note + 12;
        settings.secondNoteSeconds = 1.0;
        const auto a = presetrender::analyse (presetrender::render (*xml, settings), settings);

        // The glide is a one-pole approach: between the notes just after the second note-on,
        // still closing in a second later.
        const double first = a.meanPitchHz (0.6, 1.0), target = 2.0 * first;
        // For example, with first = 110 Hz, the mean pitch over 1.0 to 1.1 s must lie between
        // 113.3 and 213.4 Hz. The mean over 1.8 to 2.0 s must be higher than that and below 224.4
        // Hz.
        const double during = a.meanPitchHz (1.0, 1.1), later = a.meanPitchHz (1.8, 2.0);
        EXPECT_GT (during, first * 1.03) << xmlName;
        EXPECT_LT (during, target * 0.97) << xmlName;
        EXPECT_GT (later, during) << xmlName;
        EXPECT_LT (later, target * 1.02) << xmlName << "\n" << presetrender::trace (a);
    }
}

/** Sounds that must do what their names promise, measured on the audition render. */
TEST_F (PresetAudit, PresetsDoWhatTheirNamesSay)
{
    // Pairs a preset file with the promise its name makes and a predicate over its audition
    // analysis. One file may appear several times, once per promise.
    struct Character
    {
        const char* xml;
        const char* promise;
        std::function<bool (const presetrender::Analysis&)> holds;
    };

    // Each threshold applies to the suite's stored analysis, so these promises depend on the
    // audition settings for each category. The side checks read frames[5] only after confirming
    // the frame exists.
    const std::vector<Character> characters {
        { "reese_classic.xml", "the two oscillators beat: the level swings while held",
          [] (const auto& a) { return a.levelSwingDb (0.1, 1.4) > 1.5; } },
        { "reese_classic.xml", "wide: the side signal is clearly present",
          [] (const auto& a) { return a.frames.size() > 5 && a.frames[5].sideDb > -20.0; } },
        { "dub_glacier.xml", "deep: the spectrum centres below 150 Hz",
          [] (const auto& a) { return a.centroidHz < 150.0; } },
        { "dub_glacier.xml", "a long tail after the release",
          [] (const auto& a) { return a.releaseSeconds > 1.5; } },
        { "eight_oh_eight.xml", "the pitch drops into the held sine",
          [] (const auto& a) { return a.meanPitchHz (0.0, 0.1) > 1.4 * a.meanPitchHz (0.5, 1.0); } },
        { "acid_diode_squelch.xml", "the resonant filter sweeps down after each note-on",
          [] (const auto& a) { return a.meanCentroidHz (0.0, 0.1) > 2.5 * a.meanCentroidHz (0.5, 1.4); } },
        { "wobble_lfo.xml", "the tone wobbles while held",
          [] (const auto& a) {
              // low starts very high and high starts at 0. If no frame falls inside the window,
              // high stays 0, the check fails, and the failure reads as a missing wobble.
              double low = 1.0e9, high = 0.0;
              for (const auto& f : a.frames)
                  if (f.seconds > 0.1 && f.seconds < 1.4)
                  {
                      low = std::min (low, f.centroidHz);
                      high = std::max (high, f.centroidHz);
                  }
              // The centroid's highest value must exceed 2.5 times its lowest. For example, a low
              // of 400 Hz needs a peak above 1000 Hz.
              return high > 2.5 * low;
          } },
        { "garage_pluck.xml", "the pluck decays while held",
          [] (const auto& a) { return a.decaySeconds > 0.0 && a.decaySeconds < 0.5; } },
        { "tine_ep.xml", "the bright attack mellows",
          [] (const auto& a) { return a.meanCentroidHz (0.0, 0.1) > 2.0 * a.meanCentroidHz (0.5, 1.0); } },
        { "pd_resonant.xml", "the resonant formant falls with the DCW envelope",
          [] (const auto& a) { return a.meanCentroidHz (0.0, 0.3) > 1.5 * a.meanCentroidHz (1.0, 1.5); } },
        { "hoover_classic.xml", "a wide body: the side signal is clearly present",
          [] (const auto& a) { return a.frames.size() > 5 && a.frames[5].sideDb > -20.0; } },
        { "sub_drone.xml", "a sub: the spectrum centres below 100 Hz",
          [] (const auto& a) { return a.centroidHz < 100.0; } },
        { "pure_drone.xml", "the drone swells in slowly",
          [] (const auto& a) { return a.attackSeconds > 0.8; } },
        { "snare_pd.xml", "a noisy snap that is over within a quarter second",
          [] (const auto& a) { return a.centroidHz > 3000.0 && a.levelSwingDb (0.0, 0.4) > 40.0; } },
        { "riser_tension.xml", "the pitch rises while held",
          [] (const auto& a) { return a.meanPitchHz (1.6, 2.0) > 1.4 * a.meanPitchHz (0.1, 0.5); } },
        { "laser_zap.xml", "the pitch falls fast",
          [] (const auto& a) { return a.meanPitchHz (0.0, 0.1) > 2.0 * a.meanPitchHz (0.2, 0.3); } },
    };

    // On failure, the message carries the promise and the full analysis trace.
    for (const auto& c : characters)
    {
        const auto* p = find (c.xml);
        ASSERT_NE (p, nullptr) << c.xml;
        EXPECT_TRUE (c.holds (p->analysis)) << c.xml << ": " << c.promise << "\n" << presetrender::trace (p->analysis);
    }
}
} // namespace
