/*
 * Paints into software ARGB images and reads their pixels back for GUI tests. render clears an
 * image to a background and runs a painter on it, and renderComponent feeds a component's whole
 * paint into that. The remaining functions scan a rectangle that is first clipped to the image
 * bounds, so an area outside the image scans nothing. They pick one colour (most opaque,
 * commonest, farthest from a ground) or count pixels (painted, or differing between two images).
 * near and contrastRatio compare two colours, and no state is kept between calls.
 */
#include "support/PaintProbe.h"

#include <cmath>
#include <cstdlib>
#include <map>

namespace paint
{
juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& painter,
                    juce::Colour background)
{
    // The image starts cleared. With the default transparent-black background, fillAll leaves
    // every pixel at alpha zero, so countPaintedPixels sees only what the painter drew.
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (background);
    painter (g);
    return image;
}

juce::Image renderComponent (juce::Component& component)
{
    // The true flag paints the component and its children at full opacity, whatever the
    // component's own alpha.
    return render (component.getWidth(), component.getHeight(),
                   [&component] (juce::Graphics& g) { component.paintEntireComponent (g, true); });
}

bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    // Channels are compared one by one. With tolerance 2, ff102030 is near ff122030 but not near
    // ff132030.
    return std::abs ((int) a.getAlpha() - (int) b.getAlpha()) <= tolerance
        && std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
        && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
        && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance;
}

juce::Colour mostOpaquePixel (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Colour best = juce::Colours::transparentBlack;
    // Only a strictly higher alpha replaces best, so a tie keeps the first pixel in row order. An
    // empty area returns transparent black.
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (const auto c = image.getPixelAt (x, y); c.getAlpha() > best.getAlpha())
                best = c;

    return best;
}

int countPaintedPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    int count = 0;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                ++count;

    return count;
}

juce::Colour commonestPixel (const juce::Image& image, juce::Rectangle<int> area)
{
    // Exact packed ARGB values are tallied. The map iterates in ascending ARGB and only a strictly
    // larger count wins, so a tie goes to the lowest value, and an empty area gives Colour (0).
    std::map<juce::uint32, int> counts;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ++counts[image.getPixelAt (x, y).getARGB()];

    juce::uint32 best = 0;
    int bestCount = 0;

    for (const auto& [argb, count] : counts)
        if (count > bestCount)
        {
            best = argb;
            bestCount = count;
        }

    return juce::Colour (best);
}

juce::Colour inkPixel (const juce::Image& image, juce::Rectangle<int> area, juce::Colour ground)
{
    // Squared RGB distance, with alpha ignored. For example, black against a white ground scores 3
    // × 255² = 195075.
    auto distance = [ground] (juce::Colour c)
    {
        const auto dr = (int) c.getRed() - (int) ground.getRed();
        const auto dg = (int) c.getGreen() - (int) ground.getGreen();
        const auto db = (int) c.getBlue() - (int) ground.getBlue();
        return dr * dr + dg * dg + db * db;
    };

    // Starting at the ground itself, with distance 0, means only a pixel that differs from it can
    // win. An all-ground or empty area returns the ground.
    auto ink = ground;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (const auto c = image.getPixelAt (x, y); distance (c) > distance (ink))
                ink = c;

    return ink;
}

double contrastRatio (juce::Colour a, juce::Colour b)
{
    auto luminance = [] (juce::Colour c)
    {
        auto linear = [] (juce::uint8 channel)
        {
            const auto v = channel / 255.0;
            // Linearises an sRGB channel. For example, channel 128 gives v ≈ 0.502 and ((0.502 +
            // 0.055) / 1.055)^2.4 ≈ 0.216.
            return v <= 0.04045 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
    };

    const auto la = luminance (a), lb = luminance (b);
    // The 0.05 on both sides keeps black finite: white on black gives (1 + 0.05) / (0 + 0.05) =
    // 21. Alpha plays no part.
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}

int countDifferingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int count = 0;
    // The area is clipped to both images, and pixels must match exactly, with no tolerance.
    area = area.getIntersection (a.getBounds()).getIntersection (b.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++count;

    return count;
}
} // namespace paint
