#pragma once

namespace juce
{
class AudioProcessorEditor;
}

class OrvanthAudioProcessor;

namespace orvanth::ui
{
/** A new editor window for the processor; the caller owns it. */
juce::AudioProcessorEditor* createEditor (OrvanthAudioProcessor& processor);
} // namespace orvanth::ui
