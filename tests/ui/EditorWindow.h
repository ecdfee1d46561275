#pragma once

// The real editor window of a processor, for tests that open it as a host would.
#include "core/processor/OrvanthAudioProcessor.h"
#include "core/settings/SettingsFile.h"
#include "support/HeadlessDisplay.h"
#include "support/WidgetTestProcessor.h"
#include "ui/Editor.h"
#include "ui/style/ThemeStore.h"

#include <gtest/gtest.h>

#include <memory>

namespace editorwindow
{
/** Saves a theme in the settings file of the current HOME, as a user who picked it did:
    the next editor starts with it. */
inline void saveTheme (const juce::String& themeId)
{
    orvanth::SettingsFile settings;
    orvanth::ui::storeTheme (&settings.properties(), themeId, {});
}

/** The processor's editor; null, with a test failure, if it makes another kind of window. */
inline std::unique_ptr<orvanth::ui::Editor> make (OrvanthAudioProcessor& processor)
{
    std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditor());
    auto* editor = dynamic_cast<orvanth::ui::Editor*> (created.get());
    EXPECT_NE (editor, nullptr) << "createEditor makes the editor window";
    if (editor != nullptr)
        created.release();
    return std::unique_ptr<orvanth::ui::Editor> (editor);
}

/** The processor's editor in a window on the desktop, shown, its first messages handled. */
inline std::unique_ptr<orvanth::ui::Editor> openOnDesktop (OrvanthAudioProcessor& processor, int settleMs = 50)
{
    tolerateMissingWindowManager();
    auto editor = make (processor);
    if (editor != nullptr)
    {
        editor->addToDesktop (0);
        editor->setVisible (true);
        widgettest::runMessages (settleMs);
    }
    return editor;
}
} // namespace editorwindow
