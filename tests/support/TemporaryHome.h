#pragma once

#include <juce_core/juce_core.h>

/** Points HOME at a fresh empty folder (and unsets XDG_CONFIG_HOME) while it lives,
    so a test sees a user account without settings, themes or presets; the folder is
    deleted and the previous values come back afterwards. */
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();

    const juce::File& folder() const noexcept { return home; }

private:
    juce::File home;
    juce::String previousHome, previousXdg;
    bool hadXdg = false;

    JUCE_DECLARE_NON_COPYABLE (TemporaryHome)
};
