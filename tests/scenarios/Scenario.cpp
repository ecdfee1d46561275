/*
 * Builds scenarios as a patch (parameter values applied before preparing) plus timed events, then
 * plays them through a fresh processor. render prepares once for the largest block, sorts MIDI and
 * control events by sample, and walks the length in blocks from the scenario's pattern. It cuts a
 * block short wherever a parameter change or re-prepare falls, so those land exactly on their
 * sample. checksum hashes that render, describe prints the same data as text, and table joins the
 * hand-written scenarios with random seeds 1 to randomCount.
 */
#include "scenarios/Scenario.h"

#include "core/processor/OrvanthAudioProcessor.h"
#include "support/AudioChecksum.h"
#include "support/BusyPatch.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace scenarios
{
namespace
{
Event parameterEvent (int sample, Event::Kind kind, const std::string& id, float value)
{
    Event e;
    e.sample = sample;
    e.kind = kind;
    e.parameter = id;
    e.value = value;
    return e;
}

/** The processor's parameters by identifier, found as a host finds them. */
std::map<std::string, juce::RangedAudioParameter*> parametersOf (juce::AudioProcessor& processor)
{
    // Only ranged parameters are kept, keyed by their identifier, so a scenario naming any other
    // parameter makes apply throw.
    std::map<std::string, juce::RangedAudioParameter*> byId;
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            byId[ranged->paramID.toStdString()] = ranged;
    return byId;
}

void apply (const std::map<std::string, juce::RangedAudioParameter*>& parameters, const Event& e)
{
    const auto found = parameters.find (e.parameter);
    if (found == parameters.end())
        throw std::invalid_argument ("no parameter \"" + e.parameter + "\"");
    auto* p = found->second;
    // Real values go through the parameter's own range to 0..1. Normalised values are passed as
    // given, including NaN or infinity from random scenarios.
    p->setValueNotifyingHost (e.kind == Event::Kind::real ? p->convertTo0to1 (e.value) : e.value);
}

void prepareProcessor (juce::AudioProcessor& processor, double rate, int blockSize)
{
    // Sets the rate and block size the processor reports before prepareToPlay runs with the same
    // pair.
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
}

std::string valueText (float v)
{
    // Non-finite values get fixed names; finite ones print with 9 significant digits, enough to
    // tell any two floats apart.
    if (std::isnan (v))
        return "nan";
    if (std::isinf (v))
        return v > 0 ? "inf" : "-inf";
    std::ostringstream text;
    text.precision (9);
    text << v;
    return text.str();
}

/** What the event does, without its time. */
std::string actionText (const Event& e)
{
    std::ostringstream text;
    switch (e.kind)
    {
        case Event::Kind::midi:
            text << e.message.getDescription().toStdString();
            break;
        case Event::Kind::real:
            text << e.parameter << " = " << valueText (e.value);
            break;
        case Event::Kind::normalised:
            text << e.parameter << " = normalised " << valueText (e.value);
            break;
        case Event::Kind::prepare:
            text << "prepare at " << e.rate << " Hz";
            break;
    }
    return text.str();
}
} // namespace

Scenario& Scenario::with (const std::string& id, float value)
{
    // Patch entries are real values, applied at render start before the processor is prepared.
    patch.push_back (parameterEvent (0, Event::Kind::real, id, value));
    return *this;
}

Scenario& Scenario::busy()
{
    // The shared busy patch calls back once per parameter, and each call lands in the patch
    // through with.
    busypatch::apply ([this] (const char* id, float value) { with (id, value); });
    return *this;
}

Scenario& Scenario::at (double rate)
{
    sampleRate = rate;
    return *this;
}

Scenario& Scenario::mono()
{
    channels = 1;
    return *this;
}

Scenario& Scenario::inBlocks (std::vector<int> sizes, int announced)
{
    blocks = std::move (sizes);
    // render raises an announced size below the largest block up to that block, so 0 means "the
    // largest block".
    preparedBlockSize = announced;
    return *this;
}

Scenario& Scenario::lasting (int samples)
{
    length = samples;
    return *this;
}

Scenario& Scenario::midi (int sample, const juce::MidiMessage& message)
{
    Event e;
    e.sample = sample;
    e.message = message;
    events.push_back (e);
    return *this;
}

Scenario& Scenario::noteOn (int sample, int note, int velocity)
{
    return midi (sample, juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity));
}

Scenario& Scenario::noteOff (int sample, int note)
{
    return midi (sample, juce::MidiMessage::noteOff (1, note));
}

Scenario& Scenario::set (int sample, const std::string& id, float value)
{
    events.push_back (parameterEvent (sample, Event::Kind::real, id, value));
    return *this;
}

Scenario& Scenario::setNormalised (int sample, const std::string& id, float value)
{
    events.push_back (parameterEvent (sample, Event::Kind::normalised, id, value));
    return *this;
}

Scenario& Scenario::ramp (int sample, const std::string& id, float from, float to, int steps, int every)
{
    for (int k = 0; k < steps; ++k)
    {
        // A single step jumps straight to the target. For example, 5 steps from 0 to 1 every 10
        // samples set 0, 0.25, 0.5, 0.75 and 1 at sample, +10, ..., +40; 0 steps add nothing.
        const float t = steps > 1 ? (float) k / (float) (steps - 1) : 1.0f;
        set (sample + k * every, id, from + (to - from) * t);
    }
    return *this;
}

Scenario& Scenario::prepare (int sample, double rate)
{
    Event e;
    e.sample = sample;
    e.kind = Event::Kind::prepare;
    e.rate = rate;
    events.push_back (e);
    return *this;
}

juce::AudioBuffer<float> render (const Scenario& s)
{
    // A new processor per render, so no state carries from one scenario to the next.
    auto processor = std::make_unique<OrvanthAudioProcessor>();
    if (s.channels == 1)
    {
        auto layout = processor->getBusesLayout();
        layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
        processor->setBusesLayout (layout);
    }
    const auto parameters = parametersOf (*processor);
    for (const auto& e : s.patch)
        apply (parameters, e);

    // An empty pattern counts as single-sample blocks, and sizes of zero or less count as 1,
    // matching the loop below.
    const int largestBlock = s.blocks.empty() ? 1 : std::max (1, *std::max_element (s.blocks.begin(), s.blocks.end()));
    // For example, blocks {100, 7} with nothing announced prepare for 100; with 512 announced they
    // prepare for 512.
    const int announced = std::max (s.preparedBlockSize, largestBlock);
    prepareProcessor (*processor, s.sampleRate, announced);

    // MIDI goes into the blocks; parameter changes and prepares come between them.
    std::vector<Event> midi, controls;
    for (const auto& e : s.events)
        (e.kind == Event::Kind::midi ? midi : controls).push_back (e);
    auto bySample = [] (const Event& a, const Event& b) { return a.sample < b.sample; };
    // Stable sorting keeps events on the same sample in the order they were added, so the later
    // change wins.
    std::stable_sort (midi.begin(), midi.end(), bySample);
    std::stable_sort (controls.begin(), controls.end(), bySample);

    const int channels = s.channels == 1 ? 1 : 2;
    // A negative length gives an empty buffer and the loop never runs.
    juce::AudioBuffer<float> out (channels, std::max (s.length, 0));
    out.clear();
    juce::MidiBuffer block;
    size_t nextMidi = 0, nextControl = 0, blockIndex = 0;
    int leftInBlock = 0;

    for (int position = 0; position < s.length;)
    {
        // Controls at or before the position apply here, so negative times apply before the first
        // block.
        for (; nextControl < controls.size() && controls[nextControl].sample <= position; ++nextControl)
        {
            const auto& e = controls[nextControl];
            if (e.kind == Event::Kind::prepare)
            {
                // A re-prepare keeps the announced block size and changes only the rate.
                processor->releaseResources();
                prepareProcessor (*processor, e.rate, announced);
            }
            else
            {
                apply (parameters, e);
            }
        }

        if (leftInBlock == 0)
            leftInBlock = s.blocks.empty() ? 1 : std::max (1, s.blocks[blockIndex++ % s.blocks.size()]);
        // Blocks stop at the render's end and before the next control, and the rest of a cut block
        // follows. With a block of 100 and a change at 30, the blocks are 30 and then 70. The next
        // control lies after the position, so n stays positive.
        int n = std::min (leftInBlock, s.length - position);
        if (nextControl < controls.size())
            n = std::min (n, controls[nextControl].sample - position);

        block.clear();
        // MIDI before the block's end goes in, and earlier times are clamped to offset 0. Events
        // at or past the length never play.
        for (; nextMidi < midi.size() && midi[nextMidi].sample < position + n; ++nextMidi)
            block.addEvent (midi[nextMidi].message, std::max (0, midi[nextMidi].sample - position));

        // The view points into out at this position, so the processor writes its output straight
        // into the result.
        juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), channels, position, n);
        processor->processBlock (view, block);
        position += n;
        leftInBlock -= n;
    }
    return out;
}

std::uint64_t checksum (const Scenario& s)
{
    return audiochecksum::of (render (s));
}

std::string describe (const Scenario& s)
{
    std::ostringstream text;
    text << s.name << "\n  " << s.sampleRate << " Hz, " << (s.channels == 1 ? "mono, " : "") << s.length
         << " samples, blocks";
    for (int b : s.blocks)
        text << " " << b;
    if (s.preparedBlockSize > 0)
        text << ", prepared for " << s.preparedBlockSize;
    text << "\n  over the initial preset:";
    for (const auto& e : s.patch)
        text << "\n    " << actionText (e);
    text << "\n  events:";
    // Only events are sorted for printing; patch entries print in the order they were added.
    auto events = s.events;
    std::stable_sort (events.begin(), events.end(), [] (const Event& a, const Event& b) { return a.sample < b.sample; });
    for (const auto& e : events)
        text << "\n    @" << e.sample << " " << actionText (e);
    return text.str();
}

const std::vector<std::string>& parameterIds()
{
    // Built once, on first call, from a throwaway processor; the list keeps the processor's
    // parameter order.
    static const std::vector<std::string> ids = []
    {
        OrvanthAudioProcessor processor;
        std::vector<std::string> list;
        for (auto* p : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
                list.push_back (withId->paramID.toStdString());
        return list;
    }();
    return ids;
}

std::string groupOf (const std::string& name)
{
    // The text before the first colon, or the whole name if there is none: "random: 7" gives
    // "random".
    return name.substr (0, name.find (':'));
}

std::vector<Scenario> table()
{
    // Hand-written scenarios come first, then seeds in rising order, so a scenario's place in the
    // table depends only on the hand-written count and its seed.
    auto all = handWritten();
    for (int seed = 1; seed <= randomCount; ++seed)
        all.push_back (random ((std::uint64_t) seed));
    return all;
}
} // namespace scenarios
