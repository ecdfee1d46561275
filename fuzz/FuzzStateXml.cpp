// The XML inside a state blob: the input is framed as the host's blob would be,
// so that every input reaches the XML check and, when it passes, the restore; the
// state saved after it must read back.
#include "core/state/UntrustedXml.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace orvanth::fuzz;
    juce::MemoryOutputStream blob;
    blob.writeInt (0x21324356);
    blob.writeInt ((int) size);
    blob.write (data, size);
    blob.writeByte (0);

    auto& p = processor();
    p.setStateInformation (blob.getData(), (int) blob.getDataSize());
    checkParameters (p);

    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    if (orvanth::state::readUntrustedFramedXml (saved.getData(), (int) saved.getSize()).xml == nullptr)
        fail ("a state the processor wrote is refused when read back");

    return 0;
}
