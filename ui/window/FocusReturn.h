#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvanth::ui
{
/** Gives the keyboard focus back when a view or an inline editor closes. `remember`
    notes who holds the focus as it opens; `giveBack`, called while the closing
    component still holds the focus and is still showing, returns the focus to that
    component when it can still take it, else to the focus home around the closing
    one, a component on which Return does nothing. Left to itself, JUCE would hand
    the focus of a hidden or removed child to the first focusable component of its
    parent, which in the editor window is the previous-preset arrow. Message thread only. */
class FocusReturn
{
public:
    /** Makes a component, which wants the keyboard focus and ignores Return, the place
        that the focus falls back to from the views and inline editors inside it. */
    static void makeHome (juce::Component& home);

    /** Notes the component that holds the keyboard focus now (none when nothing does). */
    void remember();

    /** When the focus lies in the closing component: moves it to the remembered one, or
        to the focus home, or takes it away when there is neither. Focus that the user
        has put elsewhere in the meantime stays where it is. Forgets the remembered one. */
    void giveBack (juce::Component& closing);

private:
    juce::Component::SafePointer<juce::Component> previous;
};
} // namespace orvanth::ui
