// OrvanthScenarioRecorder: renders the voice's scenarios (Scenario.h) with the engine it is
// linked with and prints their checksums, the table that tests/core/VoiceScenarioTest.cpp
// compares with. tools/record-scenarios.sh builds it against a given commit.
//
//   OrvanthScenarioRecorder                       every scenario: "<checksum> <name>", in table order
//   OrvanthScenarioRecorder --shard I/N           scenarios I, I+N, I+2N, ..., each line led by its place
//   OrvanthScenarioRecorder --random A-B [I/N]    random scenarios of seeds A to B beyond the table, to
//                                                 compare two engines over more seeds than the test runs
//   OrvanthScenarioRecorder --describe NAME       what the scenario plays, event by event
//   OrvanthScenarioRecorder --render NAME FILE    its samples as 32-bit floats, left channel then right
#include "scenarios/Scenario.h"

#include <juce_events/juce_events.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

namespace
{
int usage()
{
    std::fprintf (stderr, "usage: OrvanthScenarioRecorder [--shard I/N | --random A-B [I/N] | --describe NAME | --render NAME FILE]\n");
    return 2;
}

/** A hand-written scenario by its name, or a random one by "random: <seed>", any seed. */
std::optional<scenarios::Scenario> find (const std::string& name)
{
    const std::string randomPrefix = "random: ";
    if (name.rfind (randomPrefix, 0) == 0)
        return scenarios::random (std::stoull (name.substr (randomPrefix.size())));
    for (auto& s : scenarios::handWritten())
        if (s.name == name)
            return s;
    std::fprintf (stderr, "no scenario named \"%s\"\n", name.c_str());
    return std::nullopt;
}

/** The table's scenarios of shard I of N: "<checksum> <name>", led by the scenario's place if withPlace. */
int record (const std::vector<scenarios::Scenario>& all, int shard, int shards, bool withPlace)
{
    for (size_t k = (size_t) shard; k < all.size(); k += (size_t) shards)
    {
        const auto sum = scenarios::checksum (all[k]);
        if (withPlace)
            std::printf ("%zu ", k);
        std::printf ("%016" PRIx64 " %s\n", sum, all[k].name.c_str());
        std::fflush (stdout);
    }
    return 0;
}

/** Random scenarios of seeds first..last, those of shard I of N: "<seed> <checksum>". */
int recordRandom (std::uint64_t first, std::uint64_t last, std::uint64_t shard, std::uint64_t shards)
{
    for (auto seed = first + shard; seed <= last; seed += shards)
    {
        std::printf ("%" PRIu64 " %016" PRIx64 "\n", seed, scenarios::checksum (scenarios::random (seed)));
        std::fflush (stdout);
    }
    return 0;
}

int writeRender (const scenarios::Scenario& s, const char* path)
{
    const auto audio = scenarios::render (s);
    std::FILE* file = std::fopen (path, "wb");
    if (file == nullptr)
    {
        std::fprintf (stderr, "cannot write %s\n", path);
        return 1;
    }
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        std::fwrite (audio.getReadPointer (ch), sizeof (float), (size_t) audio.getNumSamples(), file);
    return std::fclose (file) == 0 ? 0 : 1;
}

int run (int argc, char** argv)
{
    if (argc >= 3 && std::strcmp (argv[1], "--random") == 0)
    {
        std::uint64_t first = 0, last = 0, shard = 0, shards = 1;
        if (std::sscanf (argv[2], "%" SCNu64 "-%" SCNu64, &first, &last) != 2
            || (argc == 4 && (std::sscanf (argv[3], "%" SCNu64 "/%" SCNu64, &shard, &shards) != 2 || shard >= shards)) || argc > 4)
            return usage();
        return recordRandom (first, last, shard, shards);
    }

    if (argc == 1)
        return record (scenarios::table(), 0, 1, false);

    const std::string option = argv[1];
    if (option == "--shard" && argc == 3)
    {
        int shard = 0, shards = 0;
        if (std::sscanf (argv[2], "%d/%d", &shard, &shards) != 2 || shards < 1 || shard < 0 || shard >= shards)
            return usage();
        return record (scenarios::table(), shard, shards, true);
    }
    if (option == "--describe" && argc == 3)
    {
        const auto s = find (argv[2]);
        if (s)
            std::printf ("%s\n", scenarios::describe (*s).c_str());
        return s ? 0 : 1;
    }
    if (option == "--render" && argc == 4)
    {
        const auto s = find (argv[2]);
        return s ? writeRender (*s, argv[3]) : 1;
    }
    return usage();
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceLibrary;
    try
    {
        return run (argc, argv);
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "%s\n", e.what());
        return 1;
    }
}
