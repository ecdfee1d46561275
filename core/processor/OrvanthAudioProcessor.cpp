/*
 * Runs the synthesizer's audio side. The constructor gathers every parameter with its raw value,
 * empties the controller map, makes one pending slot per parameter for learned controllers to
 * fill, starts dirty tracking, loads the init preset and starts a 30 Hz timer that forwards those
 * pending values. Each processBlock clears the buffer, honours a reset requested elsewhere,
 * settles the tempo, then walks the MIDI buffer, rendering the engine up to each event's sample
 * position before handling the event, and finally measures its own load. Note messages go through
 * a held-note stack, so releasing the newest note falls back to the one held before it.
 */
#include "core/processor/OrvanthAudioProcessor.h"

#include "core/parameters/ParameterFacts.h"

#include <cmath>

namespace
{
constexpr int forwardingTimerHz = 30;
const char* const defaultProgramName = "Default";
// Used only when the lfoSyncBpm value is missing and the host reports no tempo.
constexpr float fallbackBpm = 120.0f;
// The 14-bit wheel range 0 .. 16383 centres on this value.
constexpr int pitchWheelCentre = 8192;
constexpr float pitchBendRangeSemitones = 2.0f;
constexpr int modWheelController = 1;
constexpr juce::uint8 firstStatusByte = 0x80;
constexpr juce::uint8 firstSystemStatusByte = 0xf0;

/** True for a channel message (status 0x80 .. 0xef) that carries exactly the
    data bytes its status asks for. Everything else is skipped before it is read:
    the processor acts on no system message (and copying a long system exclusive
    one would allocate), and a message cut short by a faulty driver or host would
    have its velocity or value read past its end. */
bool isCompleteChannelMessage (const juce::uint8* data, int numBytes) noexcept
{
    // A running-status data byte below 0x80 is refused here, and so is any system status from 0xf0
    // up.
    if (data == nullptr || numBytes < 1 || data[0] < firstStatusByte || data[0] >= firstSystemStatusByte)
        return false;

    // Only an exact length passes: a note-on needs 3 bytes, so a 2-byte one is refused, and so is
    // one with extra bytes.
    return numBytes == juce::MidiMessage::getMessageLengthFromFirstByte (data[0]);
}
// Bounds of the smoothing weight in processBlock, which is the block duration in seconds: 512
// samples at 48 kHz give 0.0107, a tiny block still weighs 0.005 and a very long one at most 0.5.
constexpr float minimumLoadWeight = 0.005f;
constexpr float maximumLoadWeight = 0.5f;
} // namespace

OrvanthAudioProcessor::OrvanthAudioProcessor (EditorFactory editorFactory)
    : juce::AudioProcessor (BusesProperties().withOutput ("Out", juce::AudioChannelSet::stereo(), true)),
      parameterTree (*this, &undoManager, "PARAMS", createParameterLayout()),
      engine (parameterTree),
      makeEditor (editorFactory)
{
    // Index i here is the same i in parameterList, rawValues, the pending arrays and the indices
    // stored in the controller map.
    for (auto* p : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        jassert (ranged != nullptr);
        parameterList.push_back (ranged);
        rawValues.push_back (parameterTree.getRawParameterValue (ranged->getParameterID()));
    }

    // Either may be null when the layout lacks the identifier; updateTempo and handleNoteOn check
    // for that.
    syncBpmValue = parameterTree.getRawParameterValue ("lfoSyncBpm");
    legatoValue = parameterTree.getRawParameterValue ("legato");

    // -1 marks a controller bound to no parameter.
    for (auto& entry : controllerMap)
        entry.store (-1);

    pendingCount = parameterList.size();
    pendingValues.reset (new std::atomic<float>[pendingCount]);
    pendingFlags.reset (new std::atomic<bool>[pendingCount]);
    for (size_t i = 0; i < pendingCount; ++i)
    {
        pendingValues[i].store (0.0f);
        pendingFlags[i].store (false);
    }

    // The baseline is taken before listening starts, so only a change away from these values can
    // mark the preset dirty.
    dirtyTracker.resync();
    for (auto* p : parameterList)
        p->addListener (&dirtyTracker);

    loadInitPreset();

    // Started last, so forwardPendingValues never runs before the pending arrays exist.
    startTimerHz (forwardingTimerHz);
}

OrvanthAudioProcessor::~OrvanthAudioProcessor()
{
    // The timer stops before the listeners are detached, so no forwarding runs while parameters
    // are being unhooked.
    stopTimer();

    for (auto* p : parameterList)
        p->removeListener (&dirtyTracker);
}

const juce::String OrvanthAudioProcessor::getName() const { return "Orvanth"; }
void OrvanthAudioProcessor::releaseResources() {}
double OrvanthAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool OrvanthAudioProcessor::acceptsMidi() const { return true; }
bool OrvanthAudioProcessor::producesMidi() const { return false; }
bool OrvanthAudioProcessor::hasEditor() const { return makeEditor != nullptr; }
int OrvanthAudioProcessor::getNumPrograms() { return 1; }
int OrvanthAudioProcessor::getCurrentProgram() { return 0; }
void OrvanthAudioProcessor::setCurrentProgram (int) {}
// Hosts list the one program by this name; VST3 validators reject a program without one.
const juce::String OrvanthAudioProcessor::getProgramName (int) { return defaultProgramName; }
void OrvanthAudioProcessor::changeProgramName (int, const juce::String&) {}

juce::AudioProcessorEditor* OrvanthAudioProcessor::createEditor()
{
    return makeEditor != nullptr ? makeEditor (*this) : nullptr;
}

bool OrvanthAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    // Mono and stereo output are both accepted; there is no input bus to check.
    return out == juce::AudioChannelSet::stereo() || out == juce::AudioChannelSet::mono();
}

void OrvanthAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    engine.prepare (sampleRate, samplesPerBlock);
    // Reported after the engine is prepared with the new rate and block size.
    setLatencySamples (engine.getLatencySamples());
    // Notes held before the restart are forgotten, so a stale stack cannot hold a note on.
    clearHeldNotes();
}

void OrvanthAudioProcessor::updateTempo()
{
    // Precedence: the host's tempo when it reports one, else the lfoSyncBpm parameter clamped to
    // its range, else 120.
    float bpm = fallbackBpm;
    if (syncBpmValue != nullptr)
        bpm = juce::jlimit (ParameterFacts::lfoSyncBpm.min, ParameterFacts::lfoSyncBpm.max, syncBpmValue->load (std::memory_order_relaxed));

    if (auto* head = getPlayHead())
        if (auto position = head->getPosition())
            if (auto hostBpm = position->getBpm())
                bpm = (float) *hostBpm;

    engine.tempo.store (bpm, std::memory_order_relaxed);
}

void OrvanthAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    const auto startTicks = juce::Time::getHighResolutionTicks();

    buffer.clear();
    const int numSamples = buffer.getNumSamples();

    // exchange takes the request and clears it in one step, so each request is served by one
    // block.
    if (resetRequested.exchange (false))
    {
        clearHeldNotes();
        engine.allNotesOff();
    }

    updateTempo();

    // Rendering is split at each event: events at 0, 100 and 300 in a 512-sample block render 0 ..
    // 99, 100 .. 299 and 300 .. 511, so each event acts at its own sample.
    int renderPosition = 0;
    for (const auto metadata : midi)
    {
        // Positions outside the block are clamped, e.g. -5 to 0 and 600 to 512; events sharing a
        // position render nothing between them.
        const int position = juce::jlimit (0, numSamples, metadata.samplePosition);
        if (position > renderPosition)
        {
            engine.render (buffer, renderPosition, position - renderPosition);
            renderPosition = position;
        }

        // A skipped message still ends a rendered stretch; it just does nothing itself.
        if (isCompleteChannelMessage (metadata.data, metadata.numBytes))
            handleMidiMessage (metadata.getMessage());
    }

    // The tail after the last event, or the whole block when there were no events.
    if (renderPosition < numSamples)
        engine.render (buffer, renderPosition, numSamples - renderPosition);

    const double sampleRate = getSampleRate();
    if (sampleRate > 0.0 && numSamples > 0)
    {
        const double elapsed = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks);
        const double duration = numSamples / sampleRate;
        // Render time as a share of the block's real duration: 2 ms on a 10.67 ms block (512
        // samples at 48 kHz) reads 18.75 percent.
        const float load = (float) (elapsed / duration * 100.0);
        const float weight = juce::jlimit (minimumLoadWeight, maximumLoadWeight, (float) duration);
        const float previous = cpuLoadPercent.load (std::memory_order_relaxed);
        // Exponential average: with weight 0.0107, a previous 10 percent and a reading of 18.75,
        // the stored value becomes about 10.09.
        cpuLoadPercent.store (previous + (load - previous) * weight, std::memory_order_relaxed);
    }
}

void OrvanthAudioProcessor::handleMidiMessage (const juce::MidiMessage& m)
{
    // JUCE's isNoteOn is false for velocity 0 and isNoteOff is true for it, so such a note-on
    // releases the note; polyphonic aftertouch, program change and system messages do nothing
    // here.
    if (m.isNoteOn())
    {
        handleNoteOn (m.getNoteNumber(), m.getVelocity());
    }
    else if (m.isNoteOff())
    {
        handleNoteOff (m.getNoteNumber());
    }
    else if (m.isAllNotesOff() || m.isAllSoundOff())
    {
        // All-notes-off and all-sound-off are controllers 123 and 120; caught before the
        // controller branch, they never reach MIDI learn or the mod-wheel check.
        clearHeldNotes();
        engine.allNotesOff();
    }
    else if (m.isPitchWheel())
    {
        const int value = juce::jlimit (0, 16383, m.getPitchWheelValue());
        // Example: 12288 gives (12288 - 8192) / 8192 * 2 = +1 semitone, and 0 gives -2.
        engine.pitchBend = (float) (value - pitchWheelCentre) / (float) pitchWheelCentre * pitchBendRangeSemitones;
    }
    else if (m.isController())
    {
        const int controller = m.getControllerNumber();
        const int value = m.getControllerValue();
        // Every other controller, reset all controllers included, is offered to MIDI learn before
        // its built-in meaning below.
        handleLearnedController (controller, value);

        if (controller == modWheelController)
            engine.modWheel.store (juce::jlimit (0.0f, 1.0f, (float) value / 127.0f));

        // Reset all controllers, as hosts send it to clear what the last take left: the
        // performance controllers go back to rest. Learned bindings and parameters stay.
        if (m.isResetAllControllers())
        {
            engine.pitchBend = 0.0f;
            engine.modWheel.store (0.0f);
            engine.aftertouch.store (0.0f);
        }
    }
    else if (m.isChannelPressure())
    {
        engine.aftertouch.store (juce::jlimit (0.0f, 1.0f, (float) m.getChannelPressureValue() / 127.0f));
    }
}

void OrvanthAudioProcessor::removeHeldNote (int note) noexcept
{
    // Compacts in place keeping order, so the newest note stays last; every entry with this note
    // number goes.
    int kept = 0;
    for (int i = 0; i < heldNoteCount; ++i)
        if (heldNotes[(size_t) i].note != note)
            heldNotes[(size_t) kept++] = heldNotes[(size_t) i];

    heldNoteCount = kept;
}

void OrvanthAudioProcessor::handleNoteOn (int note, int midiVelocity)
{
    if (note < 0 || note > 127)
        return;

    // Counted before removal, so pressing the only held note again counts as legato: with 60 held
    // and 60 pressed, countBefore is 1.
    const int countBefore = heldNoteCount;
    // Removing first moves a repeated note to the top of the stack instead of holding it twice.
    removeHeldNote (note);

    if (heldNoteCount >= maxHeldNotes)
        return;

    const float v = (float) midiVelocity / 127.0f;
    heldNotes[(size_t) heldNoteCount++] = { note, v };

    const bool legatoOn = legatoValue != nullptr && legatoValue->load (std::memory_order_relaxed) > 0.5f;
    // Glides only when the legato switch is above one half and some note was already held.
    engine.noteOn (note, v, legatoOn && countBefore > 0);
}

void OrvanthAudioProcessor::handleNoteOff (int note)
{
    if (note < 0 || note > 127)
        return;

    removeHeldNote (note);

    if (heldNoteCount == 0)
    {
        engine.allNotesOff();
        return;
    }

    // Falls back to the newest still-held note: hold 60, then 64, release 64 and 60 sounds again,
    // legato, with its own velocity.
    const auto newest = heldNotes[(size_t) (heldNoteCount - 1)];
    // No retrigger when the engine already plays that note, as after releasing an older one.
    if (newest.note != engine.currentNote)
        engine.noteOn (newest.note, newest.velocity, true);
}

void OrvanthAudioProcessor::timerCallback()
{
    // Runs on the message thread, which forwardPendingValues needs, since it must not run on the
    // audio thread.
    forwardPendingValues();
}
