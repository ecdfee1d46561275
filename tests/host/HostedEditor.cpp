/*
 * Opens the built plug-in in this process, puts its editor on the desktop as its own window and
 * attaches an X pointer to it. The constructor records the first failure in failure instead of
 * throwing, so a test checks error() before using anything else. Waiting pumps the message loop,
 * so the plug-in's posted calls and window events keep arriving.
 */
#include "HostedEditor.h"

#include "HostedPlugin.h"
#include "support/HeadlessDisplay.h"

namespace hosted
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
/** Time for the window to appear and the plug-in's view to be embedded. */
constexpr int openingMs = 500;
constexpr int pollMs = 10;
} // namespace

HostedEditor::HostedEditor()
{
    tolerateMissingWindowManager();
    plugin = createInstance (sampleRate, blockSize, failure);
    if (plugin == nullptr)
        return;

    // The editor is owned here, apart from the instance, and addToDesktop with no style flags
    // gives it a window of its own.
    editorWindow.reset (plugin->createEditor());
    if (editorWindow == nullptr)
    {
        failure = "the plug-in made no editor";
        return;
    }
    editorWindow->addToDesktop (0);
    editorWindow->setVisible (true);
    pumpMessages (openingMs);

    // The pointer waits by pumping this process's messages, so the editor keeps handling events
    // while a gesture waits.
    hands = std::make_unique<xdrive::XPointer> ([] (int ms) { pumpMessages (ms); });
    if (! hands->isOpen())
        failure = "no X display with the test extension";
    else if (editorWindow->getPeer() == nullptr)
        failure = "the editor window is not on the desktop";
}

HostedEditor::~HostedEditor()
{
    hands.reset();
    closeWindow();
}

void HostedEditor::closeWindow()
{
    if (editorWindow == nullptr)
        return;
    closeEditorWindow (editorWindow);
    pumpMessages (50);
}

juce::Point<int> HostedEditor::origin()
{
    // Prefers where the X server reports the native window; falls back to JUCE's screen position
    // when there is no peer or the window cannot be located.
    if (auto* peer = editorWindow->getPeer())
        if (auto box = hands->locate ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle()))
            return { box->x, box->y };
    return editorWindow->getScreenPosition();
}

std::unique_ptr<juce::XmlElement> HostedEditor::pluginState()
{
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    return pluginStateOf (state);
}

bool HostedEditor::waitFor (const std::function<bool()>& condition, int timeoutMs)
{
    // The counter is unsigned 32-bit milliseconds; a deadline that wraps past zero ends the wait
    // at once.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        // At the deadline the condition is asked once more, so a change that came during the last
        // pump still counts.
        if (juce::Time::getMillisecondCounter() >= end)
            return condition();
        pumpMessages (pollMs);
    }
    return true;
}
} // namespace hosted
