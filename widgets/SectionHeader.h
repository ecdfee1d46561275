#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kivrel::widgets
{

/** A one-line header: a title at the left and an optional badge at the right. Shows no tooltip. */
class SectionHeader : public juce::Component,
                      public juce::SettableTooltipClient
{
public:
    static constexpr int defaultWidth = 420;
    static constexpr int rowHeight = 44;
    static constexpr int badgePadding = 4;
    static constexpr int titleGap = 4;

    SectionHeader();
    ~SectionHeader() override;

    void setTitleText (const juce::String& text);
    void setBadgeText (const juce::String& text);
    void setTitleFontRole (int role);
    const juce::String& getTitleText() const noexcept { return titleText; }
    const juce::String& getBadgeText() const noexcept { return badgeText; }
    int getTitleFontRole() const noexcept { return titleFontRole; }
    /** The badge's area as the last paint placed it; empty without a badge. */
    juce::Rectangle<int> getBadgeBounds() const noexcept { return badgeBounds; }

    /** The title's and the badge's areas for the current size and texts. */
    juce::Rectangle<int> computeTitleArea (juce::Rectangle<int>& badgeArea) const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    juce::String titleText;
    juce::String badgeText;
    int titleFontRole;
    juce::Rectangle<int> badgeBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionHeader)
};

/** A header in the large title font that takes no mouse events. */
class SectionTitle : public SectionHeader
{
public:
    explicit SectionTitle (const juce::String& title);

    void setBadge (const juce::String& text) { setBadgeText (text); }
};

} // namespace kivrel::widgets
