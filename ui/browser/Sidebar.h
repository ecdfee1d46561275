#pragma once

#include "ui/browser/BrowserModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvanth::ui::views
{
/** The browser's category sidebar: "ALL" and one line per category, each with its
    count; a click selects a line. */
class Sidebar : public juce::Component
{
public:
    Sidebar();

    std::function<void (int)> onCategorySelected;

    void setEntries (std::vector<SidebarEntry> newEntries);
    const std::vector<SidebarEntry>& getEntries() const noexcept { return entries; }
    void setSelected (int index);
    int getSelected() const noexcept { return selected; }
    int getHover() const noexcept { return hover; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

private:
    void paintEntry (juce::Graphics& g, int index);
    void setHover (int index);

    std::vector<SidebarEntry> entries;
    int selected = 0;
    int hover = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Sidebar)
};
} // namespace orvanth::ui::views
