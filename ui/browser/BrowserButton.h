#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvanth::ui::views
{
/** The browser's buttons: a text button (kind 0, the sort button), the LOAD button
    (kind 1) and the favourite star (kind 2, which toggles on every click). */
class BrowserButton : public juce::Button
{
public:
    enum Kind : int
    {
        textKind = 0,
        loadKind = 1,
        starKind = 2
    };

    BrowserButton (int kind, const juce::String& text);

    int getKind() const noexcept { return kind; }

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    void paintTextKind (juce::Graphics& g, bool highlighted, bool down);
    void paintLoadKind (juce::Graphics& g, bool highlighted, bool down);
    void paintStarKind (juce::Graphics& g, bool highlighted, bool down);

    int kind;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowserButton)
};

/** The five-pointed star of the favourite button, centred in the bounds. */
juce::Path makeFavouriteStar (juce::Rectangle<float> bounds);
} // namespace orvanth::ui::views
