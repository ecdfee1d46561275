#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvanth::standalone
{
/** Where a window with the given screen bounds goes to lie on a screen's user area:
    moved, never resized; per axis wholly inside the area when it fits there, else
    starting at the area's left or top edge, so its title bar stays in reach. */
juce::Rectangle<int> placeOnUserArea (juce::Rectangle<int> window, juce::Rectangle<int> userArea);

/** Keeps a top-level window's title bar on its screen's user area after the window
    changes size (the editor's scale steps resize the standalone window from inside,
    growing it to the right and down). Waits until no mouse button is held, so a drag
    of the window's own border is never fought. Message thread only. */
class TitleBarKeeper : private juce::ComponentListener,
                       private juce::Timer
{
public:
    /** A button of any of the desktop's mouse sources is held. */
    static bool anyMouseButtonDown();

    explicit TitleBarKeeper (juce::Component& window,
                             std::function<bool()> isMouseButtonDown = anyMouseButtonDown);
    ~TitleBarKeeper() override;

    /** Moves the window now if it reaches past its screen's user area. */
    void placeNow();

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void timerCallback() override;

    juce::Component& window;
    std::function<bool()> isMouseButtonDown;

    JUCE_DECLARE_NON_COPYABLE (TitleBarKeeper)
};
} // namespace orvanth::standalone
