#pragma once

#include "core/presets/PresetCatalogue.h"
#include "core/settings/SettingsFile.h"
#include "ui/browser/AuditionSnapshot.h"
#include "ui/browser/DetailPanel.h"
#include "ui/browser/PresetList.h"
#include "ui/browser/Sidebar.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class OrvanthAudioProcessor;

namespace orvanth::ui::views
{
/** The preset browser: factory presets by category, searched and sorted, shown in
    detail, auditioned without becoming current, loaded as the current preset, and
    marked as favourites. */
class BrowseView : public juce::Component
{
public:
    class Impl;

    BrowseView (OrvanthAudioProcessor& processor, const presets::Catalogue& catalogue);
    ~BrowseView() override;

    /** Asks the owner to leave the browser (Escape, and after a load). */
    std::function<void()> onClose;
    /** Reports the file name of a preset that was loaded into the processor. */
    std::function<void (const juce::String&)> onPresetChosen;

    Impl& getImpl() noexcept { return *impl; }

    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

private:
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowseView)
};

/** The browser's three panes and its state: category, query, sort mode and the
    shown entry; favourites live in the shared settings file. */
class BrowseView::Impl : public juce::Component
{
public:
    Impl (BrowseView& owner, OrvanthAudioProcessor& processor, const presets::Catalogue& catalogue);
    ~Impl() override;

    /** Rebuilds the rows from the selected category, the query and the sort mode. */
    void refilter();
    /** Shows the selected row's entry in the detail panel. */
    void updateDetail();
    /** Moves the list's selection by delta rows. */
    void moveSelection (int delta);
    /** Applies an embedded preset to the processor; false (nothing changed) when its
        data is missing or is not a preset. */
    bool loadIntoProcessor (EntryPointer entry);
    /** Plays a row's preset without making it current; the current preset is then
        marked changed, since what sounds is no longer what it names. The first audition
        keeps what it replaces, for `endAudition` to put back. */
    void audition (int row);
    /** Loads a row's preset, reports it as chosen and closes the browser; nothing
        happens when the row cannot be loaded. The loaded sound stays. */
    void loadAndClose (int row);
    /** The browser closes without a load: brings back the sound, name, identifier and
        changed mark from before the first audition, and clears the audition mark. */
    void endAudition();
    bool isFavourite (EntryPointer entry) const;
    /** Flips the shown entry's favourite and stores it at once; nothing without one. */
    void toggleFavourite();

    void setQuery (const juce::String& text);
    void toggleSort();
    const juce::String& getQuery() const noexcept { return query; }
    bool isSortedByName() const noexcept { return sortAlphabetically; }
    EntryPointer getShownEntry() const noexcept { return shownEntry; }

    Sidebar& getSidebar() noexcept { return sidebar; }
    PresetList& getList() noexcept { return list; }
    DetailPanel& getDetail() noexcept { return detail; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    /** An embedded preset's XML, or null (logged) when it is missing or no preset. */
    std::unique_ptr<juce::XmlElement> readPreset (EntryPointer entry) const;

    BrowseView& owner;
    OrvanthAudioProcessor& processor;
    const presets::Catalogue& catalogue;
    Sidebar sidebar;
    PresetList list;
    DetailPanel detail;
    juce::String query;
    bool sortAlphabetically = true;
    EntryPointer shownEntry = nullptr;
    SettingsFile settings;
    AuditionSnapshot beforeAudition { processor };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Impl)
};
} // namespace orvanth::ui::views
