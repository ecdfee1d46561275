// Every scenario of tests/scenarios renders the samples, to the bit, that the voice as it was
// at commit 102202b rendered: the last engine that worked every host sample through every
// stage, before the stages ran over whole chunks with their shortcuts (lanes held still,
// envelopes filled, retunes skipped, the matrix planned per chunk, twin units stepped as
// one). The presets' renders (RenderChecksumTest) never move a smoothed value, run a fade or
// glide; these scenarios do, and random ones add what nobody thought of. The table is
// tests/fixtures/scenarios/recorded-102202b.txt, rebuilt by `tools/record-scenarios.sh 102202b`.
// `tools/record-scenarios.sh 102202b <patch>` records the table from 102202b with a patch
// applied (into recorded-102202b+<patch name>.txt). Should a scenario's render ever depart from
// the table because a fault of that engine was mended since, its value recorded that way with
// only the mending change would be added here, beside the table, with the reason; none is today.
#include "scenarios/Scenario.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

namespace
{
constexpr int shards = 12;

/** The recorded table: each line a checksum in hexadecimal and the scenario's name; '#' starts a comment. */
const std::map<std::string, std::uint64_t>& recorded()
{
    static const auto table = []
    {
        std::map<std::string, std::uint64_t> sums;
        std::ifstream file (ORVANTH_TEST_FIXTURES "/scenarios/recorded-102202b.txt");
        std::string line;
        while (std::getline (file, line))
        {
            if (line.empty() || line[0] == '#')
                continue;
            const auto space = line.find (' ');
            sums[line.substr (space + 1)] = std::stoull (line.substr (0, space), nullptr, 16);
        }
        return sums;
    }();
    return table;
}

const std::vector<scenarios::Scenario>& everyScenario()
{
    static const auto all = scenarios::table();
    return all;
}

std::string hex (std::uint64_t value)
{
    char text[20];
    std::snprintf (text, sizeof text, "%016" PRIx64, value);
    return text;
}

/** The scenario's first lines: its name, rate, length and blocks. */
std::string summary (const scenarios::Scenario& s)
{
    const auto text = scenarios::describe (s);
    return text.substr (0, text.find ("\n  over"));
}
} // namespace

class VoiceScenarios : public ::testing::TestWithParam<int>
{
};

// Shard k renders scenarios k, k + shards, ... of the table, so that the shards run side by side.
TEST_P (VoiceScenarios, RenderAsRecorded)
{
    ASSERT_FALSE (recorded().empty()) << "no recorded table; tools/record-scenarios.sh 102202b makes it";
    const auto& all = everyScenario();
    for (size_t k = (size_t) GetParam(); k < all.size(); k += shards)
    {
        const auto& s = all[k];
        const auto found = recorded().find (s.name);
        if (found == recorded().end())
        {
            ADD_FAILURE() << "\"" << s.name << "\" has no recorded render: record the table again";
            continue;
        }
        EXPECT_EQ (hex (scenarios::checksum (s)), hex (found->second))
            << summary (s) << "\n  renders other samples than recorded"
            << " (OrvanthScenarioRecorder --describe \"" << s.name << "\" lists every event)";
    }
}

INSTANTIATE_TEST_SUITE_P (Table, VoiceScenarios, ::testing::Range (0, shards));
