#pragma once

namespace orvanth::ui
{
/** True when the environment variable is "1", "true", "yes" or "on", in any case and
    with surrounding white space ignored; false when it is absent or anything else. */
bool envFlagEnabled (const char* name);
} // namespace orvanth::ui
