#pragma once

#include <array>

namespace orvanth::ui
{
/** Logical size of the editor's content; every layout is in these pixels. */
constexpr int logicalWidth = 1332;
constexpr int logicalHeight = 900;

/** The four display scales, smallest first. */
constexpr std::array<float, 4> scaleSteps { 0.75f, 1.0f, 1.25f, 1.5f };

/** The scale a window opens at when the settings hold none it can use. */
constexpr float defaultScale = 1.0f;

/** The step nearest to a scale; on a tie the lower step. */
float nearestScaleStep (float scale);

/** The step for a scale read from the settings: the nearest step to a positive number,
    `defaultScale` for anything else (the settings reader gives its fallback for text
    without a finite number). */
float storedScaleStep (double stored);

/** The step for a window size: the mean of its width and height ratios, snapped. */
float snapScaleForSize (int width, int height);

/** Window width and height at a scale, rounded to whole pixels. */
int scaledWidth (float scale);
int scaledHeight (float scale);
} // namespace orvanth::ui
