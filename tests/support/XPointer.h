#pragma once

// A user's hands on a bare X display, for tests that drive a window owned by another
// module or another process: the pointer and the keyboard through the X test
// extension, and the desktop's top-level windows by name. Plain Xlib, no JUCE, so a
// program with its own JUCE can use it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace xdrive
{
/** A window's place on the screen, in root-window pixels. */
struct WindowBox
{
    unsigned long id = 0;
    int x = 0, y = 0, width = 0, height = 0;
    std::string name;
    bool overrideRedirect = false;
};

/** Pointer and keyboard of the display in DISPLAY. Every action waits through `settle`
    afterwards, so the driven program (a message loop in this process, or another
    process) sees and handles the events before the next one. */
class XPointer
{
public:
    /** `settle` is called with a number of milliseconds after each event. */
    explicit XPointer (std::function<void (int milliseconds)> settle);
    ~XPointer();

    XPointer (const XPointer&) = delete;
    XPointer& operator= (const XPointer&) = delete;

    /** False when there is no display or the server lacks the test extension. */
    bool isOpen() const noexcept { return display != nullptr; }

    void moveTo (int x, int y);
    void press (int button = 1);
    void release (int button = 1);
    /** Clicks a button (1 primary, 3 secondary) once or more at a point. */
    void click (int x, int y, int clicks = 1, int button = 1);
    /** Presses at the start, moves through `steps` points to the end, releases there. */
    void drag (int x1, int y1, int x2, int y2, int steps = 8);
    /** Wheel notches over a point: positive turns up (away from the user). */
    void wheel (int x, int y, int notches);

    /** Presses and releases a key named as X names its key symbols ("Return", "Down", "a"). */
    void key (const std::string& keySymbolName);
    /** Types printable ASCII text, one key after another (upper case and punctuation with shift). */
    void type (const std::string& text);

    /** The direct children of the root window that are mapped, top-most last. */
    std::vector<WindowBox> topLevelWindows();
    /** The first mapped top-level window whose name (WM_NAME or _NET_WM_NAME) is `name`. */
    std::optional<WindowBox> findWindow (const std::string& name);
    /** Where a window is on the screen now. */
    std::optional<WindowBox> locate (unsigned long window);
    /** Waits (settling in steps) until a top-level window of this name is mapped. */
    std::optional<WindowBox> waitForWindow (const std::string& name, int timeoutMs);

    /** Waits through `settle` until `condition` holds; false when it did not within the time. */
    bool waitUntil (const std::function<bool()>& condition, int timeoutMs);

    /** The pixels of a screen area, row by row, as 0xRRGGBB; empty when they cannot be read. */
    std::vector<std::uint32_t> capture (int x, int y, int width, int height);

private:
    void flushAndSettle (int milliseconds);
    void pressKey (unsigned int keyCode, bool withShift);

    ::_XDisplay* display = nullptr;
    std::function<void (int)> settle;
};
} // namespace xdrive
