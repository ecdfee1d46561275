/*
 * Keeps at most one live editor in `active`; retiring moves it into `retired`, detached but still
 * allocated, until a message posted with callAsync clears that list. The shared `alive` cell lets
 * that message tell whether the slot still exists before it touches `retired`.
 */
#include "ui/chrome/InlineEditorSlot.h"

namespace orvanth::ui
{
InlineEditorSlot::InlineEditorSlot (juce::Component& o)
    : owner (o), alive (std::make_shared<InlineEditorSlot*> (this))
{
}

InlineEditorSlot::~InlineEditorSlot()
{
    retire (false);
    // With the only strong reference gone, any clear-message still queued fails its lock and
    // leaves the destroyed slot alone.
    alive.reset();
}

juce::TextEditor& InlineEditorSlot::open()
{
    close();
    focusReturn.remember();
    active = std::make_unique<juce::TextEditor>();
    owner.addAndMakeVisible (*active);
    return *active;
}

void InlineEditorSlot::close()
{
    retire (true);
}

void InlineEditorSlot::retire (bool giveFocusBack)
{
    if (active == nullptr)
        return;

    auto editor = std::move (active);
    editor->onReturnKey = nullptr;
    editor->onEscapeKey = nullptr;
    editor->onFocusLost = nullptr;
    editor->onTextChange = nullptr;
    if (giveFocusBack)
        focusReturn.giveBack (*editor);
    editor->setVisible (false);
    owner.removeChildComponent (editor.get());
    retired.push_back (std::move (editor));

    juce::MessageManager::callAsync ([weak = std::weak_ptr<InlineEditorSlot*> (alive)]
                                     {
                                         if (auto slot = weak.lock())
                                             (*slot)->retired.clear();
                                     });
}
} // namespace orvanth::ui
