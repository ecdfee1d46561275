/*
 * Runs the preset browser. The outer view handles keys, background and visibility, and passes
 * everything else to Impl, which owns the sidebar, list and detail panes and wires their
 * callbacks. Picking a category, typing a query or changing the sort order rebuilds the rows and
 * then the detail pane. Auditions load a preset into the processor, and an AuditionSnapshot
 * records the state from before the first one. A load forgets that snapshot, while hiding or
 * destroying the browser restores it. Favourites are flags in the settings file, keyed by the
 * entry's file name.
 */
#include "ui/browser/BrowseView.h"

#include "core/processor/OrvanthAudioProcessor.h"
#include "ui/browser/PresetFileCommands.h"
#include "ui/style/Palette.h"

namespace orvanth::ui::views
{
namespace
{
/** The category the browser would open on; the manifest has none of this id, so it
    opens on "ALL". */
const char* const initialCategoryId = "reese-jungle-dnb";
const char* const favouritePrefix = "fav_";
constexpr int sidebarWidth = 204;
constexpr int listWidth = 660;
constexpr int detailWidth = 420;

// The sort button's label follows the current mode. It is built from UTF-8 so that its non-ASCII
// characters survive.
juce::String sortButtonText (bool byName)
{
    return juce::String::fromUTF8 (byName ? "SORT \xc2\xb7 A\xe2\x86\x92Z" : "SORT \xc2\xb7 RECENT");
}
} // namespace

//==============================================================================
BrowseView::BrowseView (OrvanthAudioProcessor& processor, const presets::Catalogue& catalogue)
{
    // The view takes focus so that Escape, the arrow keys and Return reach keyPressed below.
    setWantsKeyboardFocus (true);
    impl = std::make_unique<Impl> (*this, processor, catalogue);
    addAndMakeVisible (*impl);
}

BrowseView::~BrowseView() = default;

bool BrowseView::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Any modifier hands the key back unhandled, so shortcuts such as Ctrl+Up still reach the
    // parent components.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    const int code = key.getKeyCode();
    if (code == juce::KeyPress::escapeKey)
    {
        // Without a close handler, Escape is left for the parent instead of being swallowed.
        if (! onClose)
            return false;
        onClose();
        return true;
    }
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        impl->moveSelection (code == juce::KeyPress::upKey ? -1 : 1);
        return true;
    }
    if (code == juce::KeyPress::returnKey)
    {
        // Return is consumed even when nothing is selected, so it never falls through to the host.
        if (const int selected = impl->getList().getSelected(); selected >= 0)
            impl->loadAndClose (selected);
        return true;
    }
    return false;
}

void BrowseView::paint (juce::Graphics& g)
{
    g.fillAll (Palette[bgGround]);
}

void BrowseView::resized()
{
    impl->setBounds (getLocalBounds());
}

void BrowseView::visibilityChanged()
{
    // A theme may have changed while the browser was hidden.
    if (isVisible())
        impl->getList().applyPaletteColours();
    else
        impl->endAudition();
}

//==============================================================================
BrowseView::Impl::Impl (BrowseView& o, OrvanthAudioProcessor& p, const presets::Catalogue& c)
    : owner (o), processor (p), catalogue (c)
{
    addAndMakeVisible (sidebar);
    addAndMakeVisible (list);
    addAndMakeVisible (detail);

    sidebar.setEntries (buildSidebarEntries (catalogue));
    // Index 0 is the "ALL" line, which buildSidebarEntries always puts first, so any id that is
    // not found falls back to it.
    int initial = 0;
    const auto& entries = sidebar.getEntries();
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].id == initialCategoryId)
        {
            initial = (int) i;
            break;
        }
    sidebar.setSelected (initial);

    // The callbacks are attached only after the initial selection. The refilter at the end of the
    // constructor builds the first rows and detail itself.
    sidebar.onCategorySelected = [this] (int) { refilter(); };
    list.onSelect = [this] (int) { updateDetail(); };
    list.onActivate = [this] (int row) { loadAndClose (row); };
    list.onAudition = [this] (int row) { audition (row); };
    list.onSearchChanged = [this] (const juce::String& text) { setQuery (text); };
    list.onSortClicked = [this] { toggleSort(); };
    detail.onLoad = [this]
    {
        if (const int selected = list.getSelected(); selected >= 0)
            loadAndClose (selected);
    };
    detail.onFavourite = [this] { toggleFavourite(); };

    list.getSortButton().setButtonText (sortButtonText (sortAlphabetically));
    list.getSortButton().repaint();
    refilter();
}

BrowseView::Impl::~Impl()
{
    // The window closes on the browser: an audition ends with it.
    endAudition();
}

void BrowseView::Impl::refilter()
{
    const auto& entries = sidebar.getEntries();
    const int category = sidebar.getSelected();
    const std::vector<EntryPointer> none;
    // A negative or out-of-range category selection gives an empty list of rows instead of
    // indexing past the entries.
    const auto& source = category >= 0 && category < (int) entries.size() ? entries[(size_t) category].entries : none;

    list.setRows (filterEntries (source, query, sortAlphabetically));
    // The rows have changed, so the selected index may now point at a different entry or at none.
    // The detail pane is therefore rebuilt every time.
    updateDetail();
}

void BrowseView::Impl::updateDetail()
{
    // Clearing the shown entry first means that, with no valid selection, toggleFavourite does
    // nothing.
    shownEntry = nullptr;
    const int row = list.getSelected();
    if (row < 0 || row >= list.getRowCount())
    {
        detail.setPreset (nullptr, {});
        return;
    }

    shownEntry = list.getRows()[(size_t) row];
    detail.setPreset (shownEntry, categoryNameOf (catalogue, shownEntry));
    detail.setFavourite (shownEntry != nullptr && isFavourite (shownEntry));
}

void BrowseView::Impl::moveSelection (int delta)
{
    if (list.moveSelection (delta))
        updateDetail();
}

std::unique_ptr<juce::XmlElement> BrowseView::Impl::readPreset (EntryPointer entry) const
{
    // Entries marked unavailable are refused quietly. Only data that fails to parse, or that is
    // not a preset, is logged.
    if (entry == nullptr || ! entry->available)
        return nullptr;

    auto xml = presets::loadPresetXml (entry->xml);
    if (xml == nullptr || ! isPresetXml (*xml))
    {
        juce::Logger::writeToLog ("presets: embedded preset " + entry->xml + " could not be read");
        return nullptr;
    }
    return xml;
}

bool BrowseView::Impl::loadIntoProcessor (EntryPointer entry)
{
    const auto xml = readPreset (entry);
    if (xml == nullptr)
        return false;

    processor.loadStateFromXml (*xml);
    return true;
}

void BrowseView::Impl::audition (int row)
{
    if (row < 0 || row >= list.getRowCount())
        return;

    const auto xml = readPreset (list.getRows()[(size_t) row]);
    if (xml == nullptr)
        return;

    // The snapshot is taken before loading, so it holds the sound from before the audition. On
    // later auditions take does nothing, which keeps the original sound.
    beforeAudition.take();
    processor.loadStateFromXml (*xml);
    // The changed mark is set after the load, so it holds whatever loadStateFromXml did to it.
    processor.presetDirty.store (true);
}

void BrowseView::Impl::loadAndClose (int row)
{
    if (row < 0 || row >= list.getRowCount())
        return;

    const auto* entry = list.getRows()[(size_t) row];
    if (! loadIntoProcessor (entry))
        return;

    // Forgetting must come before onClose. Closing hides the browser, and visibilityChanged then
    // calls endAudition, which would otherwise restore the old sound over the one just loaded.
    beforeAudition.forget();
    list.setAuditioning (-1);
    if (owner.onPresetChosen)
        owner.onPresetChosen (entry->xml);
    if (owner.onClose)
        owner.onClose();
}

void BrowseView::Impl::endAudition()
{
    // When no audition is held, the list's audition mark is left alone.
    if (! beforeAudition.isHeld())
        return;

    beforeAudition.restore();
    list.setAuditioning (-1);
}

bool BrowseView::Impl::isFavourite (EntryPointer entry) const
{
    // The settings key is the prefix plus the entry's file name, so the flag follows the file.
    // Entries never flagged read as false.
    return entry != nullptr && readSettingsFlag (settings.properties(), favouritePrefix + entry->xml, false);
}

void BrowseView::Impl::toggleFavourite()
{
    if (shownEntry == nullptr)
        return;

    const bool was = isFavourite (shownEntry);
    // The stored value is flipped from what the settings file says, not from the star's own toggle
    // state.
    settings.properties().setValue (favouritePrefix + shownEntry->xml, ! was);
    settings.saveIfNeeded();
    // The star toggled itself on click. Setting it from the stored value keeps the two in step.
    detail.setFavourite (! was);
}

void BrowseView::Impl::setQuery (const juce::String& text)
{
    query = text;
    refilter();
}

void BrowseView::Impl::toggleSort()
{
    sortAlphabetically = ! sortAlphabetically;
    // The label changes with the mode, and the button is repainted so the new text shows at once.
    list.getSortButton().setButtonText (sortButtonText (sortAlphabetically));
    list.getSortButton().repaint();
    refilter();
}

void BrowseView::Impl::paint (juce::Graphics& g)
{
    g.fillAll (Palette[bgGround]);
}

void BrowseView::Impl::resized()
{
    // The three panes have fixed widths (204, 660 and 420, 1284 pixels in all). They do not
    // stretch with the browser; only their height follows it.
    sidebar.setBounds (0, 0, sidebarWidth, getHeight());
    list.setBounds (sidebarWidth, 0, listWidth, getHeight());
    detail.setBounds (sidebarWidth + listWidth, 0, detailWidth, getHeight());
}
} // namespace orvanth::ui::views
