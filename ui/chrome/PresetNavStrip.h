#pragma once

#include "ui/chrome/InlineEditorSlot.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace orvanth::ui::widgets
{
/** The header's preset control: "PRESET 07 / 68", the current preset's name with
    in-place renaming, previous and next arrows, BROWSE, and a context menu on the
    name for saving, loading and revealing user presets. It holds no preset logic:
    it shows what it is given and reports every action through its callbacks. */
class PresetNavStrip : public juce::Component,
                       public juce::SettableTooltipClient
{
public:
    /** Menu item identifiers of the name's context menu. */
    enum MenuItem : int
    {
        saveItem = 1,
        saveAsItem = 2,
        loadItem = 3,
        revealItem = 4
    };

    /** The previous or next arrow. It shows the keyboard focus, and steps on Return,
        only when the user brought the focus to it from the keyboard (Tab), so that a
        focus it got from a click, or that fell to it, never loads a preset. */
    class ArrowButton : public juce::Button
    {
    public:
        ArrowButton (bool isNext, const juce::String& name);
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
        bool keyPressed (const juce::KeyPress& key) override;
        void focusGained (FocusChangeType cause) override;
        void focusLost (FocusChangeType cause) override;

        /** True while it holds the focus that the keyboard brought. */
        bool showsKeyboardFocus() const { return keyboardFocus && hasKeyboardFocus (false); }

    private:
        bool next;
        bool keyboardFocus = false;
    };

    /** The BROWSE button. */
    class BrowseButton : public juce::Button
    {
    public:
        BrowseButton();
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    };

    PresetNavStrip();
    ~PresetNavStrip() override;

    std::function<void()> onPrev, onNext, onBrowse;
    std::function<void (const juce::String&)> onRename;
    std::function<void()> onSave, onSaveAs, onLoadFromFile, onRevealFolder;

    /** The preset's name and whether it has changed; the strip shows the name followed
        by " *" when changed, and offers the name alone for renaming. */
    void setPresetName (const juce::String& name, bool changed = false);
    /** Position and count for the caption, "PRESET %02d / %02d". */
    void setPresetIndex (int index, int count);

    int getPresetIndex() const noexcept { return presetIndex; }
    int getPresetCount() const noexcept { return presetCount; }
    /** The name as shown, with the changed mark when there is one. */
    juce::String getDisplayText() const;
    /** The display text as the name area draws it: a name too wide is cut short with an
        ellipsis, and the changed mark follows it whole. */
    juce::String getFittedDisplayText() const;
    const juce::String& getPresetName() const noexcept { return presetName; }
    /** The caption text, e.g. "PRESET 07 / 68". */
    juce::String getCaptionText() const;
    /** Where the name is drawn, and the rename editor sits while renaming. */
    juce::Rectangle<int> getNameArea() const;

    /** Opens the rename editor on the name (without the changed mark). */
    void beginRename();
    /** Takes the typed name when it is not blank and reports it through onRename. */
    void commitRename();
    /** Closes the rename editor without reporting anything. */
    void cancelRename();
    bool isRenaming() const noexcept { return renameSlot.isOpen(); }
    juce::TextEditor* getRenameEditor() const noexcept { return renameSlot.get(); }

    /** The name's context menu. */
    static juce::PopupMenu createMenu();
    /** Acts on a chosen menu item; 0 (dismissed) and unset callbacks do nothing. */
    void handleMenuResult (int result);

    ArrowButton& getPrevButton() noexcept { return prevButton; }
    ArrowButton& getNextButton() noexcept { return nextButton; }
    BrowseButton& getBrowseButton() noexcept { return browseButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;

private:
    int presetIndex = 1, presetCount = 1;
    juce::String presetName;
    bool presetChanged = false;
    ArrowButton prevButton { false, "prev" }, nextButton { true, "next" };
    BrowseButton browseButton;
    InlineEditorSlot renameSlot { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetNavStrip)
};
} // namespace orvanth::ui::widgets
