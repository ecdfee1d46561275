// A theme file as the editor imports it, and the same text as the settings
// keep it for the next opening.
#include "core/state/UntrustedText.h"
#include "fuzz/FuzzSupport.h"
#include "ui/style/Palette.h"
#include "ui/style/ThemeStore.h"
#include "ui/style/Themes.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace orvanth;
    (void) fuzz::processor();

    const auto file = fuzz::writeInput ("theme.json", data, size);
    (void) ui::loadThemeFile (file);

    juce::String refusal;
    const auto text = state::textFromUntrustedBytes (data, size, refusal);
    if (refusal.isEmpty())
        (void) ui::applyThemeJson (ui::parseThemeJson (text));

    ui::applyThemeRecord (ui::builtinThemes[0]);
    return 0;
}
