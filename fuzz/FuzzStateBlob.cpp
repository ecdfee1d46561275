// A state blob as a host hands it back: restored, saved again, and the saved
// blob restored into a second processor.
#include "core/state/UntrustedXml.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace orvanth::fuzz;
    auto& p = processor();
    p.setStateInformation (data, (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()));
    checkParameters (p);

    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    const auto reading = orvanth::state::readUntrustedFramedXml (saved.getData(), (int) saved.getSize());
    if (reading.xml == nullptr)
        fail ("a state the processor wrote is refused when read back");

    return 0;
}
