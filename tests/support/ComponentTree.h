#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Walking a component tree, shared by the GUI tests. */
namespace componenttree
{
/** True when the component and every parent up to (not including) the ancestor are visible:
    what the ancestor shows of it, whether or not the ancestor itself is on screen. */
inline bool shownWithin (const juce::Component& component, const juce::Component& ancestor)
{
    for (auto* c = &component; c != nullptr && c != &ancestor; c = c->getParentComponent())
        if (! c->isVisible())
            return false;
    return true;
}
} // namespace componenttree
