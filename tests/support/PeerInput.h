#pragma once

// A user's clicks and keys on a window, handed in through its peer, the door that the
// window system's own events use, so that focus, hit-testing and key routing all run as
// for real input. Header-only; each action handles the messages that follow it.
#include "support/MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace peerinput
{
class PeerInput
{
public:
    /** Input for the window whose peer this is; `window` is the component that owns it. */
    explicit PeerInput (juce::Component& window) : owner (window) {}

    bool isOpen() const { return owner.getPeer() != nullptr; }

    /** Clicks (or double-clicks) at a point of the window. */
    void click (juce::Point<float> at, int clicks = 1)
    {
        auto* peer = owner.getPeer();
        if (peer == nullptr)
            return;
        // Apart enough from the previous click not to count as part of it.
        time += 1000;
        for (int i = 0; i < clicks; ++i)
        {
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                                    juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, time += 20);
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {}, 0.0f, 0.0f, time += 20);
        }
        messagepump::run (30);
    }

    /** Clicks (or double-clicks) the middle of a component inside the window. */
    void clickOn (juce::Component& component, int clicks = 1)
    {
        click (owner.getLocalPoint (&component, component.getLocalBounds().getCentre().toFloat()), clicks);
    }

    /** Presses a key, as a key code and modifiers. */
    void key (int code, juce::ModifierKeys mods = {})
    {
        if (auto* peer = owner.getPeer())
            peer->handleKeyPress (juce::KeyPress (code, mods, 0));
        messagepump::run (30);
    }

    /** Types text, one character key after another. */
    void type (const juce::String& text)
    {
        if (auto* peer = owner.getPeer())
            for (auto c : text)
                peer->handleKeyPress (juce::KeyPress ((int) c, {}, c));
        messagepump::run (30);
    }

private:
    juce::Component& owner;
    juce::int64 time = juce::Time::currentTimeMillis();
};
} // namespace peerinput
