#include "app/exit_signals.h"

#include <QApplication>
#include <QDialog>

namespace quorvel {
namespace {

bool exitRequested = false;

}  // namespace

bool ExitRequested() {
    return exitRequested;
}

void EndByExitSignal() {
    exitRequested = true;
    // A box that waits for a click (an error at start-up) runs a loop of its own, which
    // quitting does not end: nobody is there to click it.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible()) {
            dialog->reject();
        }
    }
    QCoreApplication::quit();
}

}  // namespace quorvel
