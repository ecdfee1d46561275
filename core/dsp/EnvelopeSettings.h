#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace orvanth::dsp
{
/** Attack, decay and release in seconds; sustain a level 0..1. */
using EnvelopeTimes = juce::ADSR::Parameters;

/** True when any of the four values differs; a NaN always counts as different. */
bool envelopeTimesDiffer (const EnvelopeTimes& a, const EnvelopeTimes& b) noexcept;

/** The times as an envelope may take them: finite, non-negative times, sustain 0..1. */
EnvelopeTimes sanitisedEnvelopeTimes (const EnvelopeTimes& times) noexcept;

/** The applied times of one envelope group (amp, filter, osc 1 DCW or osc 2 DCW) and the
    `juce::ADSR` objects that share them. Times reach the envelopes only when they changed,
    and a change never cuts a running release: an envelope that is releasing keeps its
    course and takes the new times at its next trigger, or once it has fallen idle.
    The group triggers and releases its envelopes, so it knows when they release;
    call its `noteOn` / `noteOff` rather than the envelopes' own. Nothing here allocates. */
class EnvelopeSettings
{
public:
    static constexpr int maxEnvelopes = 3;

    /** Adds an envelope to the group (at most `maxEnvelopes`; it must outlive the group's use). */
    void attach (juce::ADSR& envelope) noexcept;

    /** Envelopes idle, nothing applied yet, nothing pending (at prepare). Sample rates are
        left to the envelopes' owners. */
    void reset() noexcept;

    /** The change test, once per chunk: applies `times` when none were applied yet or any
        value differs from the applied record. Returns true when it applied them. */
    bool update (const EnvelopeTimes& times) noexcept;

    /** Applies `times` unconditionally (every note-on, before the trigger). */
    void apply (const EnvelopeTimes& times) noexcept;

    /** Triggers every envelope of the group; each restarts its attack from its present level. */
    void noteOn() noexcept;

    /** Releases every envelope of the group (straight to idle with a zero release time). */
    void noteOff() noexcept;

    /** True while a releasing envelope still waits for the applied times. */
    bool hasPendingTimes() const noexcept { return pending; }

    /** The applied record and its flag. */
    EnvelopeTimes applied { 0.0f, 0.0f, 0.0f, 0.0f };
    bool appliedFlag = false;

private:
    void setOnEnvelopes() noexcept;
    bool isReleasing (const juce::ADSR& envelope) const noexcept { return released && envelope.isActive(); }

    std::array<juce::ADSR*, maxEnvelopes> envelopes {};
    int numEnvelopes = 0;
    bool released = false;
    bool pending = false;
};
} // namespace orvanth::dsp
