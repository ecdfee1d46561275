#include "core/dsp/EnvelopeSettings.h"

#include <algorithm>
#include <cmath>

namespace orvanth::dsp
{
namespace
{
// Stand-ins that keep a releasing juce::ADSR in its release while it is moved to its
// next stage: it ends a release whose rate (sustain / release time) is not positive.
constexpr float minimumHoldSustain = 1.0e-6f;
constexpr float minimumHoldRelease = 1.0e-3f;

float sanitisedTime (float seconds) noexcept
{
    return seconds > 0.0f && std::isfinite (seconds) ? seconds : 0.0f;
}
} // namespace

bool envelopeTimesDiffer (const EnvelopeTimes& a, const EnvelopeTimes& b) noexcept
{
    return ! (a.attack == b.attack) || ! (a.decay == b.decay)
        || ! (a.sustain == b.sustain) || ! (a.release == b.release);
}

EnvelopeTimes sanitisedEnvelopeTimes (const EnvelopeTimes& times) noexcept
{
    const float sustain = times.sustain > 0.0f ? std::min (times.sustain, 1.0f) : 0.0f;
    return { sanitisedTime (times.attack), sanitisedTime (times.decay), sustain, sanitisedTime (times.release) };
}

void EnvelopeSettings::attach (juce::ADSR& envelope) noexcept
{
    jassert (numEnvelopes < maxEnvelopes);

    if (numEnvelopes < maxEnvelopes)
        envelopes[(size_t) numEnvelopes++] = &envelope;
}

void EnvelopeSettings::reset() noexcept
{
    for (int i = 0; i < numEnvelopes; ++i)
        envelopes[(size_t) i]->reset();

    appliedFlag = false;
    released = false;
    pending = false;
}

bool EnvelopeSettings::update (const EnvelopeTimes& times) noexcept
{
    if (appliedFlag && ! envelopeTimesDiffer (times, applied))
    {
        if (pending)
            setOnEnvelopes();

        return false;
    }

    apply (times);
    return true;
}

void EnvelopeSettings::apply (const EnvelopeTimes& times) noexcept
{
    applied = times;
    appliedFlag = true;
    setOnEnvelopes();
}

void EnvelopeSettings::setOnEnvelopes() noexcept
{
    const auto times = sanitisedEnvelopeTimes (applied);
    pending = false;

    for (int i = 0; i < numEnvelopes; ++i)
    {
        auto& envelope = *envelopes[(size_t) i];

        if (isReleasing (envelope))
            pending = true;
        else
            envelope.setParameters (times);
    }
}

void EnvelopeSettings::noteOn() noexcept
{
    const auto times = sanitisedEnvelopeTimes (applied);

    for (int i = 0; i < numEnvelopes; ++i)
    {
        auto& envelope = *envelopes[(size_t) i];

        if (pending && isReleasing (envelope))
        {
            // Leave the release without touching the level: stand-in times keep the
            // release alive, the trigger moves on to the attack (or decay, or sustain)
            // chosen by the real times, which then take over.
            auto hold = times;
            hold.sustain = std::max (hold.sustain, minimumHoldSustain);
            hold.release = std::max (hold.release, minimumHoldRelease);
            envelope.setParameters (hold);
            envelope.noteOn();
            envelope.setParameters (times);
        }
        else
        {
            envelope.noteOn();
        }
    }

    released = false;
    pending = false;
}

void EnvelopeSettings::noteOff() noexcept
{
    for (int i = 0; i < numEnvelopes; ++i)
        envelopes[(size_t) i]->noteOff();

    released = true;
}
} // namespace orvanth::dsp
