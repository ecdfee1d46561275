#pragma once

#include "core/processor/OrvanthAudioProcessor.h"

/** The tests' door to a processor's voice engine, which the editor and the wrappers
    never reach: to read what it plays, to publish values for an editor to show, and
    to set up a voice that MIDI alone cannot (one released under held notes, say). */
struct EngineAccess
{
    static orvanth::dsp::SynthEngine& of (OrvanthAudioProcessor& processor) noexcept { return processor.engine; }
};
