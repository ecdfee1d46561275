#include "ui/window/EditorScale.h"

#include <algorithm>
#include <cmath>

namespace orvanth::ui
{
float nearestScaleStep (float scale)
{
    float best = scaleSteps[0];
    for (auto step : scaleSteps)
        if (std::abs (step - scale) < std::abs (best - scale))
            best = step;
    return best;
}

float storedScaleStep (double stored)
{
    // Limited first: far beyond the largest step, every step is equally far in a float.
    return stored > 0.0 ? nearestScaleStep ((float) std::min (stored, (double) scaleSteps.back())) : defaultScale;
}

float snapScaleForSize (int width, int height)
{
    const float raw = ((float) width / (float) logicalWidth + (float) height / (float) logicalHeight) / 2.0f;
    return nearestScaleStep (raw);
}

int scaledWidth (float scale) { return (int) std::lround ((float) logicalWidth * scale); }
int scaledHeight (float scale) { return (int) std::lround ((float) logicalHeight * scale); }
} // namespace orvanth::ui
