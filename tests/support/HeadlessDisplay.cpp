#include "support/HeadlessDisplay.h"

#include <dlfcn.h>

namespace
{
// Signatures of Xlib's error handling, without Xlib's headers.
using ErrorHandler = int (*) (void* display, void* event);
using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

int ignoreError (void*, void*)
{
    return 0;
}
} // namespace

void tolerateMissingWindowManager()
{
    static const bool installed = []
    {
        // The same shared library JUCE loads, so the handler is the one Xlib calls.
        void* xlib = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
        if (xlib == nullptr)
            return false;

        auto setHandler = reinterpret_cast<SetErrorHandler> (dlsym (xlib, "XSetErrorHandler"));
        if (setHandler == nullptr)
            return false;

        setHandler (ignoreError);
        return true;
    }();
    (void) installed;
}
