#include "support/TestCatalogue.h"

TestCatalogue::TestCatalogue (const juce::String& text)
    : manifest (text.toRawUTF8(), text.getNumBytesAsUTF8()),
      catalogue ([this] (const juce::String& name)
                 {
                     if (name == "manifest_xml")
                         return orvanth::resources::Resource { static_cast<const char*> (manifest.getData()), (int) manifest.getSize() };
                     return orvanth::resources::getNamed (name);
                 })
{
}
