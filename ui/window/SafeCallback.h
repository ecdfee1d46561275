#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace orvanth::ui
{
/** Wraps a callback that outlives a component (a dialog's or a file chooser's completion,
    a posted call): the result calls fn (component, args...) only while the component
    still exists, and does nothing once it is gone. */
template <typename ComponentType, typename Function>
auto guardedCallback (ComponentType& component, Function fn)
{
    return [safe = juce::Component::SafePointer<ComponentType> (&component), fn = std::move (fn)] (auto&&... args) mutable
    {
        if (auto* target = safe.getComponent())
            fn (*target, std::forward<decltype (args)> (args)...);
    };
}
} // namespace orvanth::ui
