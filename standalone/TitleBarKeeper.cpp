/*
 * Keeps a window's position inside its display's user area after the window is resized. A resize
 * starts a 1 ms timer. While a mouse button is held, the timer keeps checking every 50 ms. Once no
 * button is held, it stops and calls placeNow, which finds the window's display and moves the
 * window to the position placeOnUserArea computes, clamping each axis with placeSpan.
 */
#include "standalone/TitleBarKeeper.h"

namespace orvanth::standalone
{
namespace
{
constexpr int firstCheckMs = 1;
constexpr int mouseReleaseCheckMs = 50;

/** The start of a span of the given length on [areaStart, areaEnd). */
int placeSpan (int start, int length, int areaStart, int areaEnd)
{
    // A span as long as the area or longer starts at the area's edge: for area 0..1920, a width of
    // 2000 gives 0. Otherwise the start is clamped: start 1500 and length 600 give jlimit (0,
    // 1320, 1500) = 1320.
    if (length >= areaEnd - areaStart)
        return areaStart;

    return juce::jlimit (areaStart, areaEnd - length, start);
}
} // namespace

bool TitleBarKeeper::anyMouseButtonDown()
{
    // isDragging is true while a button is held on that source.
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
        if (source.isDragging())
            return true;

    return false;
}

juce::Rectangle<int> placeOnUserArea (juce::Rectangle<int> window, juce::Rectangle<int> userArea)
{
    return window.withPosition (placeSpan (window.getX(), window.getWidth(), userArea.getX(), userArea.getRight()),
                                placeSpan (window.getY(), window.getHeight(), userArea.getY(), userArea.getBottom()));
}

TitleBarKeeper::TitleBarKeeper (juce::Component& windowToKeep, std::function<bool()> mouseButtonDown)
    : window (windowToKeep), isMouseButtonDown (std::move (mouseButtonDown))
{
    window.addComponentListener (this);
}

TitleBarKeeper::~TitleBarKeeper()
{
    window.removeComponentListener (this);
}

void TitleBarKeeper::placeNow()
{
    // A window that is not on the desktop has no screen position to correct.
    if (! window.isOnDesktop())
        return;

    const auto bounds = window.getScreenBounds();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (bounds);
    if (display == nullptr)
        return;

    const auto placed = placeOnUserArea (bounds, display->userArea);
    // The move this causes reports wasResized as false, so it does not start the timer again.
    if (placed != bounds)
        window.setTopLeftPosition (placed.getPosition());
}

void TitleBarKeeper::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    // Not from inside the window's own resize: on the message loop's next turn.
    if (wasResized)
        startTimer (firstCheckMs);
}

void TitleBarKeeper::timerCallback()
{
    // A null function counts as no button held.
    if (isMouseButtonDown != nullptr && isMouseButtonDown())
    {
        startTimer (mouseReleaseCheckMs);
        return;
    }

    // Stopped here, so each resize leads to at most one placement.
    stopTimer();
    placeNow();
}
} // namespace orvanth::standalone
