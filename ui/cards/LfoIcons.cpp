/*
 * Builds the four LFO shape icons as open strokes in a 28 by 9 unit box: the sine from two cubic
 * arcs, the others through polyline, which joins its points in order with straight segments.
 */
#include "ui/cards/LfoIcons.h"

#include <initializer_list>

namespace orvanth::ui::widgets
{
juce::Path polyline (std::initializer_list<juce::Point<float>> points)
{
    juce::Path path;
    // The first point starts the subpath and each later one adds a segment, so an empty list
    // returns an empty path.
    bool first = true;
    for (auto p : points)
    {
        if (first)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
        first = false;
    }
    return path;
}

juce::Path makeSineIcon()
{
    juce::Path path;
    path.startNewSubPath (0.0f, 4.5f);
    path.cubicTo (7.0f, 0.5f, 7.0f, 0.5f, 14.0f, 4.5f);
    path.cubicTo (21.0f, 8.5f, 21.0f, 8.5f, 28.0f, 4.5f);
    return path;
}

juce::Path makeTriangleIcon()
{
    return polyline ({ { 0.0f, 4.5f }, { 7.0f, 0.5f }, { 21.0f, 8.5f }, { 28.0f, 4.5f } });
}

juce::Path makeSquareIcon()
{
    return polyline ({ { 0.0f, 0.5f }, { 14.0f, 0.5f }, { 14.0f, 8.5f }, { 28.0f, 8.5f } });
}

juce::Path makeSampleHoldIcon()
{
    return polyline ({ { 0.0f, 6.0f }, { 6.0f, 6.0f }, { 6.0f, 1.5f }, { 13.0f, 1.5f }, { 13.0f, 4.0f },
                       { 20.0f, 4.0f }, { 20.0f, 7.0f }, { 28.0f, 7.0f } });
}
} // namespace orvanth::ui::widgets
