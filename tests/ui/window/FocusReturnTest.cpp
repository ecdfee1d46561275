/*
 * Checks where keyboard focus goes when a view closes: FocusReturn records the focused component
 * with remember, and giveBack(panel) either restores it, falls back to the window marked by
 * makeHome, or leaves focus alone. Each case builds a fresh Window, focuses before, remembers,
 * moves focus into the panel's field, then applies one change before giving focus back and hiding
 * the panel. The table covers the remembered component being destroyed, hidden, or disabled, the
 * home mark being removed, and the user moving focus elsewhere.
 */
#include "support/HeadlessDisplay.h"
#include "support/WidgetTestProcessor.h"
#include "ui/window/FocusReturn.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using orvanth::ui::FocusReturn;

namespace
{
/** A window (the focus home, unless a case says otherwise) holding a button that had the
    focus before, another one elsewhere, and a panel with a field: the view that closes. */
struct Window
{
    Window()
    {
        // Marks the window as the fallback target; the "no focus home" case clears the window's
        // properties and then expects no focus at all, so the mark lives there.
        FocusReturn::makeHome (window);
        window.setSize (300, 100);
        for (auto* c : { static_cast<juce::Component*> (before.get()), static_cast<juce::Component*> (&elsewhere),
                         static_cast<juce::Component*> (&panel) })
            window.addAndMakeVisible (*c);
        before->setBounds (0, 0, 40, 40);
        elsewhere.setBounds (50, 0, 40, 40);
        panel.setBounds (100, 0, 200, 100);
        panel.addAndMakeVisible (field);
        field.setBounds (0, 0, 100, 30);
        window.addToDesktop (0);
        window.setVisible (true);
        widgettest::runMessages (50);
    }

    ~Window() { window.removeFromDesktop(); }

    juce::Component window, panel;
    // Held by unique_ptr so a case can destroy it while FocusReturn still remembers it.
    std::unique_ptr<juce::TextButton> before = std::make_unique<juce::TextButton> ("before");
    juce::TextButton elsewhere { "elsewhere" };
    juce::TextEditor field;
};
} // namespace

TEST (FocusReturnTest, TheFocusGoesBackWhereItWasOrHomeAndNeverToAnotherButton)
{
    tolerateMissingWindowManager();

    struct Case
    {
        const char* what;
        std::function<void (Window&)> whileOpen;
        std::function<juce::Component* (Window&)> expected;
    };
    const Case cases[] = {
        { "back to the one that had it", [] (Window&) {}, [] (Window& w) { return w.before.get(); } },
        { "it is gone: home", [] (Window& w) { w.before.reset(); }, [] (Window& w) { return &w.window; } },
        { "it was hidden meanwhile: home", [] (Window& w) { w.before->setVisible (false); },
          [] (Window& w) { return &w.window; } },
        { "it was disabled meanwhile: home", [] (Window& w) { w.before->setEnabled (false); },
          [] (Window& w) { return &w.window; } },
        { "no focus home: nobody", [] (Window& w)
          {
              w.before->setVisible (false);
              // Hiding before as well means neither the remembered button nor a home is usable, so
              // nothing is left to receive focus.
              w.window.getProperties().clear();
          },
          [] (Window&) { return static_cast<juce::Component*> (nullptr); } },
        { "the user moved the focus elsewhere: it stays", [] (Window& w) { w.elsewhere.grabKeyboardFocus(); },
          [] (Window& w) { return &w.elsewhere; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Window w;
        FocusReturn focusReturn;
        w.before->grabKeyboardFocus();
        ASSERT_TRUE (w.before->hasKeyboardFocus (false));

        focusReturn.remember();
        w.field.grabKeyboardFocus();
        c.whileOpen (w);

        focusReturn.giveBack (w.panel);
        // Hidden only after giveBack, so the field still has focus while giveBack decides where
        // focus goes.
        w.panel.setVisible (false);
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), c.expected (w));
    }
}
