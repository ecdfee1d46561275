#pragma once

#include <cmath>

namespace orvanth::dsp
{
/** A level in decibels as a gain, 10^(dB / 20), worked as 10^(dB x 0.05). */
inline float decibelsToGain (float db) noexcept
{
    return std::pow (10.0f, db * 0.05f);
}

/** A level in decibels as a gain, 0 at or below a floor, worked out again only when the level
    changes (a level that holds still costs a comparison). */
class CachedLevelGain
{
public:
    float operator() (float db, float floorDb) noexcept
    {
        if (db != lastDb)
        {
            lastDb = db;
            gain = db <= floorDb ? 0.0f : decibelsToGain (db);
        }
        return gain;
    }

private:
    float lastDb = 0.0f, gain = 1.0f;
};
} // namespace orvanth::dsp
