// OrvanthRender: hear a preset without a host.
//
//   OrvanthRender <preset> [--note N] [--velocity V] [--hold S] [--tail S] [--out file.wav]
//   OrvanthRender --all [--out folder]
//
// --trace prints level, spectral centroid and zero-crossing pitch for every 100 ms.
// <preset> is an embedded preset's file name ("reese_classic.xml") or the path of a
// preset file. The note is held for --hold seconds, released, and --tail seconds more
// are rendered. Without --note, --hold or --tail the preset's manifest category picks
// them (basses low, leads and plucks mid, bells high). --all renders every catalogue
// entry that way and prints the measurement table; with --out it also writes one WAV
// per preset into that folder.

#include "core/presets/PresetCatalogue.h"
#include "support/PresetRender.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
struct Options
{
    juce::String preset;
    juce::String out;
    bool all = false;
    bool trace = false;
    int note = -1;
    int velocity = 100;
    double hold = -1.0;
    double tail = -1.0;
};

void printUsage()
{
    std::cout << "usage: OrvanthRender <preset file name or path> [--note N] [--velocity V] [--hold S] [--tail S] [--out file.wav] [--trace]\n"
                 "       OrvanthRender --all [--out folder]\n";
}

bool parse (int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        auto next = [&]() -> juce::String { return i + 1 < argc ? juce::String (argv[++i]) : juce::String(); };

        if (arg == "--all")
            o.all = true;
        else if (arg == "--trace")
            o.trace = true;
        else if (arg == "--note")
            o.note = next().getIntValue();
        else if (arg == "--velocity")
            o.velocity = next().getIntValue();
        else if (arg == "--hold")
            o.hold = next().getDoubleValue();
        else if (arg == "--tail")
            o.tail = next().getDoubleValue();
        else if (arg == "--out")
            o.out = next();
        else if (arg.startsWith ("--"))
            return false;
        else
            o.preset = arg;
    }
    return o.all || o.preset.isNotEmpty();
}

/** Category id of an embedded preset, empty when the manifest does not list it. */
juce::String categoryOf (const orvanth::presets::Catalogue& catalogue, const juce::String& fileName)
{
    for (const auto& category : catalogue.categories)
        for (const auto& entry : category.entries)
            if (entry.xml == fileName)
                return category.id;
    return {};
}

juce::File outputFile (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

int renderOne (const Options& o, const orvanth::presets::Catalogue& catalogue)
{
    auto xml = presetrender::findPreset (o.preset);
    if (xml == nullptr)
    {
        std::cerr << "no embedded preset or readable file named " << o.preset << "\n";
        return 1;
    }

    const auto fileName = o.preset.fromLastOccurrenceOf ("/", false, false);
    auto settings = presetrender::auditionFor (categoryOf (catalogue, fileName), fileName);
    if (o.note >= 0)
        settings.note = juce::jlimit (0, 127, o.note);
    settings.velocity = juce::jlimit (1, 127, o.velocity);
    if (o.hold >= 0.0)
        settings.holdSeconds = o.hold;
    if (o.tail >= 0.0)
        settings.tailSeconds = o.tail;

    const auto audio = presetrender::render (*xml, settings);
    const auto analysis = presetrender::analyse (audio, settings);
    std::cout << presetrender::tableHeader() << "\n" << presetrender::tableRow (o.preset, settings, analysis) << "\n";
    if (o.trace)
        std::cout << presetrender::trace (analysis);

    if (o.out.isNotEmpty() && ! presetrender::writeWav (audio, settings.sampleRate, outputFile (o.out)))
    {
        std::cerr << "could not write " << o.out << "\n";
        return 1;
    }
    return 0;
}

int renderAll (const Options& o, const orvanth::presets::Catalogue& catalogue)
{
    juce::File folder;
    if (o.out.isNotEmpty())
    {
        folder = outputFile (o.out);
        folder.createDirectory();
    }

    std::cout << presetrender::tableHeader() << "\n";
    int failures = 0;
    for (const auto& category : catalogue.categories)
        for (const auto& entry : category.entries)
        {
            auto xml = orvanth::presets::loadPresetXml (entry.xml);
            if (xml == nullptr)
            {
                std::cout << entry.xml << ": not embedded\n";
                ++failures;
                continue;
            }
            const auto settings = presetrender::auditionFor (category.id, entry.xml);
            const auto audio = presetrender::render (*xml, settings);
            std::cout << presetrender::tableRow (entry.xml.upToLastOccurrenceOf (".", false, false), settings,
                                                 presetrender::analyse (audio, settings))
                      << std::endl;
            if (folder != juce::File())
                presetrender::writeWav (audio, settings.sampleRate, folder.getChildFile (entry.xml.replace (".xml", ".wav")));
        }
    return failures == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    Options options;
    if (! parse (argc, argv, options))
    {
        printUsage();
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceLibrary;
    int result = 0;
    {
        const orvanth::presets::Catalogue catalogue;
        result = options.all ? renderAll (options, catalogue) : renderOne (options, catalogue);
    }
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
