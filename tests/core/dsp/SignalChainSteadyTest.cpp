// The chain's steady stretches (both channels as one SIMD pair, their states in locals) must
// give the samples of process() step by step, to the bit: the voice's recorded renders depend on
// it. Each case is rendered both ways from identical chains.
#include "core/dsp/OnePoleHighPass.h"
#include "core/dsp/SameBits.h"
#include "core/dsp/SignalChain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace orvanth::dsp;

namespace
{
// The chain runs two steps per host sample, which is why a block of steps covers half as many host
// samples below.
constexpr double hostRate = 48000.0;
// The chain itself is prepared at the host rate, but the DC blockers sit on its input stream, so
// they are prepared at the doubled step rate.
constexpr double chainRate = 2.0 * hostRate;
// Outputs beyond this magnitude, or not a number, count as runaway; the same limit goes to
// processSteadyPair so both paths recover on the same steps.
constexpr float runawayLimit = 1.0e5f;
// 256 chain steps, that is 128 host samples per block.
constexpr int blockSteps = 256;
// Three blocks give 768 steps, so a bad step at 301 lands in block 1 at index 45, and one at 140
// in block 0.
constexpr int numBlocks = 3;

// steady keeps a 1500 Hz cutoff through each block; retuned moves the cutoff every host sample, by
// tune() on the reference and by a kernel callback on the fast path.
enum class Path { steady, retuned };

struct Case
{
    const char* name;
    int model;
    float resonance;
    int driveMode;
    float driveDb;
    int position;
    int subRouting;
    float feedback;
    float feedbackPosition;
    float stereo;
    Path path;
    int badStep = -1;   ///< a step whose left input is not a number, and whose right input runs away
};

// A chain with the two high-pass blockers that feed it, so the reference and fast voices start
// from identical state.
struct Voice
{
    VoiceSignalChain chain;
    OnePoleHighPass blockers[2];

    // Every setting is applied without a fade, leaving the chain steady from the start, which
    // canRunAsPair requires.
    explicit Voice (const Case& c)
    {
        chain.prepare (hostRate);
        chain.setDriveMode (c.driveMode, false);
        chain.forEachFilter ([&c] (FilterUnit& f, int) { f.setModelWithoutFade (c.model); });
        chain.setDrivePosition (c.position, false);
        chain.setSubRouting (c.subRouting, false);
        for (auto& b : blockers)
            b.prepare (chainRate, 15.0f);
    }

    // Left takes the negative stereo offset and right the positive, yet the spread case still
    // expects canRunAsPair to hold.
    void tune (float cutoff, const Case& c)
    {
        chain.forEachLiveFilter ([&] (FilterUnit& f, int channel)
        {
            f.setCutoff (cutoff);
            f.setResonance (c.resonance);
            f.phase.mix = 0.8f;
            f.phase.notch = 0.9f;
            f.setStereoOffset (channel == 0 ? -c.stereo : c.stereo);
        });
    }

    /** One step as the engine runs it around process(). */
    void step (float mixL, float mixR, float subL, float subR, float& outL, float& outR)
    {
        // Each input passes its blocker first; the returned bits say which channels the chain
        // already recovered.
        int recovered = chain.process (blockers[0].process (mixL), blockers[1].process (mixR), subL, subR, outL, outR);
        float* outs[2] = { &outL, &outR };
        for (int ch = 0; ch < 2; ++ch)
        {
            // Written as not-within so that a NaN output, for which every comparison is false, is
            // caught along with overflow.
            if (! (std::abs (*outs[ch]) <= runawayLimit))
            {
                chain.recoverChannel (ch);
                *outs[ch] = 0.0f;
                recovered |= ch == 0 ? VoiceSignalChain::recoveredLeft : VoiceSignalChain::recoveredRight;
            }
            const int bit = ch == 0 ? VoiceSignalChain::recoveredLeft : VoiceSignalChain::recoveredRight;
            // A NaN input leaves the blocker's own state non-finite, so it is reset even when the
            // chain did not flag that channel.
            if ((recovered & bit) != 0 || ! std::isfinite (blockers[ch].y1))
                blockers[ch].reset();
        }
    }
};

// Only drive, feedback amount and feedback position vary per case; the other settings are fixed.
ChainSettings settingsFor (const Case& c)
{
    ChainSettings s;
    s.driveDb = c.driveDb;
    s.makeupGain = 1.2f;
    s.driveMix = 0.9f;
    s.subSend = 0.7f;
    s.feedbackAmount = c.feedback;
    s.feedbackToneHz = 3000.0f;
    s.feedbackPosition = c.feedbackPosition;
    return s;
}

// Sweeps 200 to 1400 Hz; host sample 0 gives 800 Hz, and one period is about 628 host samples.
float cutoffAt (int hostSample) { return 800.0f + 600.0f * (float) std::sin (0.01 * hostSample); }

// Fields follow Case's order; rows without a bad step keep the default of -1.
const Case cases[] = {
    { "ladder, no drive", FilterUnit::ladderModel, 0.0f, DriveUnit::soft, 0.0f, 0, 0, 0.0f, 0.0f, 0.0f, Path::steady },
    { "diode, post filter, feedback after", FilterUnit::diodeModel, 0.0f, DriveUnit::diode, 0.0f, 1, 1, 0.5f, 1.0f, 0.0f, Path::steady },
    { "state, feedback", FilterUnit::stateModel, 0.0f, DriveUnit::fold, 0.0f, 0, 0, 0.8f, 0.0f, 0.0f, Path::steady },
    { "phase, stereo spread, resonance", FilterUnit::phaseModel, 0.7f, DriveUnit::soft, 0.0f, 1, 0, 0.3f, 0.0f, 0.6f, Path::steady },
    { "ladder, resonance, soft drive", FilterUnit::ladderModel, 0.9f, DriveUnit::soft, 9.0f, 0, 0, 0.4f, 0.0f, 0.0f, Path::steady },
    { "diode, resonance, diode drive", FilterUnit::diodeModel, 1.0f, DriveUnit::diode, 12.0f, 1, 1, 0.6f, 1.0f, 0.0f, Path::steady },
    { "state, resonance, fold drive", FilterUnit::stateModel, 0.5f, DriveUnit::fold, 18.0f, 0, 0, 0.2f, 0.0f, 0.0f, Path::steady },
    { "phase, fold drive", FilterUnit::phaseModel, 0.4f, DriveUnit::fold, 6.0f, 1, 0, 0.0f, 0.0f, 0.3f, Path::steady },
    { "ladder, moving cutoff", FilterUnit::ladderModel, 0.8f, DriveUnit::soft, 3.0f, 0, 0, 0.3f, 0.0f, 0.0f, Path::retuned },
    { "diode, moving cutoff", FilterUnit::diodeModel, 1.0f, DriveUnit::diode, 12.0f, 0, 0, 0.6f, 0.0f, 0.0f, Path::retuned },
    { "state, moving cutoff", FilterUnit::stateModel, 0.3f, DriveUnit::fold, 0.0f, 1, 1, 0.1f, 1.0f, 0.0f, Path::retuned },
    { "recovers from a bad step, no drive", FilterUnit::ladderModel, 0.0f, DriveUnit::soft, 0.0f, 0, 0, 0.5f, 0.0f, 0.0f, Path::steady, 301 },
    { "recovers from a bad step, diode drive", FilterUnit::diodeModel, 1.0f, DriveUnit::diode, 12.0f, 0, 0, 0.5f, 0.0f, 0.0f, Path::steady, 140 },
};
} // namespace

TEST (SignalChainSteady, StretchesGiveTheStepByStepSamplesToTheBit)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Two voices built from the same case: one stepped like the engine, one run through the
        // steady stretches.
        Voice reference (c), fast (c);
        const auto settings = settingsFor (c);

        std::vector<float> mix[2], sub[2], outRef[2], outFast[2];
        for (int ch = 0; ch < 2; ++ch)
        {
            mix[ch].resize (blockSteps);
            sub[ch].resize (blockSteps);
            outRef[ch].resize (blockSteps);
            outFast[ch].resize (blockSteps);
        }

        for (int block = 0; block < numBlocks; ++block)
        {
            for (int s = 0; s < blockSteps; ++s)
            {
                // n is the global step, so the inputs run on unbroken from block to block.
                const int n = block * blockSteps + s;
                mix[0][(size_t) s] = 0.8f * (float) std::sin (0.031 * n) + 0.05f;
                mix[1][(size_t) s] = 0.7f * (float) std::sin (0.029 * n + 1.0);
                sub[0][(size_t) s] = 0.3f * (float) std::sin (0.007 * n);
                sub[1][(size_t) s] = 0.3f * (float) std::cos (0.007 * n);
                // Left goes NaN and right 1e30, exercising both recovery triggers on one step.
                if (n == c.badStep)
                {
                    mix[0][(size_t) s] = std::numeric_limits<float>::quiet_NaN();
                    mix[1][(size_t) s] = 1.0e30f;
                }
            }

            // The first host sample of the block, e.g. 256 for block 2.
            const int firstHostSample = block * blockSteps / 2;
            for (auto* v : { &reference, &fast })
            {
                // Both voices get the same settings and starting cutoff at each block's start, so
                // only the in-block stepping differs.
                v->chain.setHostSampleSettings (settings);
                v->tune (c.path == Path::retuned ? cutoffAt (firstHostSample) : 1500.0f, c);
            }

            for (int s = 0; s < blockSteps; ++s)
            {
                // Retuning on even steps only gives step s the cutoff of host sample
                // firstHostSample + s / 2.
                if (c.path == Path::retuned && s % 2 == 0)
                    reference.tune (cutoffAt (firstHostSample + s / 2), c);
                reference.step (mix[0][(size_t) s], mix[1][(size_t) s], sub[0][(size_t) s], sub[1][(size_t) s],
                                outRef[0][(size_t) s], outRef[1][(size_t) s]);
            }

            auto& chain = fast.chain;
            // Both paths below assume the channels can run as one SIMD pair.
            ASSERT_TRUE (chain.canRunAsPair());
            if (c.path == Path::steady)
            {
                chain.processSteadyPair (fast.blockers[0], fast.blockers[1], mix[0].data(), mix[1].data(), sub[0].data(),
                                         sub[1].data(), outFast[0].data(), outFast[1].data(), blockSteps, runawayLimit);
            }
            else
            {
                // tangentFor turns a cutoff into the kernel's tuning value; i is added to
                // firstHostSample, so it counts host samples, matching the reference's s / 2.
                const auto& unit = chain.firstPair().filterLeft;
                auto retune = [&] (auto& kernel, int i)
                {
                    kernel.retune (unit.tangentFor (cutoffAt (firstHostSample + i)), c.resonance);
                };
                chain.processSteadyPair (fast.blockers[0], fast.blockers[1], mix[0].data(), mix[1].data(), sub[0].data(),
                                         sub[1].data(), outFast[0].data(), outFast[1].data(), blockSteps, runawayLimit, retune);
                // The callback retunes only the kernels, so the units are brought to the last host
                // sample's cutoff, the tuning the reference holds after its final retune.
                fast.tune (cutoffAt (firstHostSample + blockSteps / 2 - 1), c);
            }

            // Compared by bits, so a NaN or a sign of zero that differs also fails.
            for (int ch = 0; ch < 2; ++ch)
                for (int s = 0; s < blockSteps; ++s)
                    ASSERT_TRUE (sameBits (outFast[ch][(size_t) s], outRef[ch][(size_t) s]))
                        << "block " << block << " channel " << ch << " step " << s << ": "
                        << outFast[ch][(size_t) s] << " against " << outRef[ch][(size_t) s];

            // On the bad step the reference zeroes both outputs; badStep % blockSteps picks its
            // index in this block.
            if (c.badStep >= 0 && c.badStep / blockSteps == block)
            {
                for (int ch = 0; ch < 2; ++ch)
                {
                    EXPECT_EQ (outRef[ch][(size_t) (c.badStep % blockSteps)], 0.0f) << "the bad step restarts channel " << ch;
                }
            }
        }
    }
}

TEST (SignalChainSteady, AStretchRestartedAfterARecoveryKeepsTheMovingCutoff)
{
    // A runaway step ends a stretch; the next one starts from the units, which still hold the
    // tuning the chunk began with. On either step of a host sample, the restarted stretch must
    // play that host sample's cutoff, as the step-by-step path does.
    for (int badStep : { 300, 301 })
    {
        SCOPED_TRACE (badStep);
        const Case c { "diode, moving cutoff, bad step", FilterUnit::diodeModel, 1.0f, DriveUnit::diode, 12.0f,
                       0, 0, 0.5f, 0.0f, 0.0f, Path::retuned, badStep };
        Voice reference (c), fast (c);
        // The whole 512 steps go through one call, so the restart after the runaway happens inside
        // the stretch.
        constexpr int steps = 2 * blockSteps;
        std::vector<float> mix[2], sub[2], outRef[2], outFast[2];
        for (int ch = 0; ch < 2; ++ch)
        {
            for (auto* v : { &mix[ch], &sub[ch], &outRef[ch], &outFast[ch] })
                v->resize (steps);
            for (int n = 0; n < steps; ++n)
            {
                mix[ch][(size_t) n] = 0.8f * (float) std::sin (0.031 * n + ch);
                sub[ch][(size_t) n] = 0.3f * (float) std::sin (0.007 * n + ch);
            }
        }
        mix[0][(size_t) badStep] = std::numeric_limits<float>::quiet_NaN();
        mix[1][(size_t) badStep] = 1.0e30f;

        for (auto* v : { &reference, &fast })
        {
            v->chain.setHostSampleSettings (settingsFor (c));
            v->tune (cutoffAt (0), c);
        }

        for (int s = 0; s < steps; ++s)
        {
            if (s % 2 == 0)
                reference.tune (cutoffAt (s / 2), c);
            reference.step (mix[0][(size_t) s], mix[1][(size_t) s], sub[0][(size_t) s], sub[1][(size_t) s],
                            outRef[0][(size_t) s], outRef[1][(size_t) s]);
        }

        const auto& unit = fast.chain.firstPair().filterLeft;
        // The stretch starts at host sample 0, so i here is the absolute host sample.
        auto retune = [&] (auto& kernel, int i) { kernel.retune (unit.tangentFor (cutoffAt (i)), c.resonance); };
        fast.chain.processSteadyPair (fast.blockers[0], fast.blockers[1], mix[0].data(), mix[1].data(), sub[0].data(),
                                      sub[1].data(), outFast[0].data(), outFast[1].data(), steps, runawayLimit, retune);

        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < steps; ++s)
                ASSERT_TRUE (sameBits (outFast[ch][(size_t) s], outRef[ch][(size_t) s]))
                    << "channel " << ch << " step " << s << ": " << outFast[ch][(size_t) s] << " against " << outRef[ch][(size_t) s];
    }
}

TEST (SignalChainSteady, ChainsThatFadeTakeTheStepByStepPath)
{
    Case c = cases[0];
    Voice v (c);
    v.chain.setHostSampleSettings (settingsFor (c));
    v.tune (1000.0f, c);
    EXPECT_TRUE (v.chain.canRunAsPair());

    // Moving the drive with a fade starts an order fade, which leaves the chain unsteady.
    v.chain.setDrivePosition (1, true);
    EXPECT_FALSE (v.chain.isSteady()) << "an order fade";
    // Each fade is undone with a no-fade setter before the next one is tried, so each check sees
    // only one fade.
    v.chain.setDrivePosition (0, false);
    v.chain.forEachFilter ([] (FilterUnit& f, int) { f.changeModel (FilterUnit::stateModel); });
    EXPECT_FALSE (v.chain.isSteady()) << "a model fade";
    v.chain.forEachFilter ([] (FilterUnit& f, int) { f.setModelWithoutFade (FilterUnit::ladderModel); });
    v.chain.setDriveMode (DriveUnit::fold, true);
    EXPECT_FALSE (v.chain.isSteady()) << "a drive mode fade";
    v.chain.setDriveMode (DriveUnit::soft, false);
    EXPECT_TRUE (v.chain.canRunAsPair());

    // Changing only the right filter keeps the chain steady but stops the pairing, since both
    // channels would no longer share one kernel's tuning.
    v.chain.firstPair().filterRight.setResonance (0.5f);
    EXPECT_TRUE (v.chain.isSteady());
    EXPECT_FALSE (v.chain.canRunAsPair()) << "channels that resonate unlike each other";
}
