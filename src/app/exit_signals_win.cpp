#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <QCoreApplication>
#include <QGuiApplication>

#include "app/exit_signals.h"

namespace quorvel {
namespace {

BOOL WINAPI OnConsoleEvent(DWORD) {
    QMetaObject::invokeMethod(
        qApp, [] { EndByExitSignal(); }, Qt::QueuedConnection);
    // The system ends the process when this returns: give the exit sequence its time.
    Sleep(5000);
    return TRUE;
}

}  // namespace

void QuitOnExitSignals() {
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    if (auto* gui = qobject_cast<QGuiApplication*>(qApp)) {
        QObject::connect(gui, &QGuiApplication::commitDataRequest, qApp, [] { EndByExitSignal(); });
    }
}

}  // namespace quorvel
