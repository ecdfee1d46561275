#include "XPointer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>

#include <cctype>
#include <chrono>
#include <cmath>

namespace xdrive
{
namespace
{
constexpr int eventPauseMs = 15;
constexpr int clickPauseMs = 60;
constexpr int pollMs = 10;

/** A pixel's channel by the image's mask, scaled to 0..255. */
std::uint32_t channel (unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    const auto maximum = mask >> shift;
    return (std::uint32_t) (((pixel & mask) >> shift) * 255 / maximum);
}

/** Keeps the test alive through protocol errors from windows that vanish while being read. */
int ignoreErrors (Display*, XErrorEvent*) { return 0; }

/** A text property of a window as its bytes (STRING or UTF8_STRING; the names this
    code looks for are ASCII), or empty. */
std::string textProperty (Display* display, Window window, Atom property)
{
    if (property == None)
        return {};

    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty (display, window, property, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after, &data) == Success
        && data != nullptr)
    {
        if (format == 8)
            text.assign (reinterpret_cast<char*> (data), count);
        XFree (data);
    }
    return text;
}

/** A window's title: _NET_WM_NAME, else WM_NAME, which JUCE writes as UTF8_STRING
    (so XFetchName, which reads only STRING, does not see it). */
std::string windowName (Display* display, Window window)
{
    auto name = textProperty (display, window, XInternAtom (display, "_NET_WM_NAME", True));
    if (name.empty())
        name = textProperty (display, window, XA_WM_NAME);
    return name;
}
} // namespace

XPointer::XPointer (std::function<void (int)> settleFunction)
    : settle (std::move (settleFunction))
{
    auto* opened = XOpenDisplay (nullptr);
    if (opened == nullptr)
        return;

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (! XTestQueryExtension (opened, &eventBase, &errorBase, &major, &minor))
    {
        XCloseDisplay (opened);
        return;
    }
    display = opened;
}

XPointer::~XPointer()
{
    if (display != nullptr)
        XCloseDisplay (display);
}

void XPointer::flushAndSettle (int milliseconds)
{
    XSync (display, False);
    if (settle)
        settle (milliseconds);
}

void XPointer::moveTo (int x, int y)
{
    if (display == nullptr)
        return;
    XTestFakeMotionEvent (display, DefaultScreen (display), x, y, CurrentTime);
    flushAndSettle (eventPauseMs);
}

void XPointer::press (int button)
{
    if (display == nullptr)
        return;
    XTestFakeButtonEvent (display, (unsigned int) button, True, CurrentTime);
    flushAndSettle (eventPauseMs);
}

void XPointer::release (int button)
{
    if (display == nullptr)
        return;
    XTestFakeButtonEvent (display, (unsigned int) button, False, CurrentTime);
    flushAndSettle (eventPauseMs);
}

void XPointer::click (int x, int y, int clicks, int button)
{
    moveTo (x, y);
    for (int i = 0; i < clicks; ++i)
    {
        press (button);
        release (button);
    }
    flushAndSettle (clickPauseMs);
}

void XPointer::drag (int x1, int y1, int x2, int y2, int steps)
{
    moveTo (x1, y1);
    press();
    for (int i = 1; i <= steps; ++i)
        moveTo (x1 + (int) std::lround ((x2 - x1) * (double) i / steps), y1 + (int) std::lround ((y2 - y1) * (double) i / steps));
    release();
    flushAndSettle (clickPauseMs);
}

void XPointer::wheel (int x, int y, int notches)
{
    moveTo (x, y);
    const int button = notches > 0 ? 4 : 5;
    for (int i = 0; i < std::abs (notches); ++i)
    {
        press (button);
        release (button);
    }
    flushAndSettle (clickPauseMs);
}

void XPointer::pressKey (unsigned int keyCode, bool withShift)
{
    const auto shift = XKeysymToKeycode (display, XK_Shift_L);
    if (withShift)
        XTestFakeKeyEvent (display, shift, True, CurrentTime);
    XTestFakeKeyEvent (display, keyCode, True, CurrentTime);
    XTestFakeKeyEvent (display, keyCode, False, CurrentTime);
    if (withShift)
        XTestFakeKeyEvent (display, shift, False, CurrentTime);
    flushAndSettle (eventPauseMs);
}

void XPointer::key (const std::string& keySymbolName)
{
    if (display == nullptr)
        return;
    const auto symbol = XStringToKeysym (keySymbolName.c_str());
    if (symbol == NoSymbol)
        return;
    if (const auto code = XKeysymToKeycode (display, symbol); code != 0)
        pressKey (code, false);
}

void XPointer::type (const std::string& text)
{
    if (display == nullptr)
        return;
    for (const char c : text)
    {
        // Latin-1 key symbols equal their character codes.
        const auto symbol = (KeySym) (unsigned char) c;
        const auto code = XKeysymToKeycode (display, symbol);
        if (code == 0)
            continue;
        // Shifted when the key's first symbol is not the character itself.
        const bool shifted = XkbKeycodeToKeysym (display, code, 0, 0) != symbol;
        pressKey (code, shifted);
    }
}

std::vector<WindowBox> XPointer::topLevelWindows()
{
    std::vector<WindowBox> result;
    if (display == nullptr)
        return result;

    auto* previous = XSetErrorHandler (ignoreErrors);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count; ++i)
            if (auto box = locate (children[i]))
                result.push_back (*box);
        if (children != nullptr)
            XFree (children);
    }
    XSync (display, False);
    XSetErrorHandler (previous);
    return result;
}

std::optional<WindowBox> XPointer::findWindow (const std::string& name)
{
    for (auto& box : topLevelWindows())
        if (box.name == name)
            return box;
    return std::nullopt;
}

std::optional<WindowBox> XPointer::locate (unsigned long window)
{
    if (display == nullptr)
        return std::nullopt;

    auto* previous = XSetErrorHandler (ignoreErrors);
    XWindowAttributes attributes {};
    std::optional<WindowBox> result;
    if (XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable)
    {
        Window child = 0;
        int x = 0, y = 0;
        XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child);
        result = WindowBox { window, x, y, attributes.width, attributes.height, windowName (display, window),
                             attributes.override_redirect != 0 };
    }
    XSync (display, False);
    XSetErrorHandler (previous);
    return result;
}

std::optional<WindowBox> XPointer::waitForWindow (const std::string& name, int timeoutMs)
{
    std::optional<WindowBox> found;
    waitUntil ([&] { return (found = findWindow (name)).has_value(); }, timeoutMs);
    return found;
}

bool XPointer::waitUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (! condition())
    {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        if (settle)
            settle (pollMs);
    }
    return true;
}

std::vector<std::uint32_t> XPointer::capture (int x, int y, int width, int height)
{
    std::vector<std::uint32_t> pixels;
    if (display == nullptr || width <= 0 || height <= 0)
        return pixels;

    auto* previous = XSetErrorHandler (ignoreErrors);
    if (auto* image = XGetImage (display, DefaultRootWindow (display), x, y, (unsigned int) width, (unsigned int) height,
                                 AllPlanes, ZPixmap))
    {
        pixels.reserve ((size_t) width * (size_t) height);
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
            {
                const auto pixel = XGetPixel (image, column, row);
                pixels.push_back ((channel (pixel, image->red_mask) << 16) | (channel (pixel, image->green_mask) << 8)
                                  | channel (pixel, image->blue_mask));
            }
        XDestroyImage (image);
    }
    XSync (display, False);
    XSetErrorHandler (previous);
    return pixels;
}
} // namespace xdrive
