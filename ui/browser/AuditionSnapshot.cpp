#include "ui/browser/AuditionSnapshot.h"

#include "core/processor/OrvanthAudioProcessor.h"

namespace orvanth::ui::views
{
AuditionSnapshot::AuditionSnapshot (OrvanthAudioProcessor& p) : processor (p) {}

void AuditionSnapshot::take()
{
    if (isHeld())
        return;

    parameters = processor.createStateXml();
    name = processor.getCurrentPresetName();
    identifier = processor.getCurrentPresetId();
    changed = processor.presetDirty.load();
}

void AuditionSnapshot::restore()
{
    const auto taken = std::move (parameters);
    if (taken == nullptr)
        return;

    // Auditions leave the current preset as it was; another one current now means the
    // host restored a state meanwhile, which is not to be undone.
    if (processor.getCurrentPresetName() != name || processor.getCurrentPresetId() != identifier)
        return;

    processor.loadStateFromXml (*taken);
    processor.presetDirty.store (changed);
}

void AuditionSnapshot::forget()
{
    parameters.reset();
}
} // namespace orvanth::ui::views
