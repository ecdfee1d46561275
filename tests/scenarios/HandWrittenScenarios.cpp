// The hand-written scenarios: each takes the voice somewhere a held note of a preset never goes
// (a smoothed value moving, a fade restarted inside a fade, a glide, a matrix that feeds on
// itself, a host that sends NaN), so that every shortcut of the render meets it.
#include "scenarios/Scenario.h"
#include "support/BusyPatch.h"

#include <array>
#include <limits>
#include <tuple>
#include <utility>

namespace scenarios
{
namespace
{
// Matrix sources: 1 velocity, 2 key, 3 mod wheel, 4 pressure, 5 LFO, 6 and 7 the DCW envelopes,
// 8 filter env, 9 amp env, 10 note random, 11 smooth random, 12 beat phase. Destinations that
// feed the pitch: 7 pitch, 10 detune, 11 detune Hz, 16 drift, 24 beat, 25 spread; the LFO's
// own: 17 rate, 18 depth.
constexpr int lastSource = 12;
// Slot numbers 5 and 12 as used by route and by the slot settings written directly in rerouting,
// notes and faultsFound.
constexpr int sourceLfo = 5, sourceBeatPhase = 12;
// Destinations the scenarios refer to by name; 2 (pressure on the drive) and 4 (the LFO on osc 1's
// DCW) appear as bare numbers where used.
constexpr int destCutoff = 1, destAmp = 3, destPitch = 7, destOsc1Level = 8, destOsc2Level = 9, destSubLevel = 6,
              destLfoRate = 17, destLfoDepth = 18, destOutput = 19, destNoiseLevel = 20, destBeat = 24, destSpread = 25;
// The destinations that feed the pitch. matrices sends every source to each of them and to the
// LFO's rate and depth.
constexpr int pitchGroup[] { 7, 10, 11, 16, 24, 25 };

// Builds a matrix slot's parameter id from its number and field, so slot (3, "Source") gives
// "mod3Source". A slot's curve is named with "matrix" instead, so route spells that id out itself.
std::string slot (int k, const char* what) { return "mod" + std::to_string (k) + what; }

// A scenario with only its name set; every other field keeps the default that Scenario gives it.
Scenario named (const std::string& name)
{
    Scenario s;
    s.name = name;
    return s;
}

/** A matrix slot routed before the first prepare. */
Scenario& route (Scenario& s, int k, int source, int destination, float amount, int curve = 0)
{
    // Writes the four values of slot k, chained through with, and returns the same scenario so
    // callers can keep chaining. For example, route (s, 1, 12, 7, 0.1f) sets mod1Source 12,
    // mod1Dest 7, mod1Amount 0.1 and matrix1Curve 0.
    return s.with (slot (k, "Source"), (float) source)
        .with (slot (k, "Dest"), (float) destination)
        .with (slot (k, "Amount"), amount)
        .with ("matrix" + std::to_string (k) + "Curve", (float) curve);
}

/** Both oscillators sounding with pitch offsets, a beat, drift and a short glide. */
Scenario& offsetsAndMovingPitch (Scenario& s)
{
    // Every value is set with with, so it holds from the start. detuneMode 1 is the mode the ramp
    // cases pair with osc2DetuneHz, so the 1.5 Hz detune is heard. The LFO is at full depth so any
    // slot routing it has something to carry.
    return s.with ("osc2Level", 0.0f).with ("osc1Semitone", 7.0f).with ("osc1Fine", 13.0f)
        .with ("osc2Semitone", -5.0f).with ("osc2Fine", 20.0f).with ("detuneMode", 1.0f)
        .with ("osc2DetuneHz", 1.5f).with ("reeseBeat", 2.0f).with ("oscDrift", 0.4f)
        .with ("glideTime", 0.04f).with ("lfo1Depth", 1.0f).with ("lfo1Rate", 5.0f)
        .with ("filterEnvAmount", 12.0f).with ("filterCutoff", 3000.0f);
}

/** Two notes a glide apart, the wheel and pressure moving, a release. */
Scenario& twoGlidingNotes (Scenario& s)
{
    // Note 45 from sample 0. At 3000 note 52 (velocity 70) is added before 45 is released, so the
    // glide runs between two held notes. The wheel (CC1 at 90) and pressure (100) arrive before
    // that, and a pitch bend above the centre value of 8192 arrives after it. Note 52 is released
    // at 7000, which leaves 1400 samples of release before the end.
    return s.lasting (8400).noteOn (0, 45).noteOn (3000, 52, 70).noteOff (3000, 45)
        .midi (2000, juce::MidiMessage::controllerEvent (1, 1, 90))
        .midi (2500, juce::MidiMessage::channelPressureChange (1, 100))
        .midi (4000, juce::MidiMessage::pitchWheel (1, 12000)).noteOff (7000, 52);
}

/** Faults of the render's shortcuts found once, each in its shortest form. */
void faultsFound (std::vector<Scenario>& out)
{
    // The beat phase heard on the pitch runs the pitch sample by sample; the oscillators'
    // offsets must stay while drift and the glide move it.
    {
        // Each helper changes s in place, so the offsets, the route and the notes all end up on
        // this one scenario.
        auto s = named ("fault: beat phase on the pitch, offsets kept while drift and glide move it");
        offsetsAndMovingPitch (s);
        route (s, 1, sourceBeatPhase, destPitch, 0.1f);
        out.push_back (twoGlidingNotes (s));
    }
    {
        // The same pitch movement as above, but the beat phase drives the LFO rate instead of the
        // pitch.
        auto s = named ("fault: beat phase on the LFO rate, offsets kept while drift and glide move the pitch");
        offsetsAndMovingPitch (s);
        route (s, 1, sourceBeatPhase, destLfoRate, 0.3f);
        // Slot 2 puts the LFO on the cutoff, so the LFO whose rate slot 1 moves is actually heard.
        route (s, 2, sourceLfo, destCutoff, 0.4f);
        out.push_back (twoGlidingNotes (s));
    }
    // The LFO hears each sample's rate in one-sample blocks while its rate ramps.
    out.push_back (named ("fault: LFO rate ramping in one-sample blocks")
                       .inBlocks ({ 1 }).lasting (9600)
                       .with ("lfo1Depth", 1.0f).with ("lfo1Rate", 1.0f)
                       .with ("mod1Source", (float) sourceLfo).with ("mod1Dest", (float) destPitch).with ("mod1Amount", 0.25f)
                       .noteOn (0, 45).set (4800, "lfo1Rate", 15.0f));
}

// A parameter ramped from one value to another, and the parameters it needs to be audible.
struct RampCase
{
    const char* id;
    // The ramp's start and end, in the parameter's own units, as set with set and with rather than
    // normalised.
    float from, to;
    // Applied before the ramp; for example, osc2Detune is paired with detuneMode 0 and
    // osc2DetuneHz with detuneMode 1, so only the detune being ramped is in effect.
    std::vector<std::pair<const char*, float>> setting;   // what makes the parameter heard
};

void ramps (std::vector<Scenario>& out)
{
    // Most ranges span the parameter from end to end; some run downwards (osc2DcwDepth,
    // filterEnabled, phaseNotch) so the ramp also moves towards the low end.
    const std::vector<RampCase> cases {
        { "osc1Level", -40.0f, 6.0f, {} },
        { "osc2Level", -60.0f, 0.0f, {} },
        { "subLevel", -120.0f, 0.0f, {} },
        { "drive", 0.0f, 24.0f, {} },
        { "osc2Detune", -100.0f, 100.0f, { { "detuneMode", 0.0f } } },
        { "osc2DetuneHz", -20.0f, 20.0f, { { "detuneMode", 1.0f } } },
        { "stereoWidth", 0.0f, 1.0f, {} },
        { "osc1DcwDepth", 0.0f, 1.0f, {} },
        { "osc2DcwDepth", 1.0f, 0.0f, {} },
        { "oscDrift", 0.0f, 1.0f, {} },
        { "subDcwDepth", 0.0f, 1.0f, { { "subMode", 1.0f } } },
        { "filterCutoff", 20.0f, 20000.0f, {} },
        { "filterReso", 0.0f, 1.0f, {} },
        { "filterEnvAmount", -48.0f, 48.0f, {} },
        { "outputGain", -60.0f, 6.0f, {} },
        { "lfo1Rate", 0.05f, 20.0f, { { "lfo1Sync", 0.0f }, { "lfo1Shape", 0.0f } } },
        { "lfo1Depth", 0.0f, 1.0f, { { "lfo1Shape", 1.0f } } },
        { "lfo1Phase", -180.0f, 180.0f, { { "lfo1Sync", 0.0f }, { "lfo1Shape", 0.0f } } },
        { "noiseLevel", -90.0f, 0.0f, {} },
        { "noiseRouting", 0.0f, 1.0f, {} },
        { "osc1PulseWidth", 0.05f, 0.95f, { { "osc1Wave", 2.0f } } },
        { "osc2PulseWidth", 0.95f, 0.05f, { { "osc2Wave", 8.0f } } },
        { "osc1Semitone", -12.0f, 12.0f, {} },
        { "osc1Fine", -50.0f, 50.0f, {} },
        { "osc2Semitone", 12.0f, -12.0f, {} },
        { "osc2Fine", -50.0f, 50.0f, {} },
        { "driveGain", -12.0f, 24.0f, { { "driveAutoMakeup", 0.0f } } },
        { "driveMix", 0.0f, 1.0f, {} },
        { "filterEnabled", 1.0f, 0.0f, {} },
        { "subDriveSend", 0.0f, 1.0f, { { "subRouting", 0.0f } } },
        { "monoLowEnabled", 1.0f, 0.0f, { { "stereoWidth", 1.0f } } },
        { "monoLowFreq", 40.0f, 300.0f, { { "stereoWidth", 1.0f } } },
        { "reeseBeat", 0.0f, 20.0f, {} },
        { "reeseSpread", 0.0f, 1.0f, {} },
        { "pdMorphAmount", 0.0f, 1.0f, {} },
        { "phaseMix", 0.0f, 1.0f, { { "filterModel", 3.0f } } },
        { "phaseStereo", 0.0f, 1.0f, { { "filterModel", 3.0f } } },
        { "phaseNotch", 1.0f, 0.0f, { { "filterModel", 3.0f } } },
        { "feedbackAmount", 0.0f, 1.0f, {} },
        { "feedbackTone", 80.0f, 12000.0f, {} },
        { "filterAttack", 0.001f, 1.0f, {} },
        { "filterDecay", 0.001f, 1.0f, {} },
        { "filterSustain", 0.0f, 1.0f, {} },
        { "filterRelease", 0.001f, 1.0f, {} },
    };

    // Over the busiest patch and over a plain one whose lanes mostly hold still: a host's
    // automation (a change every 24 samples, so the smoother restarts inside its ramp), then
    // one jump back that ramps alone, through the release.
    for (const bool busy : { true, false })
        for (const auto& c : cases)
        {
            // Every case is built twice, once per patch, and the suffix keeps the two names apart.
            auto s = named (std::string ("ramp: ") + c.id + (busy ? " over the busy patch" : " over a plain patch"));
            // The busy patch is used as it is. The plain patch routes slot 2 only, which leaves
            // slot 1 unrouted.
            if (busy)
                s.busy();
            else
                route (s.with ("osc2Level", -6.0f).with ("osc2Detune", 7.0f).with ("subLevel", -12.0f)
                           .with ("filterCutoff", 4000.0f).with ("osc1DcwDepth", 0.5f).with ("lfo1Depth", 0.7f),
                       2, sourceLfo, 4, 0.3f);   // the LFO on osc 1's DCW
            // The case's own settings are applied after the patch, so they override whatever the
            // patch gave the same parameters.
            for (const auto& [id, value] : c.setting)
                s.with (id, value);
            // The parameter starts at its from value. From sample 1200 it is automated towards to,
            // jumps back to from at 4000, and the note is released at 6000, so the jump ramps on
            // its own before the release.
            s.with (c.id, c.from).lasting (8000).noteOn (0, 45)
                .ramp (1200, c.id, c.from, c.to, 40, 24).set (4000, c.id, c.from).noteOff (6000, 45);
            out.push_back (s);
        }
}

// A switch-like parameter and the values it steps through, in order.
struct SwitchCase
{
    const char* id;
    std::vector<float> values;
};

void switches (std::vector<Scenario>& out)
{
    // Many lists come back to earlier values (driveMode 0, 1, 2, 0, 2, 1), so each switch is
    // crossed in both directions. lfoSyncBpm and glideTime take continuous values.
    const std::vector<SwitchCase> cases {
        { "driveMode", { 0, 1, 2, 0, 2, 1 } },
        { "filterModel", { 0, 1, 2, 3, 0, 2, 1, 3 } },
        { "drivePosition", { 1, 0, 1 } },
        { "subRouting", { 1, 0, 1 } },
        { "feedbackPosition", { 1, 0, 1 } },
        { "osc1Wave", { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 } },
        { "osc2Wave", { 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 } },
        { "subWave", { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 } },
        { "subMode", { 0, 1, 0 } },
        { "subOctave", { 0, 4, 2, 1, 3 } },
        { "mode", { 1, 0, 1 } },
        { "reeseLock", { 1, 0, 1 } },
        { "lfo1Shape", { 0, 1, 2, 3, 1 } },
        { "lfo1Sync", { 0, 1, 0 } },
        { "lfoSyncBpm", { 40, 240, 97.5f, 120 } },
        { "noiseColour", { 0, 1, 2, 0 } },
        { "detuneMode", { 0, 1, 0 } },
        { "octave", { 0, 4, 2, 3 } },
        { "driveAutoMakeup", { 0, 1, 0 } },
        { "stereoMode", { 0, 1 } },
        { "matrix2Curve", { 1, 0, 1 } },
        { "glideTime", { 0.5f, 0.0f, 2.0f } },
        { "legato", { 1, 0, 1 } },
        { "phaseMode", { 0, 1, 2 } },
        { "lfo1Retrig", { 1, 0, 1 } },
        { "syncOsc1", { 1, 0, 1 } },
        { "syncOsc2", { 0, 1, 0 } },
    };

    // Each value in turn while a note sounds, and notes again between them: the settings that a
    // note-on takes (sync, phase mode, retrigger, legato) are heard only from the next note.
    for (const auto& c : cases)
    {
        // One scenario per case, named after the parameter.
        auto s = named (std::string ("switch: ") + c.id + " through its values");
        // Note 45 is held from 0 to the end, so every change happens under a sounding note.
        s.busy().with ("lfo1Depth", 1.0f).with ("glideTime", 0.02f).noteOn (0, 45);
        // The first change is at 700, and each later one comes 900 samples after the one before.
        int time = 700;
        // Each value is set at time, and 300 samples later a note-on is added, on 52 for even k
        // and 45 for odd k. Three values give sets at 700, 1600 and 2500, with notes 52, 45 and 52
        // at 1000, 1900 and 2800.
        for (size_t k = 0; k < c.values.size(); ++k, time += 900)
            s.set (time, c.id, c.values[k]).noteOn (time + 300, k % 2 == 0 ? 52 : 45, 80);
        // After the loop, time is one step past the last value (3400 for three values). Both keys
        // are released there, and the scenario runs 2000 samples longer.
        out.push_back (s.noteOff (time, 45).noteOff (time, 52).lasting (time + 2000));
    }
}

void fadesInFades (std::vector<Scenario>& out)
{
    // A group of switches cycled together at a fixed spacing, rendered in the given block sizes.
    struct Cycle
    {
        const char* name;
        // The count is the number of values the step cycles through, from 0 to count minus 1.
        std::vector<std::pair<const char*, int>> switches;   // identifier, number of values
        // Samples between two rounds of changes.
        int every;
        std::vector<int> blocks;
    };
    // Most cycles change every 64 samples in 64-sample blocks. Three vary this: 37 samples against
    // blocks of 100, one-sample blocks, and blocks of 4096.
    const std::vector<Cycle> cycles {
        { "drive mode", { { "driveMode", 3 } }, 64, { 64 } },
        { "filter model", { { "filterModel", 4 } }, 64, { 64 } },
        { "drive position", { { "drivePosition", 2 } }, 64, { 64 } },
        { "sub routing", { { "subRouting", 2 } }, 64, { 64 } },
        { "all four", { { "driveMode", 3 }, { "filterModel", 4 }, { "drivePosition", 2 }, { "subRouting", 2 } }, 64, { 64 } },
        { "all four, every 37 samples in blocks of 100",
          { { "driveMode", 3 }, { "filterModel", 4 }, { "drivePosition", 2 }, { "subRouting", 2 } }, 37, { 100 } },
        { "all four, in one-sample blocks", { { "driveMode", 3 }, { "filterModel", 4 }, { "drivePosition", 2 }, { "subRouting", 2 } }, 64, { 1 } },
        { "model and mode, in blocks of 4096", { { "driveMode", 3 }, { "filterModel", 4 } }, 64, { 4096 } },
    };
    // Each cycle runs twice: once with stereo, drift, resonance and noise turned off, once with a
    // cutoff sweep.
    for (const bool twins : { false, true })
        for (const auto& c : cycles)
        {
            auto s = named (std::string ("fades in fades: ") + c.name + " every " + std::to_string (c.every) + " samples"
                            + (twins ? ", mono and unresonant" : ", wide and resonant"));
            // The note is released at 4500, but switching goes on to sample 5000, so the last
            // changes fall in the release.
            s.busy().inBlocks (c.blocks).lasting (6000).noteOn (0, 45).noteOff (4500, 45);
            // These four values cut the stereo spread, drift, resonance and noise.
            if (twins)
                s.with ("stereoWidth", 0.0f).with ("oscDrift", 0.0f).with ("filterReso", 0.0f).with ("noiseLevel", -90.0f);
            else
                s.ramp (0, "filterCutoff", 300.0f, 6000.0f, 40, 100);
            // k numbers the rounds; every switch in the group moves on the same sample.
            int k = 0;
            // Rounds start at 100 and continue while time is below 5000. At 64-sample spacing that
            // is 77 rounds; at 37 it is 133.
            for (int time = 100; time < 5000; time += c.every, ++k)
                for (const auto& [id, count] : c.switches)
                    s.set (time, id, (float) ((k + 1) % count));
            out.push_back (s);
        }
}

void notes (std::vector<Scenario>& out)
{
    // The shared base for the note scenarios. The lambda's deduced return type drops the reference
    // that with returns, so each call yields its own Scenario.
    auto plain = [] (const std::string& name)
    {
        auto s = named ("notes: " + name);
        return s.with ("osc2Level", -6.0f).with ("filterCutoff", 3000.0f).with ("filterEnvAmount", 24.0f)
            .with ("osc1DcwDepth", 0.7f).with ("osc1DcwSustain", 0.4f).with ("ampRelease", 0.05f);
    };

    // Sustain levels are ramped and set while note 45 is held, including a drop to zero and a rise
    // back to 0.7, so the sustain stage has to follow both ways.
    out.push_back (plain ("sustain levels moving while held").lasting (9000).noteOn (0, 45)
                       .ramp (2000, "ampSustain", 1.0f, 0.2f, 20, 50).ramp (3000, "filterSustain", 0.6f, 0.0f, 10, 100)
                       .set (4000, "osc1DcwSustain", 1.0f).set (5000, "ampSustain", 0.0f).set (6000, "ampSustain", 0.7f)
                       .noteOff (7000, 45));
    // Each time parameter is shortened or lengthened around the stage it governs: attack at 1000,
    // decays from 3000, releases just after the note-off at 6000. A short note at 9000 then hears
    // the last settings.
    out.push_back (plain ("envelope times changed in each stage").lasting (12000)
                       .with ("ampAttack", 0.05f).with ("ampDecay", 0.05f).with ("ampSustain", 0.5f)
                       .noteOn (0, 48).set (1000, "ampAttack", 0.001f).set (3000, "ampDecay", 1.0f)
                       .set (3100, "filterDecay", 0.001f).set (3200, "osc1DcwDecay", 0.002f)
                       .noteOff (6000, 48).set (6500, "ampRelease", 0.002f).set (6500, "osc1DcwRelease", 4.0f)
                       .noteOn (9000, 50).noteOff (9100, 50));
    // New note-ons arrive after note 45's release has begun at 2000: a different key at 4000, then
    // 45 itself again at 4500.
    out.push_back (plain ("a note-on during the release").lasting (9000).with ("ampRelease", 0.3f)
                       .noteOn (0, 45).noteOff (2000, 45).noteOn (4000, 57).noteOff (4200, 57).noteOn (4500, 45).noteOff (6000, 45));
    // With legato and glide, notes 52 and 47 are stacked on 40. Releasing 47, then 52, falls back
    // to the notes still held. After 40 is released at 8000, a new note comes 100 samples later.
    out.push_back (plain ("legato with glide, back to the held note").lasting (12000)
                       .with ("legato", 1.0f).with ("glideTime", 0.1f)
                       .noteOn (0, 40).noteOn (2000, 52).noteOn (3500, 47).noteOff (5000, 47).noteOff (6500, 52)
                       .noteOff (8000, 40).noteOn (8100, 60).noteOff (10000, 60));
    // The octave moves up and back while 64 and 40 are held. The glide is turned off before note
    // 41, so that note starts without a glide.
    out.push_back (plain ("glide without legato, the octave moving the held note").lasting (9000).with ("glideTime", 0.2f)
                       .noteOn (0, 40).noteOn (1500, 64).set (3000, "octave", 4.0f).set (4000, "octave", 0.0f)
                       .set (5000, "glideTime", 0.0f).noteOn (5500, 41).noteOff (7000, 41).noteOff (7000, 64).noteOff (7000, 40));
    // A 60-semitone leap, from 30 to 90, at the longest glide tried here. At 4000 the glide is cut
    // to 0.0001 for the step from 90 to 31.
    out.push_back (plain ("glide at its longest and shortest").lasting (8000).with ("glideTime", 2.0f)
                       .noteOn (0, 30).noteOn (200, 90).set (4000, "glideTime", 0.0001f).noteOn (4100, 31).noteOff (7000, 31)
                       .noteOff (7000, 90).noteOff (7000, 30));
    {
        // The attack and release are both very short, so each brief note starts and ends quickly.
        auto s = plain ("fast retriggers").lasting (8000).with ("ampAttack", 0.001f).with ("ampRelease", 0.001f);
        // The gap cycles through 30, 71, 112, 153 and 194 samples. Keys run from 40 to 52 and
        // velocities from 1 to 127 (k 0, 1, 2 give 1, 38, 75). Each note lasts 17 samples, and 55
        // notes fit before sample 6000.
        for (int time = 0, k = 0; time < 6000; time += 30 + (k % 5) * 41, ++k)
            s.noteOn (time, 40 + k % 13, 1 + (k * 37) % 127).noteOff (time + 17, 40 + k % 13);
        out.push_back (s);
    }
    {
        // Slot 2 puts the LFO on the cutoff, so the LFO's phase at each note-on can be heard.
        auto s = plain ("retriggers in each phase mode").lasting (9000).with ("lfo1Depth", 1.0f);
        route (s, 2, sourceLfo, destCutoff, 0.5f);
        // Phase modes 0, 1 and 2 each get 3000 samples. The mode is set 10 samples before the
        // first note, and a second note follows at +900; both are released at +2000.
        for (int mode = 0; mode < 3; ++mode)
            s.set (mode * 3000, "phaseMode", (float) mode).noteOn (mode * 3000 + 10, 45).noteOn (mode * 3000 + 900, 47)
                .noteOff (mode * 3000 + 2000, 47).noteOff (mode * 3000 + 2000, 45);
        out.push_back (s);
    }
    // Note 50 and note 52 are never released by a note-off. The all notes off at 3000 and the all
    // sound off at 6000 are what end them. The velocity-0 note-on lands on 45 while it is held.
    out.push_back (plain ("velocity 0, all notes off and all sound off").lasting (9000)
                       .noteOn (0, 45).noteOn (1000, 45, 0).noteOn (2000, 50)
                       .midi (3000, juce::MidiMessage::allNotesOff (1)).noteOn (4500, 52)
                       .midi (6000, juce::MidiMessage::allSoundOff (1)).noteOn (7000, 40).noteOff (8000, 40));
    // The octave changes only at 2500, between note 0's release and note 127's start, so no note
    // is sounding when it moves.
    out.push_back (plain ("the lowest and highest notes two octaves out").lasting (8000)
                       .with ("octave", 0.0f).noteOn (0, 0).noteOff (2000, 0).set (2500, "octave", 4.0f)
                       .noteOn (3000, 127).noteOn (5000, 126).noteOff (6000, 126).noteOff (6000, 127));
    // The slot is written with slot() rather than route, so matrix2Curve keeps its default value.
    out.push_back (plain ("an LFO retriggered by notes").lasting (8000).with ("lfo1Retrig", 1.0f).with ("lfo1Shape", 3.0f)
                       .with ("lfo1Depth", 1.0f).with ("phaseMode", 0.0f)
                       .with (slot (2, "Source"), (float) sourceLfo).with (slot (2, "Dest"), (float) destPitch)
                       .with (slot (2, "Amount"), 0.1f)
                       .noteOn (0, 45).noteOn (1500, 48).noteOn (3000, 45).noteOff (5000, 45).noteOff (5000, 48));
}

// Pitch bend, mod wheel and pressure streams played over one held note, each optionally routed
// through slot 1.
void controllers (std::vector<Scenario>& out)
{
    struct ControllerCase
    {
        const char* name;
        // Source 0 routes nothing, so only the bend is heard.
        int source;   // 3 wheel, 4 pressure, 0 for the bend alone
        int destination;
    };
    // Destination 2 is used as a bare number (the drive, per the case name).
    const std::vector<ControllerCase> cases {
        { "bend, wheel and pressure moving, none routed", 0, 0 },
        { "mod wheel on the cutoff", 3, destCutoff },
        { "mod wheel on the pitch", 3, destPitch },
        { "pressure on the drive", 4, 2 },
        { "pressure on the beat", 4, destBeat },
    };
    // Each case is rendered on the plain patch and on the busy one.
    for (const auto& c : cases)
        for (const bool busy : { false, true })
        {
            auto s = named (std::string ("controllers: ") + c.name + (busy ? " over the busy patch" : ""));
            if (busy)
                s.busy();
            else
                s.with ("osc2Level", -6.0f).with ("osc1Semitone", 3.0f);
            // Slot 1, amount 0.6, curve 1, for routed cases only.
            if (c.source != 0)
                route (s, 1, c.source, c.destination, 0.6f, 1);
            s.lasting (9000).noteOn (0, 45).noteOff (7500, 45);
            // 60 rounds, 97 samples apart from 500. The last round starts at 6223, well before the
            // note-off at 7500.
            for (int k = 0; k < 60; ++k)
            {
                const int time = 500 + k * 97;
                // Steps through the wheel range: k 1, 2, 3 give 53, 106, 31.
                const int value = (k * 53) % 128;
                // Every tenth round (k = 9, 19, ...) sends the bend's top value, 16383. The others
                // use (k * 977) % 16384; k 8, for example, gives 7816.
                s.midi (time, juce::MidiMessage::pitchWheel (1, k % 10 == 9 ? 16383 : (k * 977) % 16384));
                s.midi (time + 40, juce::MidiMessage::controllerEvent (1, 1, value));
                // Pressure mirrors the wheel value, so the two controllers move in opposite
                // directions.
                s.midi (time + 60, juce::MidiMessage::channelPressureChange (1, 127 - value));
            }
            out.push_back (s);
        }
}

void matrices (std::vector<Scenario>& out)
{
    // Every source on every destination that feeds the pitch and on the LFO's own inputs, with
    // the oscillators' offsets set and the pitch moving.
    std::vector<int> destinations (std::begin (pitchGroup), std::end (pitchGroup));
    // Rate and depth go last, after the six pitch destinations.
    destinations.push_back (destLfoRate);
    destinations.push_back (destLfoDepth);
    // Sources 1 to 12 on eight destinations: 96 scenarios.
    for (int source = 1; source <= lastSource; ++source)
        for (int destination : destinations)
        {
            auto s = named ("matrix: source " + std::to_string (source) + " on destination " + std::to_string (destination)
                            + " with offsets and a moving pitch");
            offsetsAndMovingPitch (s);
            // Odd sources use curve 1 and even ones curve 0, so both curves are heard across the
            // sources.
            route (s, 1, source, destination, 0.3f, source % 2);
            // The LFO is heard on the cutoff, so a source that moves the LFO shows up in the
            // output.
            route (s, 2, sourceLfo, destCutoff, 0.3f);
            out.push_back (twoGlidingNotes (s));
        }

    // Slots that feed back into their own source, directly or through another slot.
    struct Loop
    {
        const char* name;
        // Stored as floats so the amount fits in the same array; route casts the other three back
        // to int.
        std::vector<std::array<float, 4>> slots;   // source, destination, amount, curve
    };
    const std::vector<Loop> loops {
        { "the LFO on its own rate", { { 5, 17, 0.4f, 0 } } },
        { "the LFO on its own depth", { { 5, 18, -0.7f, 1 } } },
        { "the LFO on its rate and depth, heard on the pitch", { { 5, 17, 0.4f, 0 }, { 5, 18, -0.5f, 1 }, { 5, 7, 0.05f, 0 } } },
        { "the beat phase on its own beat", { { 12, 24, 0.5f, 0 } } },
        { "the beat phase on the spread and pitch", { { 12, 25, 0.8f, 0 }, { 12, 7, 0.02f, 1 } } },
        { "the beat phase on the LFO rate, the LFO on the beat", { { 12, 17, 0.3f, 0 }, { 5, 24, 0.4f, 0 } } },
        { "the LFO on the drift, the beat phase on the LFO depth", { { 5, 16, 0.6f, 0 }, { 12, 18, -0.4f, 1 } } },
        { "four slots into the pitch", { { 5, 7, 0.02f, 0 }, { 12, 7, -0.03f, 1 }, { 11, 7, 0.04f, 0 }, { 3, 7, 0.01f, 0 } } },
        { "two amp slots and an output slot", { { 9, 3, -0.5f, 0 }, { 5, 3, 0.7f, 1 }, { 12, 19, -0.4f, 0 } } },
        { "the filter envelope on the LFO rate, the LFO on the beat, the beat phase on a DCW",
          { { 8, 17, 0.5f, 0 }, { 5, 24, 0.4f, 1 }, { 12, 4, 0.6f, 0 } } },
    };
    // Each loop is run in 64-sample blocks and in one-sample blocks.
    for (const auto& loop : loops)
        for (const int blockSize : { 64, 1 })
        {
            auto s = named (std::string ("matrix loop: ") + loop.name + (blockSize == 1 ? ", one-sample blocks" : ""));
            offsetsAndMovingPitch (s);
            s.inBlocks ({ blockSize });
            // Slots are filled from 1 in list order.
            for (size_t k = 0; k < loop.slots.size(); ++k)
                route (s, (int) k + 1, (int) loop.slots[k][0], (int) loop.slots[k][1], loop.slots[k][2], (int) loop.slots[k][3]);
            // The one loop with four slots already fills slot 4, so this check keeps that slot
            // from being overwritten.
            if (loop.slots.size() < 4)
                route (s, 4, sourceLfo, destCutoff, 0.3f);   // the LFO heard wherever its inputs go
            out.push_back (twoGlidingNotes (s));
        }
}

void rates (std::vector<Scenario>& out)
{
    // Takes its Scenario by value and returns a new one. It adds a cutoff sweep, switch changes
    // and a second note. The last change at 5000 (drivePosition) falls after the note change at
    // 4000.
    auto played = [] (Scenario s)
    {
        return s.busy().lasting (12000).noteOn (0, 45).ramp (1000, "filterCutoff", 500.0f, 8000.0f, 20, 50)
            .set (2500, "driveMode", 2.0f).set (3000, "filterModel", 3.0f).noteOn (4000, 52).noteOff (4000, 45)
            .set (5000, "drivePosition", 1.0f).noteOff (9000, 52);
    };
    // The rate's whole number appears in the name, for example "rate: 44100 Hz".
    for (const double rate : { 22050.0, 44100.0, 96000.0, 192000.0 })
        out.push_back (played (named ("rate: " + std::to_string ((int) rate) + " Hz").at (rate)));

    // Starts at 48000 and is prepared again at 96000 while note 45 is still held; that note runs
    // to 4000.
    out.push_back (played (named ("rate: prepared again at 96 kHz while a note sounds").at (48000.0)).prepare (3500, 96000.0));
    // Prepared again after note 52's release at 9000, then a fresh note is played at the new rate.
    out.push_back (played (named ("rate: prepared again at 22.05 kHz, then notes").at (96000.0))
                       .prepare (9500, 22050.0).noteOn (10000, 40).noteOff (11500, 40));
    // The last two prepares are one sample apart, at 6000 and 6001.
    out.push_back (played (named ("rate: prepared three times in blocks of 100").at (44100.0).inBlocks ({ 100 }))
                       .prepare (2000, 192000.0).prepare (6000, 44100.0).prepare (6001, 48000.0));
}

// The width is cast to int for the name, giving "0" and "1".
void monoOutput (std::vector<Scenario>& out)
{
    // A host that asks for one output channel: the voice's two channels folded into it.
    for (const float width : { 0.0f, 1.0f })
        out.push_back (named ("mono output: stereo width " + std::to_string ((int) width)).busy().mono()
                           .with ("stereoWidth", width).with ("phaseStereo", 0.5f).lasting (9000).noteOn (0, 45)
                           .ramp (1000, "monoLowFreq", 40.0f, 300.0f, 20, 50).set (2500, "monoLowEnabled", 0.0f)
                           .set (3000, "filterModel", 3.0f).set (3200, "subRouting", 1.0f).noteOn (4000, 52)
                           .noteOff (7000, 52).noteOff (7000, 45));
}

void blocks (std::vector<Scenario>& out)
{
    // A pattern of block sizes and a size passed along with it to inBlocks.
    struct BlockCase
    {
        const char* name;
        std::vector<int> sizes;
        // Non-zero only in the "1, announced as 4096" case.
        int announced;
    };
    // The irregular pattern mixes single samples with a 4096 block and odd sizes such as 517.
    const std::vector<BlockCase> cases {
        { "1", { 1 }, 0 },
        { "7", { 7 }, 0 },
        { "64", { 64 }, 0 },
        { "100", { 100 }, 0 },
        { "4096", { 4096 }, 0 },
        { "1, announced as 4096", { 1 }, 4096 },
        { "an irregular pattern", { 1, 7, 64, 100, 3, 517, 4096, 2, 33, 64, 1, 1, 250 }, 0 },
    };
    // Every case plays the same events, so only the block sizes differ.
    for (const auto& c : cases)
        out.push_back (named (std::string ("blocks: ") + c.name).busy().inBlocks (c.sizes, c.announced).lasting (10000)
                           .noteOn (0, 45).ramp (500, "filterCutoff", 400.0f, 9000.0f, 30, 70)
                           .ramp (900, "osc1Fine", -50.0f, 50.0f, 10, 111).set (2600, "filterModel", 2.0f)
                           .set (2650, "driveMode", 0.0f).noteOn (3000, 57, 64).set (3500, "subRouting", 1.0f)
                           .midi (4000, juce::MidiMessage::pitchWheel (1, 3000)).noteOff (6000, 57).noteOff (6000, 45)
                           .noteOn (8000, 45).noteOff (9000, 45));
}

void hostValues (std::vector<Scenario>& out)
{
    // NaN and infinities are written as normalised values, the way a host passes them.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    // Each parameter not a number for a while, then a value again.
    for (const auto& id : parameterIds())
        out.push_back (named ("host values: " + id + " not a number, then a value").busy().lasting (4800).noteOn (0, 45)
                           .setNormalised (1000, id, nan).setNormalised (3000, id, 0.5f).noteOff (4000, 45));

    // Each bad value is written to every parameter at 1500. The busy patch is restored with real
    // values at 4000 while the note is still held.
    for (const auto& [name, value] : { std::pair { "not a number", nan }, std::pair { "infinite", inf },
                                       std::pair { "minus infinity", -inf } })
    {
        // The busy patch is applied first, so it is that patch that busypatch::apply later sets
        // back.
        auto s = named (std::string ("host values: every parameter ") + name + ", then the busy patch again").busy();
        s.lasting (8000).noteOn (0, 45).noteOff (6000, 45);
        for (const auto& id : parameterIds())
            s.setNormalised (1500, id, value);
        // Each (id, value) pair of the busy patch becomes a set at sample 4000.
        busypatch::apply ([&s] (const char* id, float real) { s.set (4000, id, real); });
        out.push_back (s);
    }

    // No busy patch here; the NaNs replace whatever defaults the scenario starts with.
    auto s = named ("host values: every parameter not a number before the first prepare").lasting (4000)
                 .noteOn (0, 45).noteOff (2000, 45);
    // The Event is pushed straight onto patch, at time 0, rather than through setNormalised.
    for (const auto& id : parameterIds())
        s.patch.push_back ({ 0, Event::Kind::normalised, {}, id, nan });
    out.push_back (s);
}

void silentSources (std::vector<Scenario>& out)
{
    // A source taken to silence and back, either by its level parameter or by slots driven to -1.
    struct SilentCase
    {
        const char* name;
        // Routed with route, so each slot gets curve 0.
        std::vector<std::pair<int, std::array<float, 3>>> slots;   // slot, { source, destination, amount }
        const char* id;   // a level taken to silence and back, or none
        // Used only when id is set. The wheel cases leave id null and both values 0.
        float silent, heard;
    };
    // The wheel (source 3) at amount -1 drives each level destination down. In the LFO case, osc 1
    // gets -1 and osc 2 gets +1, so they move in opposite directions.
    const std::vector<SilentCase> cases {
        { "the sub", {}, "subLevel", -120.0f, -6.0f },
        { "the noise", {}, "noiseLevel", -90.0f, -12.0f },
        { "osc 1 by the wheel", { { 1, { 3, (float) destOsc1Level, -1.0f } } }, nullptr, 0, 0 },
        { "osc 2 by the wheel", { { 1, { 3, (float) destOsc2Level, -1.0f } } }, nullptr, 0, 0 },
        { "the sub by the wheel", { { 1, { 3, (float) destSubLevel, -1.0f } } }, nullptr, 0, 0 },
        { "the noise by the wheel", { { 1, { 3, (float) destNoiseLevel, -1.0f } } }, nullptr, 0, 0 },
        { "the output by the wheel", { { 1, { 3, (float) destOutput, -1.0f } } }, nullptr, 0, 0 },
        { "the amp by the wheel", { { 1, { 3, (float) destAmp, -1.0f } } }, nullptr, 0, 0 },
        { "both oscillators by the LFO", { { 1, { 5, (float) destOsc1Level, -1.0f } }, { 2, { 5, (float) destOsc2Level, 1.0f } } },
          nullptr, 0, 0 },
    };
    for (const auto& c : cases)
    {
        // The LFO is free-running (sync off) at rate 8. The note runs from 0 to 7000, so every
        // silence falls under a held note.
        auto s = named (std::string ("silent: ") + c.name + " silent, then heard again").busy().with ("lfo1Sync", 0.0f)
                     .with ("lfo1Rate", 8.0f).lasting (9000).noteOn (0, 45).noteOff (7000, 45);
        for (const auto& [k, routing] : c.slots)
            route (s, k, (int) routing[0], (int) routing[1], routing[2]);
        // Heard at the start, silent at 1000, heard at 4000, silent again at 6000. The wheel path
        // below uses the same times, with CC1 127 for silence and 0 for sound.
        if (c.id != nullptr)
            s.with (c.id, c.heard).set (1000, c.id, c.silent).set (4000, c.id, c.heard).set (6000, c.id, c.silent);
        else
            s.midi (1000, juce::MidiMessage::controllerEvent (1, 1, 127)).midi (4000, juce::MidiMessage::controllerEvent (1, 1, 0))
                .midi (6000, juce::MidiMessage::controllerEvent (1, 1, 127));
        out.push_back (s);
    }
    // The whole voice idle and back: envelopes, LFO and random sources stand still while idle.
    out.push_back (named ("silent: the voice idle between notes").busy().with ("ampRelease", 0.001f).lasting (9000)
                       .noteOn (0, 45).noteOff (1500, 45).noteOn (5000, 50).noteOff (7000, 50));
}

// Three sync settings times two osc 1 waves gives six scenarios.
void syncs (std::vector<Scenario>& out)
{
    // At 4000 syncOsc1 takes two and syncOsc2 takes one. The one-sided cases swap which oscillator
    // is synced, and "both" stays fully synced.
    for (const auto& [name, one, two] : { std::tuple { "osc 1", 1.0f, 0.0f }, std::tuple { "osc 2", 0.0f, 1.0f },
                                          std::tuple { "both", 1.0f, 1.0f } })
        for (const int wave : { 2, 5 })
            out.push_back (named (std::string ("sync: ") + name + " synced, wave " + std::to_string (wave))
                               .with ("osc2Level", 0.0f).with ("osc1Wave", (float) wave).with ("osc2Wave", 9.0f)
                               .with ("osc2Semitone", 7.0f).with ("osc2Fine", 11.0f).with ("osc1DcwDepth", 0.8f)
                               .with ("syncOsc1", one).with ("syncOsc2", two).with ("oscDrift", 0.3f)
                               .with ("pdMorphAmount", 0.4f).with ("glideTime", 0.05f).lasting (9000)
                               .noteOn (0, 40).ramp (1000, "osc2Semitone", 7.0f, -7.0f, 15, 64).noteOn (3000, 47)
                               .set (4000, "syncOsc1", two).set (4000, "syncOsc2", one).noteOn (5000, 40)
                               .noteOff (8000, 40).noteOff (8000, 47));
}

void rerouting (std::vector<Scenario>& out)
{
    // Each reroute scenario gets the same offsets and notes. 45 is held from 0 to 8000, and 50
    // joins at 4000.
    auto base = [] (const std::string& name)
    {
        auto s = named ("reroute: " + name);
        offsetsAndMovingPitch (s);
        return s.lasting (9000).noteOn (0, 45).noteOn (4000, 50).noteOff (8000, 50).noteOff (8000, 45);
    };

    // The source goes from the LFO to the beat phase, then to 0 at 3500, then to 11 at 5000.
    out.push_back (base ("a slot's source moving from the LFO to the beat phase to off").with (slot (1, "Dest"), destPitch)
                       .with (slot (1, "Amount"), 0.05f).with (slot (1, "Source"), (float) sourceLfo)
                       .set (2000, slot (1, "Source"), (float) sourceBeatPhase).set (3500, slot (1, "Source"), 0.0f)
                       .set (5000, slot (1, "Source"), 11.0f));
    // The destination moves every 1000 samples, passing through 0 at 5500 before ending on the LFO
    // depth.
    out.push_back (base ("a slot's destination walking through every group").with (slot (1, "Source"), (float) sourceLfo)
                       .with (slot (1, "Amount"), 0.3f).with (slot (1, "Dest"), (float) destCutoff)
                       .set (1500, slot (1, "Dest"), (float) destPitch).set (2500, slot (1, "Dest"), (float) destLfoRate)
                       .set (3500, slot (1, "Dest"), (float) destAmp).set (4500, slot (1, "Dest"), (float) destSpread)
                       .set (5500, slot (1, "Dest"), 0.0f).set (6500, slot (1, "Dest"), (float) destLfoDepth));
    // The amount is ramped up from 0, set back to 0, then flipped to -1 together with curve 1 on
    // the same sample.
    out.push_back (base ("amounts from zero and back").with (slot (1, "Source"), (float) sourceBeatPhase)
                       .with (slot (1, "Dest"), (float) destBeat).with (slot (1, "Amount"), 0.0f)
                       .ramp (1000, slot (1, "Amount"), 0.0f, 1.0f, 20, 40).set (3000, slot (1, "Amount"), 0.0f)
                       .set (5000, slot (1, "Amount"), -1.0f).set (5000, "matrix1Curve", 1.0f));
    // At 2000 slots 1 and 4 swap destinations. At 4500 slot 1 goes back to the pitch and slot 4
    // moves to the LFO rate.
    out.push_back (base ("two slots swapping destinations").with (slot (1, "Source"), (float) sourceLfo)
                       .with (slot (1, "Dest"), (float) destPitch).with (slot (1, "Amount"), 0.05f)
                       .with (slot (4, "Source"), (float) sourceBeatPhase).with (slot (4, "Dest"), (float) destCutoff)
                       .with (slot (4, "Amount"), 0.4f)
                       .set (2000, slot (1, "Dest"), (float) destCutoff).set (2000, slot (4, "Dest"), (float) destPitch)
                       .set (4500, slot (1, "Dest"), (float) destPitch).set (4500, slot (4, "Dest"), (float) destLfoRate));
    {
        // Slots 1 to 4 are rewritten in turn, one every 64 samples from 200 to below 7000: 107
        // rewrites in all.
        auto s = base ("every slot rerouted every 64 samples");
        for (int time = 200, k = 0; time < 7000; time += 64, ++k)
        {
            const int k1 = 1 + k % 4;
            // Source runs 0 to 12, destination 0 to 28, and amount -0.5 to 0.5 in eighths. k = 1
            // gives slot 2, source 5, destination 7, amount -0.125. k = 3 gives slot 4, source 2,
            // destination 21, amount -0.5.
            s.set (time, slot (k1, "Source"), (float) ((k * 5) % 13)).set (time, slot (k1, "Dest"), (float) ((k * 7) % 29))
                .set (time, slot (k1, "Amount"), (float) ((k * 3) % 9 - 4) / 8.0f);
        }
        out.push_back (s);
    }
    // Sources of slots 2 to 4 go to 0 together at 2000, then come back one at a time at 3000, 3200
    // and 6000, each on a source chosen here.
    out.push_back (base ("the busy patch's slots cleared and set again").busy()
                       .set (2000, slot (2, "Source"), 0.0f).set (2000, slot (3, "Source"), 0.0f)
                       .set (2000, slot (4, "Source"), 0.0f).set (3000, slot (3, "Source"), 11.0f)
                       .set (3200, slot (2, "Source"), 5.0f).set (6000, slot (4, "Source"), 12.0f));
}
} // namespace

// The groups are appended in this fixed order, which sets each scenario's place in the returned
// list.
std::vector<Scenario> handWritten()
{
    std::vector<Scenario> all;
    faultsFound (all);
    ramps (all);
    switches (all);
    fadesInFades (all);
    notes (all);
    controllers (all);
    matrices (all);
    rates (all);
    monoOutput (all);
    blocks (all);
    hostValues (all);
    silentSources (all);
    syncs (all);
    rerouting (all);
    return all;
}
} // namespace scenarios
