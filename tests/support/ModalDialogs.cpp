/*
 * Finds and answers the dialogs a GUI test opens: alerts through JUCE's modal component list, and
 * file choosers among the top-level windows. Messages are pumped before and after an answer, so
 * the dialog can appear and its callback can run.
 */
#include "support/ModalDialogs.h"

#include "support/WidgetTestProcessor.h"

namespace dialogs
{
juce::AlertWindow* findAlert()
{
    auto* manager = juce::ModalComponentManager::getInstance();
    for (int i = 0; i < manager->getNumModalComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (manager->getModalComponent (i)))
            return alert;
    return nullptr;
}

bool answerAlert (int result, const juce::String& nameText)
{
    widgettest::runMessages (20);
    auto* alert = findAlert();
    if (alert == nullptr)
        return false;

    // The text is set only when the alert has a text editor named "name".
    if (nameText.isNotEmpty())
        if (auto* editor = alert->getTextEditor ("name"))
            editor->setText (nameText, false);

    alert->exitModalState (result);
    widgettest::runMessages (50);
    return true;
}

void dismissAll()
{
    // At most ten alerts are answered, in case answering one opens another.
    for (int guard = 0; guard < 10; ++guard)
        if (! answerAlert (0))
            return;
}
juce::FileChooserDialogBox* findFileChooser()
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            return dialog;
    return nullptr;
}
} // namespace dialogs
