#include "core/dsp/EnvelopeSettings.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace orvanth::dsp;

namespace
{
constexpr double testRate = 48000.0;

int seconds (double s) { return (int) std::lround (s * testRate); }

// One group of envelopes driven as the engine drives them.
struct EnvelopeFixture
{
    explicit EnvelopeFixture (int envelopeCount = 1) : numEnvelopes (envelopeCount)
    {
        for (int i = 0; i < numEnvelopes; ++i)
        {
            envelopes[(size_t) i].setSampleRate (testRate);
            group.attach (envelopes[(size_t) i]);
        }
        group.reset();
    }

    // Advances every envelope of the group; returns the first one's values.
    float next()
    {
        for (int i = 1; i < numEnvelopes; ++i)
            envelopes[(size_t) i].getNextSample();
        return envelopes[0].getNextSample();
    }

    std::vector<float> render (int numSamples)
    {
        std::vector<float> out ((size_t) numSamples);
        for (auto& v : out)
            v = next();
        return out;
    }

    int numEnvelopes;
    std::array<juce::ADSR, EnvelopeSettings::maxEnvelopes> envelopes;
    EnvelopeSettings group;
};

// Index of the first sample at or below the threshold.
int firstAtOrBelow (const std::vector<float>& v, float threshold)
{
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] <= threshold)
            return (int) i;
    return -1;
}

// Largest drop from one sample to the next.
float largestStepDown (const std::vector<float>& v, float before)
{
    float largest = before - v.front();
    for (size_t i = 1; i < v.size(); ++i)
        largest = std::max (largest, v[i - 1] - v[i]);
    return largest;
}
} // namespace

TEST (Envelope, FollowsItsParameters)
{
    const EnvelopeTimes cases[] = {
        { 0.01f, 0.1f, 0.5f, 0.05f },
        { 0.2f, 0.02f, 0.0f, 0.3f },
        { 0.0f, 0.05f, 0.25f, 0.0f },
        { 0.002f, 0.0f, 0.8f, 1.0f },
    };

    for (const auto& t : cases)
    {
        SCOPED_TRACE (testing::Message() << t.attack << " " << t.decay << " " << t.sustain << " " << t.release);
        EnvelopeFixture f;
        f.group.apply (t);
        f.group.noteOn();

        const int attack = seconds (t.attack), decay = seconds (t.decay);
        const auto held = f.render (attack + decay + seconds (0.05));

        // Attack rises linearly to 1, decay falls linearly to the sustain level.
        if (attack > 1)
        {
            EXPECT_NEAR (held[(size_t) attack / 2 - 1], 0.5f, 2.0f / (float) attack);
            EXPECT_NEAR (held[(size_t) attack - 1], 1.0f, 2.0f / (float) attack);
        }
        if (decay > 1)
        {
            EXPECT_NEAR (held[(size_t) (attack + decay / 2)], (1.0f + t.sustain) * 0.5f, 0.01f);
        }
        EXPECT_EQ (held.back(), t.sustain);

        // Release reaches exact silence after the release time and the envelope is idle.
        f.group.noteOff();
        const auto released = f.render (seconds (t.release) + 2);
        const int silentAt = firstAtOrBelow (released, 0.0f);
        ASSERT_GE (silentAt, 0);
        if (t.sustain > 0.0f)  // (from a sustain of 0 there is nothing left to release)
        {
            EXPECT_NEAR (silentAt, seconds (t.release), 2 + seconds (t.release) / 1000);
        }
        EXPECT_FALSE (f.envelopes[0].isActive());
        EXPECT_EQ (released.back(), 0.0f);
        if (t.release > 0.0f)
        {
            EXPECT_NEAR (released[(size_t) seconds (t.release) / 2], t.sustain * 0.5f, 0.01f);
        }
    }
}

TEST (Envelope, ChangeTestAppliesOnlyChangedTimes)
{
    EnvelopeFixture f;
    const EnvelopeTimes a { 0.01f, 0.1f, 0.5f, 0.2f };

    EXPECT_TRUE (f.group.update (a));   // nothing applied yet
    EXPECT_FALSE (f.group.update (a));
    EXPECT_EQ (f.envelopes[0].getParameters().sustain, 0.5f);

    for (auto change : { &EnvelopeTimes::attack, &EnvelopeTimes::decay, &EnvelopeTimes::sustain, &EnvelopeTimes::release })
    {
        auto b = a;
        b.*change += 0.01f;
        EXPECT_TRUE (f.group.update (b));
        EXPECT_TRUE (f.group.update (a));
    }

    // NaN always counts as changed, and never reaches the envelope.
    auto broken = a;
    broken.decay = std::nanf ("");
    EXPECT_TRUE (f.group.update (broken));
    EXPECT_TRUE (f.group.update (broken));
    f.group.noteOn();
    for (float v : f.render (seconds (0.2)))
        ASSERT_TRUE (std::isfinite (v));

    // After a reset the next update applies again.
    f.group.reset();
    EXPECT_FALSE (f.group.appliedFlag);
    EXPECT_TRUE (f.group.update (a));
}

struct ReleaseChange { const char* what; EnvelopeTimes before, after; bool viaNoteOnApply; };

TEST (Envelope, ParameterChangeNeverCutsARunningRelease)
{
    const ReleaseChange cases[] = {
        { "sustain 0, release changed", { 0.01f, 0.01f, 0.0f, 0.5f }, { 0.01f, 0.01f, 0.0f, 0.2f }, false },
        { "sustain 0, same times applied again", { 0.01f, 0.05f, 0.0f, 0.5f }, { 0.01f, 0.05f, 0.0f, 0.5f }, true },
        { "release set to 0", { 0.01f, 0.01f, 0.6f, 0.5f }, { 0.01f, 0.01f, 0.6f, 0.0f }, false },
        { "sustain changed to 0", { 0.01f, 0.01f, 0.6f, 0.5f }, { 0.01f, 0.01f, 0.0f, 0.5f }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EnvelopeFixture f (3);
        f.group.apply (c.before);
        f.group.noteOn();
        // Stop during the decay, so a zero sustain still leaves a level to release.
        f.render (seconds (0.011));
        f.group.noteOff();
        const auto early = f.render (seconds (0.1));
        const float level = early.back();
        ASSERT_GT (level, 0.05f);

        if (c.viaNoteOnApply)
            f.group.apply (c.after);  // what a legato note-on does
        else
            EXPECT_TRUE (f.group.update (c.after));

        // The release runs on at its own slope: no jump, still sounding, then exact silence.
        const float step = early[early.size() - 2] - level;
        const auto rest = f.render (seconds (0.6));
        EXPECT_TRUE (f.envelopes[0].isActive() || rest.front() > 0.0f);
        EXPECT_GT (rest.front(), 0.0f);
        EXPECT_LE (largestStepDown (rest, level), step * 1.01f);
        EXPECT_EQ (rest.back(), 0.0f);
        EXPECT_FALSE (f.envelopes[0].isActive());

        // Once idle the waiting times are taken, by every envelope of the group.
        f.group.update (c.after);
        EXPECT_FALSE (f.group.hasPendingTimes());
        for (const auto& e : f.envelopes)
            EXPECT_EQ (e.getParameters().release, c.after.release);
    }
}

TEST (Envelope, RetriggerDuringReleaseRisesFromPresentLevelWithNewTimes)
{
    EnvelopeFixture f (2);
    f.group.apply ({ 0.01f, 0.01f, 0.0f, 1.0f });
    f.group.noteOn();
    f.render (seconds (0.0105));
    f.group.noteOff();
    const float level = f.render (seconds (0.001)).back();
    ASSERT_GT (level, 0.1f);

    // New times arrive during the release and wait for the next trigger.
    const EnvelopeTimes next { 0.1f, 0.05f, 0.3f, 0.2f };
    f.group.update (next);
    EXPECT_TRUE (f.group.hasPendingTimes());

    f.group.apply (next);
    f.group.noteOn();
    EXPECT_FALSE (f.group.hasPendingTimes());
    const auto out = f.render (seconds (0.3));
    EXPECT_NEAR (out.front(), level + 1.0f / (float) seconds (0.1), 1.0e-4f);
    // The new attack time: from the present level to 1 at 1 / 0.1 s per second.
    const int peakAt = (int) (std::max_element (out.begin(), out.end()) - out.begin());
    EXPECT_NEAR (peakAt, (1.0f - level) * (float) seconds (0.1), 3.0f);
    EXPECT_EQ (out.back(), 0.3f);
    EXPECT_EQ (f.envelopes[1].getParameters().attack, 0.1f);
}

TEST (Envelope, ZeroReleaseNoteOffGoesIdleAtOnce)
{
    EnvelopeFixture f;
    f.group.apply ({ 0.0f, 0.0f, 0.7f, 0.0f });
    f.group.noteOn();
    EXPECT_EQ (f.render (10).back(), 0.7f);
    f.group.noteOff();
    EXPECT_FALSE (f.envelopes[0].isActive());
    EXPECT_EQ (f.render (1).front(), 0.0f);
}

TEST (Envelope, ChunkCallsDoNotAllocate)
{
    EnvelopeFixture f (3);
    RealtimeGuard guard;
    for (int i = 0; i < 1000; ++i)
    {
        f.group.update ({ 0.01f, 0.02f, (float) (i % 7) / 7.0f, 0.1f });
        if (i % 50 == 0)
            f.group.noteOn();
        if (i % 50 == 25)
            f.group.noteOff();
        for (int n = 0; n < 16; ++n)
            f.next();
    }
    EXPECT_EQ (guard.allocations(), 0u);
}
