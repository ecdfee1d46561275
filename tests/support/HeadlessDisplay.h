#pragma once

/** Lets windows open on a bare X server (Xvfb without a window manager). JUCE asks
    for window-manager properties that such a server lacks, and outside a standalone
    application it installs no X error handler, so the first such request would end
    the process. Installs a handler that ignores X protocol errors; call it before a
    test puts a component on the desktop. Does nothing where there is no X library. */
void tolerateMissingWindowManager();
