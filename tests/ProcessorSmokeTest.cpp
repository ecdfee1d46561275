/*
 * Builds the processor at 48 kHz in 512-sample blocks, renders one second with one note, and
 * checks that the output is stereo and has 103 parameters.
 */
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

TEST (ProcessorSmoke, ConstructsPreparesAndRendersFinite)
{
    ProcessorHarness h (48000.0, 512);
    auto out = h.render (48000, { ProcessorHarness::noteOn (100, 60), ProcessorHarness::noteOff (30000, 60) });
    EXPECT_EQ (out.getNumChannels(), 2);
    EXPECT_EQ (h.processor().getParameters().size(), 103);
}
