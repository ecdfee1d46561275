#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Finding and answering the alert windows that the editor opens (JUCE's own, which
    Linux uses for message boxes). The windows go on the desktop: call
    tolerateMissingWindowManager() first under a bare X server. */
namespace dialogs
{
/** The topmost modal alert window, or null. */
juce::AlertWindow* findAlert();

/** Answers the topmost alert with a button's result, typing text into its "name"
    editor first when text is given; runs the message loop so that its callback runs.
    False when no alert is open. */
bool answerAlert (int result, const juce::String& nameText = {});

/** Closes every open alert with result 0 (a test's leftovers). */
void dismissAll();

/** The file chooser dialog that the editor opened (JUCE's own, where the system has none), or null. */
juce::FileChooserDialogBox* findFileChooser();

/** The first component of the type among the parent's children and their children, or null. */
template <typename ChildType>
ChildType* findChildOfType (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<ChildType*> (child))
            return found;
        if (auto* found = findChildOfType<ChildType> (*child))
            return found;
    }
    return nullptr;
}
} // namespace dialogs
