// What the processor tells a host: its fixed answers, its buses, its latency,
// the tempo it hands to the voice, its smoothed CPU load and the reset that a
// restored state asks of the next block.
#include "support/EngineAccess.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
/** A play head that reports a chosen tempo, or a position without one. */
struct TestPlayHead : juce::AudioPlayHead
{
    // An empty bpm gives a position without a tempo; hasPosition false makes getPosition return no
    // position at all.
    std::optional<double> bpm;
    bool hasPosition = true;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};

        PositionInfo info;
        if (bpm)
            info.setBpm (*bpm);
        return info;
    }
};

// Builds a layout with one output bus of the given set and no input bus.
juce::AudioProcessor::BusesLayout outputLayout (const juce::AudioChannelSet& set)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.outputBuses.add (set);
    return layout;
}

// Renders one block of numSamples through the harness with no MIDI events.
void runEmptyBlock (ProcessorHarness& h, int numSamples)
{
    juce::MidiBuffer midi;
    h.processBlock (numSamples, midi);
}
} // namespace

TEST (ProcessorHostAnswers, FixedAnswers)
{
    OrvanthAudioProcessor p;
    EXPECT_EQ (p.getName(), "Orvanth");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_FALSE (p.supportsMPE());
    EXPECT_FALSE (p.supportsDoublePrecisionProcessing());
    EXPECT_EQ (p.getBypassParameter(), nullptr);
    EXPECT_FALSE (p.hasEditor()) << "the core alone has no editor";
    EXPECT_EQ (p.createEditor(), nullptr);
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    // Program 3 is refused and the current program stays 0; renaming program 0 leaves it named
    // Default.
    p.setCurrentProgram (3);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default") << "a program without a name fails VST3 validation";
    p.changeProgramName (0, "renamed");
    EXPECT_EQ (p.getProgramName (0), "Default");
}

TEST (ProcessorHostAnswers, OneStereoOutputNamedOutAndNoInput)
{
    OrvanthAudioProcessor p;
    // No input bus, and a single stereo output named Out that the host can neither add to nor
    // remove.
    EXPECT_EQ (p.getBusCount (true), 0);
    ASSERT_EQ (p.getBusCount (false), 1);

    auto* out = p.getBus (false, 0);
    EXPECT_EQ (out->getName(), "Out");
    EXPECT_EQ (out->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (out->isEnabledByDefault());
    EXPECT_TRUE (out->isEnabled());
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (p.getTotalNumInputChannels(), 0);
    EXPECT_FALSE (p.canAddBus (false));
    EXPECT_FALSE (p.canRemoveBus (false));
}

TEST (ProcessorHostAnswers, AcceptsStereoAndMonoOutputOnly)
{
    OrvanthAudioProcessor p;
    const std::pair<juce::AudioChannelSet, bool> cases[] = {
        { juce::AudioChannelSet::stereo(), true },
        { juce::AudioChannelSet::mono(), true },
        { juce::AudioChannelSet::create5point1(), false },
        { juce::AudioChannelSet::quadraphonic(), false },
        { juce::AudioChannelSet::createLCR(), false },
        { juce::AudioChannelSet::disabled(), false },
    };

    for (const auto& [set, accepted] : cases)
    {
        SCOPED_TRACE (set.getDescription().toStdString());
        // isBusesLayoutSupported and checkBusesLayoutSupported must agree for each set.
        EXPECT_EQ (p.isBusesLayoutSupported (outputLayout (set)), accepted);
        EXPECT_EQ (p.checkBusesLayoutSupported (outputLayout (set)), accepted);
    }

    // A refused 5.1 request keeps the two stereo channels, and an accepted mono request changes
    // the count to 1.
    EXPECT_FALSE (p.setBusesLayout (outputLayout (juce::AudioChannelSet::create5point1())));
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    EXPECT_TRUE (p.setBusesLayout (outputLayout (juce::AudioChannelSet::mono())));
    EXPECT_EQ (p.getTotalNumOutputChannels(), 1);
}

TEST (ProcessorHostAnswers, ReportsTheVoiceLatencyFromPrepare)
{
    // The voice runs at twice the host rate through this oversampler; it
    // cannot be delayed by more than the whole round trip.
    juce::dsp::Oversampling<float> reference (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    reference.initProcessing (512);
    const int roundTrip = (int) reference.getLatencyInSamples();

    OrvanthAudioProcessor p;
    EXPECT_EQ (p.getLatencySamples(), 0);   // nothing reported before prepare
    // Across three rates and block sizes, the reported latency must equal the engine's own and lie
    // between 0 and that round trip.
    for (auto [sampleRate, block] : { std::pair { 44100.0, 512 }, std::pair { 48000.0, 64 }, std::pair { 96000.0, 4096 } })
    {
        // Sets the rate and block size details before prepareToPlay, in the order a host does.
        p.setRateAndBufferSizeDetails (sampleRate, block);
        p.prepareToPlay (sampleRate, block);
        EXPECT_EQ (p.getLatencySamples(), EngineAccess::of (p).getLatencySamples()) << sampleRate;
        EXPECT_GE (p.getLatencySamples(), 0);
        EXPECT_LE (p.getLatencySamples(), roundTrip);
    }
}

TEST (ProcessorTempo, SyncBpmLimitedWithoutAHostTempoAndHostTempoPassedUnlimited)
{
    ProcessorHarness h (48000.0, 256);
    auto& p = h.processor();
    auto* syncBpm = p.parameterTree.getRawParameterValue ("lfoSyncBpm");
    EXPECT_EQ (h.engine().tempo.load(), 0.0f);   // nothing written before the first block

    TestPlayHead head;
    struct Case
    {
        const char* name;
        float syncBpmRaw;
        juce::AudioPlayHead* playHead;
        bool hasPosition;
        std::optional<double> hostBpm;
        float expected;
    };

    // Without a host tempo, the raw lfoSyncBpm is used, clamped to 40 to 240: 300 gives 240 and 10
    // gives 40. A host tempo passes through unclamped, even 300 or 20.5.
    const Case cases[] = {
        { "no play head", 97.0f, nullptr, false, {}, 97.0f },
        { "no play head, raw above range", 300.0f, nullptr, false, {}, 240.0f },
        { "no play head, raw below range", 10.0f, nullptr, false, {}, 40.0f },
        { "play head without a position", 150.0f, &head, false, {}, 150.0f },
        { "play head without a tempo", 500.0f, &head, true, {}, 240.0f },
        { "host tempo above the range", 120.0f, &head, true, 300.0, 300.0f },
        { "host tempo below the range", 120.0f, &head, true, 20.5, 20.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Writes the raw atomic directly, so values outside the parameter's range reach the
        // processor.
        syncBpm->store (c.syncBpmRaw);
        head.hasPosition = c.hasPosition;
        head.bpm = c.hostBpm;
        p.setPlayHead (c.playHead);
        runEmptyBlock (h, 256);
        EXPECT_FLOAT_EQ (h.engine().tempo.load(), c.expected);
    }
    // Detaches the play head so the processor holds no pointer to the local head after the test.
    p.setPlayHead (nullptr);
}

TEST (ProcessorCpuLoad, EachBlockMovesTheLoadByItsDurationInSeconds)
{
    // Starting far above any real load, the new value is start x (1 - weight)
    // plus the block's own load x weight, which stays tiny next to it.
    constexpr float start = 1.0e9f;

    struct Case
    {
        double sampleRate;
        int numSamples;
        float weight;
    };

    // The weight is the block's length in seconds, held to at least 0.005 (one sample at 48 kHz is
    // about 0.00002 s) and at most 0.5 (the 1 s and 2 s blocks).
    const Case cases[] = {
        { 48000.0, 512, 512.0f / 48000.0f },
        { 44100.0, 4096, 4096.0f / 44100.0f },
        { 48000.0, 1, 0.005f },        // shorter blocks still move it by 0.5 %
        { 8000.0, 8000, 0.5f },        // a whole second moves it half-way, no further
        { 4000.0, 8000, 0.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.sampleRate) + " Hz, " + juce::String (c.numSamples));
        ProcessorHarness h (c.sampleRate, c.numSamples);
        h.processor().cpuLoadPercent.store (start);
        runEmptyBlock (h, c.numSamples);

        // For 48 kHz and 512 samples, the weight is about 0.01067, so the expected load is about
        // 1e9 × 0.98933, or 9.893e8. The block's own load may add up to 0.1 % of the start value.
        const float expected = start * (1.0f - c.weight);
        const float load = h.processor().cpuLoadPercent.load();
        EXPECT_GE (load, expected - start * 1.0e-6f);
        EXPECT_LE (load, expected + start * 1.0e-3f);
    }
}

TEST (ProcessorCpuLoad, UnchangedBySampleRateZeroOrAnEmptyBlock)
{
    ProcessorHarness h (48000.0, 512);
    auto& p = h.processor();
    p.cpuLoadPercent.store (42.0f);

    // A zero-sample block has no duration to weigh, so the load stays at 42.
    runEmptyBlock (h, 0);
    EXPECT_EQ (p.cpuLoadPercent.load(), 42.0f);

    // With a sample rate of 0 no duration can be derived, so even a 512-sample block leaves the
    // load at 42.
    p.setRateAndBufferSizeDetails (0.0, 512);
    p.prepareToPlay (0.0, 512);
    runEmptyBlock (h, 512);
    EXPECT_EQ (p.cpuLoadPercent.load(), 42.0f);

    ProcessorHarness fresh (48000.0, 512);
    EXPECT_EQ (fresh.processor().cpuLoadPercent.load(), 0.0f);   // starts at 0
}

TEST (ProcessorReset, RestoredStateSilencesTheHeldNoteAtTheNextBlock)
{
    ProcessorHarness h (48000.0, 512);
    auto& p = h.processor();
    // A short release lets the released note fade well within the 4800 samples rendered at the
    // end.
    h.set ("ampRelease", 0.01f);

    juce::MemoryBlock saved;
    // The state is saved before any note is held; restoring it later asks the next block for a
    // reset.
    p.getStateInformation (saved);
    ASSERT_GT (saved.getSize(), 0u);

    h.render (512, { ProcessorHarness::noteOn (0, 48), ProcessorHarness::noteOn (10, 52) });
    ASSERT_EQ (p.getHeldNoteCount(), 2);

    // setStateInformation only requests the reset, so the held notes and the engine's note 52 stay
    // until the audio thread's next block.
    p.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (p.getHeldNoteCount(), 2);   // nothing happens until the audio thread takes it
    EXPECT_EQ (h.engine().currentNote, 52);

    // The reset comes before this block's own events.
    h.render (512, { ProcessorHarness::noteOn (100, 60) });
    // The reset clears notes 48 and 52 before note 60 at sample 100 is handled, so 60 is the only
    // note held.
    EXPECT_EQ (p.getHeldNoteCount(), 1);
    EXPECT_EQ (p.getHeldNote (0).note, 60);
    EXPECT_EQ (h.engine().currentNote, 60);

    // Taken once: the next block keeps the new note.
    h.render (512);
    EXPECT_EQ (p.getHeldNoteCount(), 1);
    EXPECT_TRUE (h.engine().isSounding());

    // A held note alone is released and falls silent.
    p.setStateInformation (saved.getData(), (int) saved.getSize());
    h.render (512);
    EXPECT_EQ (p.getHeldNoteCount(), 0);
    EXPECT_EQ (h.engine().currentNote, -1);
    // 4800 samples is 0.1 s at 48 kHz, ten times the 0.01 s release.
    h.render (4800);
    EXPECT_FALSE (h.engine().isSounding());
}

TEST (ProcessorReset, PresetLoadDoesNotReset)
{
    ProcessorHarness h (48000.0, 512);
    auto& p = h.processor();
    auto state = p.createStateXml();
    ASSERT_NE (state, nullptr);

    h.render (512, { ProcessorHarness::noteOn (0, 48) });
    // loadStateFromXml is the preset path: unlike setStateInformation, it leaves note 48 held and
    // still sounding in the next block.
    p.loadStateFromXml (*state);
    h.render (512);

    EXPECT_EQ (p.getHeldNoteCount(), 1);
    EXPECT_EQ (h.engine().currentNote, 48);
    EXPECT_TRUE (h.engine().isSounding());
}
