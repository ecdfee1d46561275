#pragma once

#include "ui/window/FocusReturn.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace orvanth::ui
{
/** Holds the inline text editor of a component (the header's tempo entry, the
    preset name's rename box). The editor may be closed from inside one of its own
    callbacks: closing takes it out of use at once (callbacks cleared, hidden,
    removed from its parent) and deletes it only after the current callback has
    returned, so that a late focus loss finds no editor. An editor that closes with the
    keyboard focus gives it back to the component that held it when the editor opened
    (or to the window's focus home). Message thread only. */
class InlineEditorSlot
{
public:
    explicit InlineEditorSlot (juce::Component& owner);
    ~InlineEditorSlot();

    /** A new editor, added to the owner as a visible child; an editor still open is
        closed first. Notes who holds the keyboard focus, before the editor takes it. */
    juce::TextEditor& open();
    /** Takes the open editor out of use; nothing when none is open. */
    void close();

    juce::TextEditor* get() const noexcept { return active.get(); }
    bool isOpen() const noexcept { return active != nullptr; }

private:
    /** Takes the open editor out of use; a component being destroyed gives no focus back. */
    void retire (bool giveFocusBack);

    juce::Component& owner;
    std::unique_ptr<juce::TextEditor> active;
    std::vector<std::unique_ptr<juce::TextEditor>> retired;
    std::shared_ptr<InlineEditorSlot*> alive;
    FocusReturn focusReturn;

    JUCE_DECLARE_NON_COPYABLE (InlineEditorSlot)
};
} // namespace orvanth::ui
