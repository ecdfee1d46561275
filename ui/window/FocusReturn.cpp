#include "ui/window/FocusReturn.h"

namespace orvanth::ui
{
namespace
{
const juce::Identifier homeProperty ("orvanth.focusHome");

bool canTakeFocusBack (juce::Component* target, juce::Component& closing)
{
    return target != nullptr && target != &closing && ! closing.isParentOf (target) && target->isShowing()
        && target->isEnabled() && target->getWantsKeyboardFocus();
}

/** The focus home that holds the component, or null when none does. */
juce::Component* findHome (juce::Component& component)
{
    for (auto* c = component.getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (c->getProperties()[homeProperty])
            return c;
    return nullptr;
}
} // namespace

void FocusReturn::makeHome (juce::Component& home)
{
    home.setWantsKeyboardFocus (true);
    home.getProperties().set (homeProperty, true);
}

void FocusReturn::remember()
{
    previous = juce::Component::getCurrentlyFocusedComponent();
}

void FocusReturn::giveBack (juce::Component& closing)
{
    auto* target = previous.getComponent();
    previous = nullptr;

    if (! closing.hasKeyboardFocus (true))
        return;

    if (! canTakeFocusBack (target, closing))
        target = findHome (closing);
    if (target != nullptr && target->isShowing())
        target->grabKeyboardFocus();

    // Where no one could take it, the focus goes nowhere rather than to the parent's first button.
    if (closing.hasKeyboardFocus (true))
        closing.giveAwayKeyboardFocus();
}
} // namespace orvanth::ui
