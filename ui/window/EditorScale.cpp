#include "ui/window/EditorScale.h"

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

float snapScaleForSize (int width, int height)
{
    const float raw = ((float) width / (float) logicalWidth + (float) height / (float) logicalHeight) / 2.0f;
    return nearestScaleStep (raw);
}

int scaledWidth (float scale) { return (int) std::lround ((float) logicalWidth * scale); }
int scaledHeight (float scale) { return (int) std::lround ((float) logicalHeight * scale); }
} // namespace orvanth::ui
