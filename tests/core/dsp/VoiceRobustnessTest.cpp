// Extreme settings, every modulation destination at full depth, the drive and feedback loop at
// their limits, random MIDI and random parameter changes: the voice stays finite and bounded,
// and its audio path neither allocates nor locks.
#include "support/AudioMeasure.h"
#include "support/ProcessorHarness.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
// 10 to the power 24/20, about 15.85 in linear amplitude; any sample above it fails.
const float plus24dB = std::pow (10.0f, 24.0f / 20.0f);

using Settings = std::vector<std::pair<juce::String, float>>;

// Sets each pair in list order, so a later value for the same id would override an earlier one.
void apply (ProcessorHarness& h, const Settings& settings)
{
    for (const auto& [id, value] : settings)
        h.set (id, value);
}

/** Renders a note (on at 0, off after 60% of the length) and checks every sample. */
void expectBounded (ProcessorHarness& h, int note, float seconds, const std::string& what)
{
    // 0.25 s gives 12000 samples, and the note off lands at 12000 * 3 / 5 = 7200 in integer
    // arithmetic.
    const int length = (int) (seconds * rate);
    const auto out = h.render (length, { ProcessorHarness::noteOn (0, note), ProcessorHarness::noteOff (length * 3 / 5, note) });
    // A failed ASSERT returns from this helper only; the caller's loop goes on to its next case,
    // and what names the one that failed.
    ASSERT_TRUE (measure::allFinite (out)) << what;
    for (int ch = 0; ch < out.getNumChannels(); ++ch)
        ASSERT_LE (measure::peak (out.getReadPointer (ch), length), plus24dB) << what;
}
} // namespace

// Forty fresh harnesses: ten waves by two detune modes by two ends. The low end pairs note 0 with
// octave 0, semitone -12 and negative detunes; the high end pairs note 127 with octave 4, semitone
// +12 and positive detunes.
TEST (VoiceRobustness, EveryWaveAtItsExtremesOnTheLowestAndHighestNotes)
{
    for (int wave = 0; wave < 10; ++wave)
        for (int detuneMode = 0; detuneMode < 2; ++detuneMode)
            for (int end = 0; end < 2; ++end)
            {
                ProcessorHarness h (rate, 512);
                // osc2Wave is shifted three places round the ten waves, so wave 8 gives osc2 wave
                // 1 and the oscillators never share a wave; levels, detunes, beat and pulse widths
                // sit at their range bounds.
                apply (h, { { "osc1Wave", (float) wave }, { "osc2Wave", (float) ((wave + 3) % 10) },
                            { "subWave", (float) wave }, { "subMode", 1.0f }, { "subLevel", 0.0f }, { "subDcwDepth", 1.0f },
                            { "osc1Level", 6.0f }, { "osc2Level", 6.0f }, { "pdMorphAmount", 1.0f },
                            { "syncOsc1", 1.0f }, { "syncOsc2", 1.0f }, { "osc1DcwDepth", 1.0f }, { "osc2DcwDepth", 1.0f },
                            { "osc1DcwAttack", 0.001f }, { "osc2DcwAttack", 0.001f },
                            { "detuneMode", (float) detuneMode }, { "osc2Detune", end == 0 ? -100.0f : 100.0f },
                            { "osc2DetuneHz", end == 0 ? -20.0f : 20.0f }, { "reeseBeat", 20.0f }, { "oscDrift", 1.0f },
                            { "stereoWidth", 1.0f }, { "reeseSpread", 1.0f }, { "osc1PulseWidth", 0.05f }, { "osc2PulseWidth", 0.95f },
                            { "octave", end == 0 ? 0.0f : 4.0f }, { "osc2Semitone", end == 0 ? -12.0f : 12.0f },
                            { "outputGain", 6.0f } });
                expectBounded (h, end == 0 ? 0 : 127, 0.3f,
                               "wave " + std::to_string (wave) + " detune mode " + std::to_string (detuneMode) + (end == 0 ? " low" : " high"));
            }
}

// Destinations 1 to 28 are every entry of modDestinationChoices after "off"; all four slots target
// the same one at amount -1 or +1, so their contributions stack.
TEST (VoiceRobustness, MatrixSlotsAtFullDepthOnEveryDestination)
{
    for (int destination = 1; destination <= 28; ++destination)
        for (float amount : { -1.0f, 1.0f })
        {
            ProcessorHarness h (rate, 512);
            apply (h, { { "osc2Level", 0.0f }, { "subLevel", -6.0f }, { "noiseLevel", -20.0f }, { "noiseRouting", 0.5f },
                        { "lfo1Depth", 1.0f }, { "lfo1Rate", 20.0f }, { "lfo1Shape", 3.0f }, { "reeseBeat", 7.0f },
                        { "filterReso", 0.9f }, { "outputGain", 6.0f }, { "feedbackAmount", 0.5f } });
            const float sources[] = { 5.0f, 11.0f, 12.0f, 3.0f };
            for (int slot = 1; slot <= 4; ++slot)
            {
                const auto n = juce::String (slot);
                h.set ("mod" + n + "Source", sources[slot - 1]);
                h.set ("mod" + n + "Dest", (float) destination);
                h.set ("mod" + n + "Amount", amount);
                // slot % 2 gives curve index 1 to slots 1 and 3 and index 0 to slots 2 and 4, so
                // both curves act on every destination.
                h.set ("matrix" + n + "Curve", (float) (slot % 2));
            }
            // Controller 1, the MIDI mod wheel, goes to 127 before the notes, so a slot reading
            // the wheel starts at full deflection.
            h.render (64, { { 0, juce::MidiMessage::controllerEvent (1, 1, 127) } });
            // Both notes share the harness, so note 127 starts from the state note 0 left.
            for (int note : { 0, 127 })
                expectBounded (h, note, 0.25f, "destination " + std::to_string (destination) + " amount " + std::to_string (amount));
        }
}

// 144 fresh harnesses: three drives, three modes, two makeups, two feedback positions and four
// filter models, each with feedback and resonance at 1.
TEST (VoiceRobustness, DriveFeedbackAndFilterAtTheirLimits)
{
    for (float drive : { 0.0f, 12.0f, 24.0f })
        for (int mode = 0; mode < 3; ++mode)
            for (float makeup : { -12.0f, 24.0f })
                for (int position = 0; position < 2; ++position)
                    for (int model = 0; model < 4; ++model)
                    {
                        ProcessorHarness h (rate, 512);
                        // drivePosition follows the model's parity, so both drive positions are
                        // covered without another loop level.
                        apply (h, { { "drive", drive }, { "driveMode", (float) mode }, { "driveGain", makeup },
                                    { "driveAutoMakeup", 1.0f }, { "feedbackAmount", 1.0f },
                                    { "feedbackPosition", (float) position }, { "drivePosition", (float) (model % 2) },
                                    { "filterModel", (float) model }, { "filterReso", 1.0f }, { "filterCutoff", 300.0f },
                                    { "filterEnvAmount", 48.0f }, { "osc1Level", 6.0f }, { "osc2Level", 6.0f },
                                    { "subLevel", 0.0f }, { "outputGain", 6.0f }, { "velToDrive", 1.0f } });
                        const std::string what = "drive " + std::to_string (drive) + " mode " + std::to_string (mode)
                                                 + " makeup " + std::to_string (makeup) + " position " + std::to_string (position)
                                                 + " model " + std::to_string (model);
                        expectBounded (h, 36, 0.2f, what);

                        // The loop at its limit still plays the next note.
                        const auto again = h.renderNote (48, 0.1f);
                        ASSERT_TRUE (measure::allFinite (again)) << what;
                        // The 0.1 s note is 4800 samples; the RMS over samples 2400 to 4799 must
                        // exceed 1e-4, so sound must carry on into the note's second half.
                        EXPECT_GT (measure::rms (again.getReadPointer (0) + 2400, 2400), 1.0e-4) << what;
                    }
}

// juce::Random with a fixed seed repeats its sequence, so the seed and sample offset in a failure
// message reproduce the run; each seed renders 16 s, 768000 samples.
TEST (VoiceRobustness, RandomMidiAndParameterChangesStayFiniteAndBelowPlus24dB)
{
    constexpr int maxBlock = 512;
    constexpr int secondsPerSeed = 16;

    for (int seed : { 1, 2, 3, 4 })
    {
        ProcessorHarness h (rate, maxBlock);
        auto& processor = h.processor();
        const auto& parameters = processor.getParameters();
        juce::Random random (seed);
        juce::AudioBuffer<float> buffer (2, maxBlock);
        juce::MidiBuffer midi;

        for (int rendered = 0; rendered < secondsPerSeed * (int) rate;)
        {
            // 1 to 512 samples, never zero.
            const int n = 1 + random.nextInt (maxBlock);

            // Zero to three changes, each to a random parameter at a normalised value in [0, 1).
            for (int k = random.nextInt (4); k > 0; --k)
                parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());

            midi.clear();
            for (int e = random.nextInt (5); e > 0; --e)
            {
                const int channel = 1 + random.nextInt (16), position = random.nextInt (n);
                // Six kinds with equal odds; the pitch wheel spans its full 14-bit range, 0 to
                // 16383.
                switch (random.nextInt (6))
                {
                    case 0:  midi.addEvent (juce::MidiMessage::noteOn (channel, random.nextInt (128), (juce::uint8) random.nextInt (128)), position); break;
                    case 1:  midi.addEvent (juce::MidiMessage::noteOff (channel, random.nextInt (128)), position); break;
                    case 2:  midi.addEvent (juce::MidiMessage::pitchWheel (channel, random.nextInt (16384)), position); break;
                    case 3:  midi.addEvent (juce::MidiMessage::channelPressureChange (channel, random.nextInt (128)), position); break;
                    case 4:  midi.addEvent (juce::MidiMessage::controllerEvent (channel, 1, random.nextInt (128)), position); break;
                    default: midi.addEvent (juce::MidiMessage::controllerEvent (channel, random.nextInt (128), random.nextInt (128)), position); break;
                }
            }

            // Arguments: keep no content, clear no extra space, avoid reallocating, so the
            // 512-sample allocation is reused with its length set to n.
            buffer.setSize (2, n, false, false, true);
            processor.processBlock (buffer, midi);

            ASSERT_TRUE (measure::allFinite (buffer)) << "seed " << seed << " at sample " << rendered;
            for (int ch = 0; ch < 2; ++ch)
                ASSERT_LE (measure::peak (buffer.getReadPointer (ch), n), plus24dB) << "seed " << seed << " at sample " << rendered;

            rendered += n;
        }
    }
}

// 200 blocks of 256 samples; the allocation and lock totals summed over every block must both be
// zero.
TEST (VoiceRobustness, FullVoiceRendersWithoutAllocatingOrLocking)
{
    constexpr int block = 256;
    ProcessorHarness h (rate, block);
    apply (h, { { "osc2Level", 0.0f }, { "pdMorphAmount", 0.5f }, { "syncOsc2", 1.0f }, { "osc1DcwDepth", 1.0f },
                { "subMode", 1.0f }, { "subLevel", -6.0f }, { "noiseLevel", -20.0f }, { "noiseColour", 1.0f },
                { "driveMode", 1.0f }, { "drive", 12.0f }, { "feedbackAmount", 0.5f }, { "filterModel", 1.0f },
                { "filterReso", 1.0f }, { "detuneMode", 1.0f }, { "osc2DetuneHz", 3.0f }, { "reeseBeat", 2.0f },
                { "oscDrift", 0.5f }, { "lfo1Sync", 1.0f }, { "lfo1Shape", 3.0f }, { "lfo1Depth", 1.0f },
                { "mod2Source", 5.0f }, { "mod2Dest", 1.0f }, { "mod2Amount", 0.5f },
                { "mod3Source", 11.0f }, { "mod3Dest", 7.0f }, { "mod3Amount", 0.1f },
                { "mod4Source", 12.0f }, { "mod4Dest", 28.0f }, { "mod4Amount", 0.3f } });

    auto& processor = h.processor();
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    juce::MidiBuffer noteOn, noteOff, switches;
    noteOn.addEvent (juce::MidiMessage::noteOn (1, 45, (juce::uint8) 100), 10);
    noteOff.addEvent (juce::MidiMessage::noteOff (1, 45), 100);
    noteOn.ensureSize (4096);

    auto& tree = processor.parameterTree;
    auto* model = tree.getParameter ("filterModel");
    auto* position = tree.getParameter ("drivePosition");

    std::uint64_t allocations = 0, locks = 0;
    // Blocks 0, 40, ..., 160 start note 45 at sample 10 and blocks 30, 70, ..., 190 release it at
    // sample 100: five attacks and five releases.
    for (int i = 0; i < 200; ++i)
    {
        // Parameter changes arrive from the host between blocks, outside the audio path measured here.
        if (i % 7 == 0)
        {
            // Normalised 0, 1/3, 2/3 and 1 step through the four filter models; at i = 21, (i / 7)
            // is 3, giving model 1.0 and drive position 1.
            model->setValueNotifyingHost ((float) ((i / 7) % 4) / 3.0f);
            position->setValueNotifyingHost ((float) ((i / 7) % 2));
        }

        // Built after the parameter changes and read right after processBlock, so its counts cover
        // the audio call alone.
        RealtimeGuard guard;
        if (i % 40 == 0)
            processor.processBlock (buffer, noteOn);
        else if (i % 40 == 30)
            processor.processBlock (buffer, noteOff);
        else
            processor.processBlock (buffer, midi);
        allocations += guard.allocations();
        locks += guard.locks();
    }

    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (locks, 0u);
}

// Thirteen float and choice parameters go to NaN while a note sounds; their saved normalised
// values are restored afterwards, and a new note must still be heard.
TEST (VoiceRobustness, NonFiniteParameterValuesFromTheHostAreIgnored)
{
    ProcessorHarness h (rate, 512);
    h.render (4800, { ProcessorHarness::noteOn (0, 57) });

    const char* ids[] = { "drive", "filterCutoff", "osc2Detune", "osc1Fine", "osc2PhaseOffset", "subSemitone",
                          "outputGain", "feedbackTone", "velToFilterEnv", "glideTime", "osc1Wave", "octave", "lfo1Rate" };
    auto& tree = h.processor().parameterTree;
    std::vector<float> before;
    for (auto* id : ids)
    {
        auto* p = tree.getParameter (id);
        before.push_back (p->getValue());
        p->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    }

    const auto during = h.render (9600, { ProcessorHarness::noteOn (100, 60) });
    ASSERT_TRUE (measure::allFinite (during));

    for (size_t i = 0; i < std::size (ids); ++i)
        tree.getParameter (ids[i])->setValueNotifyingHost (before[i]);

    const auto after = h.render (9600, { ProcessorHarness::noteOn (0, 64) });
    ASSERT_TRUE (measure::allFinite (after));
    // RMS over samples 4800 to 9599 must exceed 0.01, so the restored voice is audible, not merely
    // finite.
    EXPECT_GT (measure::rms (after.getReadPointer (0) + 4800, 4800), 0.01);
}
