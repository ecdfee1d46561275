// Where both wrappers, the plug-in's and the standalone program's, get their
// processor: the synthesizer with its editor.
#include "core/processor/OrvanthAudioProcessor.h"
#include "ui/EditorFactory.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OrvanthAudioProcessor (&orvanth::ui::createEditor);
}
