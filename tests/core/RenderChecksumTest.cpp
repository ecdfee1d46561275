// Every factory preset and the busiest patch render the same samples, to the bit,
// as the renders recorded here. A change meant to leave the sound alone (a file
// moved, a loop reshaped) must keep these; a change meant to alter the sound
// records them again with ORVANTH_PRINT_CHECKSUMS=1 and says why in its commit.
#include "core/presets/PresetCatalogue.h"
#include "support/AudioChecksum.h"
#include "support/BusyPatch.h"
#include "support/PresetRender.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace
{
// Only the exact value "1" turns printing on. Any other value, including "true", leaves it off.
bool printing()
{
    const char* flag = std::getenv ("ORVANTH_PRINT_CHECKSUMS");
    return flag != nullptr && std::strcmp (flag, "1") == 0;
}

/** Each preset: one note held for 0.6 s and 0.4 s of its release, at 48 kHz in 512-sample blocks. */
presetrender::Settings shortAudition (const juce::String& categoryId, const juce::String& fileName)
{
    // Keeps the category's own audition settings and shortens only the timing, to 0.6 s held plus
    // 0.4 s of tail, one second in total.
    auto settings = presetrender::auditionFor (categoryId, fileName);
    settings.holdSeconds = 0.6;
    settings.tailSeconds = 0.4;
    return settings;
}

// clang-format off
const std::map<juce::String, std::uint64_t> recordedPresets {
    { "init_clean.xml", 0xb53473bb7d3de323ull },
    { "init_shape.xml", 0x88aa269279dd9603ull },
    { "init_reese.xml", 0xdce517b07f377e93ull },
    { "init_sub.xml", 0xc0a1069bc4d02ccbull },
    { "reese_classic.xml", 0xd5ffcb22987713d4ull },
    { "reese_uk_modern.xml", 0xba79eba0bfc7f723ull },
    { "formant_growl.xml", 0x3009a5788dfcb1ebull },
    { "dub_glacier.xml", 0xeddc282ac2d274afull },
    { "eight_oh_eight.xml", 0xf21ebf047d8fce63ull },
    { "dub_melodic_round.xml", 0x95c129e2c574195bull },
    { "sub_drone.xml", 0x6d4cae8a587d28cbull },
    { "rave_supersaw.xml", 0xafd7849e2e7eb203ull },
    { "garage_pluck.xml", 0xc3718fdbd63c9c8bull },
    { "house_filtered_pump.xml", 0xc6520856cd493a27ull },
    { "hoover_classic.xml", 0x981f1fd53c039573ull },
    { "wobble_lfo.xml", 0xe4f642f83c110273ull },
    { "clockstep_glitch.xml", 0x3038720fa79537dfull },
    { "chip_sid_pulse.xml", 0x78eacc7c1ec88ce7ull },
    { "industrial_fold.xml", 0x3ad74c517146f843ull },
    { "acid_diode_squelch.xml", 0x7f5509474eb7ece7ull },
    { "acid_phase_scream.xml", 0x77e37a53e646b79full },
    { "widescreen_lead.xml", 0xc356dd4aea7d099aull },
    { "ladder_solo.xml", 0xf1ac9e6af9ad9aabull },
    { "sync_sweep.xml", 0xa7557c6c71078b8bull },
    { "whistle_flute.xml", 0x500fca9a0f2225bdull },
    { "brass_lead.xml", 0xdacd6aad8e604c9bull },
    { "hoover_lead_high.xml", 0x7070980037643933ull },
    { "pd_resonant.xml", 0x2602d96a9210fc23ull },
    { "acid_lead_303.xml", 0x5ada4ea5f886cb13ull },
    { "cosmo_pd.xml", 0x8e1b996bc205bb6bull },
    { "harmonica_pd.xml", 0xe6eda5ff13a88a17ull },
    { "chip_lead.xml", 0x89260a17422be943ull },
    { "theremin_glide.xml", 0xbbb701b99be5b44full },
    { "tine_ep.xml", 0x1892029609551703ull },
    { "ring_ep_metallic.xml", 0xbf0020be5174fc83ull },
    { "vibraphone.xml", 0x7f00c4686731b603ull },
    { "harpsichord.xml", 0x0376ae55dcf236f7ull },
    { "marimba_wood.xml", 0xbeb2b819c5acd7d2ull },
    { "kalimba_pd.xml", 0xb37581e80f191c27ull },
    { "plucked_guitar_pd.xml", 0x7d63ac4a0378d383ull },
    { "synth_clav.xml", 0x647d299a6775c0a3ull },
    { "mallet_low.xml", 0xab2f632dbffcf2ebull },
    { "bell_cosmic.xml", 0xc727bdc29297e653ull },
    { "pwm_sequencer.xml", 0x667a3807ed6488f7ull },
    { "tape_warble.xml", 0x0f2160a38d870e4dull },
    { "horror_ringmod.xml", 0xf6a977e9a59e37efull },
    { "pure_drone.xml", 0x4326d7c1b7a5c92bull },
    { "scifi_dcw_morph.xml", 0xbb20273bf2b11423ull },
    { "choir_pd.xml", 0x4735d25eb4bf77c5ull },
    { "wide_stereo_drone.xml", 0x56cdb1325979635bull },
    { "glass_crystal.xml", 0xbecff37711fc6a5full },
    { "dark_atmosphere.xml", 0x40d0bd19fac0d547ull },
    { "sustain_acid_pad.xml", 0xb3a4163a6aaed0deull },
    { "vapor_phase_pad.xml", 0x435759d273d99c9bull },
    { "ambient_glide.xml", 0x4efda5785e8d8bdbull },
    { "dissonant_minor_pad.xml", 0x04bc75676be625f4ull },
    { "snare_pd.xml", 0xead26c17f4304d34ull },
    { "hihat_white.xml", 0x6523cd2692c66db1ull },
    { "pitched_perc.xml", 0xe5a975c94cf32a07ull },
    { "tom_drop.xml", 0x08c96d057ab5d10aull },
    { "riser_tension.xml", 0x18a193dc3a11d333ull },
    { "down_sweep.xml", 0x8358fd6357667b4bull },
    { "ringmod_clang.xml", 0xb683e598475123c3ull },
    { "bass_impact.xml", 0xc176485dd17c2675ull },
    { "wind_atmos.xml", 0x83a599547d867be1ull },
    { "glitch_chaos.xml", 0x2dbb34a99380082bull },
    { "laser_zap.xml", 0x1f9d15e6863f323full },
    { "whoosh_transition.xml", 0x03494812c5c883beull },
};
// Compared by BusyPatchRendersAsRecorded and re-recorded the same way as the preset table.
constexpr std::uint64_t recordedBusyPatch = 0x0ebfd9d9d364a2e0ull;
// clang-format on
} // namespace

TEST (RenderChecksum, FactoryPresetsRenderAsRecorded)
{
    const orvanth::presets::Catalogue catalogue;
    // Counts only presets that were actually compared. Print mode leaves it at zero.
    int checked = 0;
    for (const auto& category : catalogue.categories)
        for (const auto& entry : category.entries)
        {
            // A catalogue entry with no preset file stops the test here, before anything is
            // rendered.
            const auto preset = presetrender::findPreset (entry.xml);
            ASSERT_NE (preset, nullptr) << entry.xml;
            // Renders the preset with the shortened audition and reduces the whole buffer to one
            // 64-bit checksum.
            const auto sum = audiochecksum::of (presetrender::render (*preset, shortAudition (category.id, entry.xml)));
            if (printing())
            {
                // Prints each line in the same form as the entries of recordedPresets, so the
                // output can replace the table directly.
                std::printf ("    { \"%s\", 0x%016llxull },\n", entry.xml.toRawUTF8(), (unsigned long long) sum);
                continue;
            }
            const auto recorded = recordedPresets.find (entry.xml);
            // A preset that is in the catalogue but not in the table fails here, which forces it
            // to be recorded.
            ASSERT_NE (recorded, recordedPresets.end()) << entry.xml << " has no recorded render";
            EXPECT_EQ (sum, recorded->second) << entry.xml << " renders other samples than recorded";
            ++checked;
        }
    // When the catalogue names each file once, this catches table entries left over after their
    // preset leaves the catalogue.
    EXPECT_EQ (checked, (int) recordedPresets.size());
}

TEST (RenderChecksum, BusyPatchRendersAsRecorded)
{
    ProcessorHarness h;
    // busypatch::apply hands each parameter id and value to this lambda, which sets it on the
    // harness.
    busypatch::apply ([&h] (const char* id, float value) { h.set (id, value); });
    // A 48000-sample render with note 45 from 0 to 30000 and note 52 from 36000 to the end. The
    // second note passes a third argument that the first leaves at its default.
    const auto audio = h.render (48000, { ProcessorHarness::noteOn (0, 45), ProcessorHarness::noteOff (30000, 45),
                                          ProcessorHarness::noteOn (36000, 52, 70) });
    const auto sum = audiochecksum::of (audio);
    // Unlike the preset test, print mode still compares the checksum afterwards.
    if (printing())
        std::printf ("busy patch: 0x%016llxull\n", (unsigned long long) sum);
    EXPECT_EQ (sum, recordedBusyPatch);
}
