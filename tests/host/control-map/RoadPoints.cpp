#include "RoadPoints.h"

#include "MapWriter.h"
#include "support/WidgetTestProcessor.h"
#include "ui/cards/VoiceFilterPanel.h"
#include "ui/chrome/Header.h"
#include "ui/page/SynthPageControlTable.h"

#include <iostream>

namespace controlmap
{
namespace
{
using orvanth::ui::Editor;

/** What the road types into the search box, and the name it gives its user preset. */
const char* const searchText = "acid";
const char* const userPresetName = "my acid";
/** The row the road auditions; it loads the first row. */
constexpr int auditionedRow = 1;
/** The title of the dialog that asks for a preset file to load. */
const char* const loadDialogTitle = "Load Orvanth preset";

void fact (const juce::StringArray& fields)
{
    std::cout << "fact\t" << fields.joinIntoString ("\t") << "\n";
}

void presetFact (const char* what, const orvanth::presets::Catalogue& catalogue, const orvanth::presets::Catalogue::Entry& entry)
{
    const auto& all = catalogue.allEntries();
    const auto position = std::find (all.begin(), all.end(), &entry) - all.begin() + 1;
    fact ({ what, entry.xml, entry.displayName, juce::String ((int) position) });
}

/** A popup menu opened with the secondary button: the item to pick, 0-based among
    the menu's items (separators not counted). It opens with nothing highlighted, so
    the first Down reaches the first item. */
void popup (MapWriter& out, const juce::String& control, juce::Point<int> at, int item, int items)
{
    out.step ("-", control, "popup\t" + MapWriter::xy (at) + "\t" + juce::String (item) + "\t" + juce::String (items) + "\t"
                                + juce::String (item + 1));
}

/** The index of a nav strip menu item among the menu's selectable items. */
int menuIndexOf (int itemId, int& count)
{
    int index = -1;
    count = 0;
    const auto menu = orvanth::ui::widgets::PresetNavStrip::createMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        if (it.getItem().isSeparator)
            continue;
        if (it.getItem().itemID == itemId)
            index = count;
        ++count;
    }
    return index;
}

/** The file dialog JUCE shows where the desktop has none, built as the file chooser
    builds it: the file name box in the dialog's pixels, and the dialog's size. */
void writeLoadDialog (const juce::File& folder)
{
    juce::Component desk;
    desk.setBounds (0, 0, 1920, 1200);
    juce::WildcardFileFilter filter ("*.xml", {}, {});
    juce::FileBrowserComponent browser (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles, folder,
                                        &filter, nullptr);
    juce::FileChooserDialogBox dialog (loadDialogTitle, {}, browser, false, browser.findColour (juce::AlertWindow::backgroundColourId),
                                       &desk);
    dialog.centreWithDefaultSize (nullptr);

    juce::TextEditor* nameBox = nullptr;
    for (auto* child : browser.getChildren())
        if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
            nameBox = editor;
    if (nameBox == nullptr)
        return;

    fact ({ "dialog", loadDialogTitle, juce::String (dialog.getWidth()), juce::String (dialog.getHeight()) });
    const auto at = dialog.getLocalPoint (nameBox, nameBox->getLocalBounds().getCentre());
    std::cout << "road\t-\tdialog file name\tclick\t" << MapWriter::xy (at) << "\n";
}
} // namespace

void writeRoadPoints (Editor& editor)
{
    auto& strip = editor.getHeader().getNavStrip();
    MapWriter out { editor, "road" };

    std::cout << "size\t" << editor.getWidth() << "\t" << editor.getHeight() << "\n";
    fact ({ "search", searchText });
    // The name and the file it is saved in.
    fact ({ "rename", userPresetName, orvanth::ui::makeSafePresetFileName (userPresetName) + ".xml" });

    out.click ("-", "browse", out.centre (strip.getBrowseButton()));

    // The browser, searched as the road searches it.
    editor.setView (Editor::browse);
    auto& browser = editor.getBrowser().getImpl();
    auto& list = browser.getList();
    out.click ("-", "search", out.centre (list.getSearchBox()));
    list.getSearchBox().setText (searchText, true);
    if (list.getRowCount() <= auditionedRow)
        return;

    using namespace orvanth::ui::views::geometry;
    const juce::Point<float> auditionBox { auditionLeft + auditionWidth / 2.0f,
                                           (float) (rowsTop + rowHeight * auditionedRow + auditionTop) + auditionHeight / 2.0f };
    out.click ("-", "audition", out.at (list, auditionBox));
    out.click ("-", "load", out.centre (browser.getDetail().getLoadButton()));

    const auto& catalogue = editor.getCatalogue();
    const auto* loaded = list.getRows()[0];
    presetFact ("loaded", catalogue, *loaded);
    presetFact ("auditioned", catalogue, *list.getRows()[(size_t) auditionedRow]);
    list.getSearchBox().setText ({}, true);
    editor.setView (Editor::main);

    // The strip: next arrow, the name (a click renames) and its menu.
    auto& commands = editor.getPresetCommands();
    commands.setFactoryIndexFromXml (loaded->xml);
    const int nextPosition = commands.getFactoryIndex() + 1;
    if (nextPosition > (int) catalogue.allEntries().size())
        return;
    presetFact ("next", catalogue, *catalogue.allEntries()[(size_t) nextPosition - 1]);

    out.click ("-", "next", out.centre (strip.getNextButton()));
    const auto name = out.at (strip, strip.getNameArea().toFloat().getCentre());
    out.click ("-", "rename", name);
    int items = 0;
    const int saveIndex = menuIndexOf (orvanth::ui::widgets::PresetNavStrip::saveItem, items);
    popup (out, "save", name, saveIndex, items);

    // The edit: the filter's cutoff knob and the master level, turned from the values
    // of the preset the road has reached.
    commands.selectFactoryPreset (nextPosition);
    dynamic_cast<orvanth::ui::widgets::VoiceFilterPanel&> (editor.getCanvas().getFilterPanel()).refreshFromParameters();
    widgettest::runMessages (50);
    for (auto& control : pagecontrols::pageControls (editor))
        if (control.name == "FILTER / CUTOFF knob")
            if (auto* knob = dynamic_cast<juce::Slider*> (control.component))
                out.dragSlider ("filterCutoff", "knob", *knob);
    out.dragSlider ("outputGain", "master", editor.getHeader().getMasterChip());

    const int loadIndex = menuIndexOf (orvanth::ui::widgets::PresetNavStrip::loadItem, items);
    popup (out, "load file", name, loadIndex, items);
    writeLoadDialog (orvanth::ui::userPresetFolder());
}
} // namespace controlmap
