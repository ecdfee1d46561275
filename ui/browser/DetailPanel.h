#pragma once

#include "ui/browser/BrowserButton.h"
#include "ui/browser/BrowserModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvanth::ui::views
{
/** The browser's detail panel: the shown preset's category, name, description,
    preview and signature, with the LOAD button and the favourite star. */
class DetailPanel : public juce::Component
{
public:
    DetailPanel();

    std::function<void()> onLoad, onFavourite;

    /** Shows an entry (or none) under its category name; looks its preview up. The
        LOAD button is enabled only for an entry that can be loaded; without an entry
        both buttons are hidden and the star is off and disabled. */
    void setPreset (EntryPointer entry, const juce::String& categoryLabel);
    /** Sets the star without notifying anyone. */
    void setFavourite (bool isFavourite);

    EntryPointer getEntry() const noexcept { return entry; }
    const juce::String& getCategoryLabel() const noexcept { return categoryLabel; }
    const juce::Image& getPreview() const noexcept { return preview; }
    /** The caption above the name: "FLAGSHIP · " and the category, upper-cased. */
    juce::String getCaptionText() const;

    BrowserButton& getLoadButton() noexcept { return loadButton; }
    BrowserButton& getStar() noexcept { return star; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void paintPreview (juce::Graphics& g);
    void paintSignature (juce::Graphics& g);

    EntryPointer entry = nullptr;
    juce::String categoryLabel;
    juce::Image preview;
    BrowserButton loadButton { BrowserButton::loadKind, "LOAD" };
    BrowserButton star { BrowserButton::starKind, "favourite" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DetailPanel)
};
} // namespace orvanth::ui::views
