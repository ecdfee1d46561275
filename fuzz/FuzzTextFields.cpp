// Text a host or a user types for a parameter's value, and the project's number
// reader on the same text: every parameter kind must answer with a value inside
// 0..1, and text the reader calls safe for the framework must be.
#include "core/state/TextNumbers.h"
#include "core/state/UntrustedText.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace orvanth;
    auto& p = fuzz::processor();

    juce::String refusal;
    const auto text = state::textFromUntrustedBytes (data, size, refusal);
    if (refusal.isNotEmpty())
        return 0;

    for (auto* parameter : p.getParameterList())
    {
        const float value = parameter->getValueForText (text);
        if (! std::isfinite (value) || value < 0.0f || value > 1.0f)
            fuzz::fail ("a typed text gave a value outside 0..1");
    }

    (void) text::readNumber (text);
    (void) text::toInt (text, 0);
    (void) text::toBool (text, false);

    if (text::fitsFrameworkNumberReaders (text))
    {
        (void) text.getIntValue();
        (void) text.getLargeIntValue();
        (void) text.getDoubleValue();
    }

    return 0;
}
