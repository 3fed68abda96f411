/*
 * Turns SIGTERM and SIGINT into a call of EndByExitSignal on the GUI thread through a pipe. The
 * signal handler only writes a byte. A QSocketNotifier on the read end wakes the event loop, which
 * drains the pipe and ends the program. A desktop session's commitDataRequest takes the same final
 * call.
 */
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>

#include "app/exit_signals.h"

namespace quorvel {
namespace {

int wakeFds[2] = {-1, -1};

extern "C" void OnExitSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFds[1], &byte, 1);
}

}  // namespace

void QuitOnExitSignals() {
    // If the pipe cannot be made, nothing is installed, not even the session hook.
    if (::pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(wakeFds[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char bytes[16];
        while (::read(wakeFds[0], bytes, sizeof bytes) > 0) {
        }
        EndByExitSignal();
    });
    struct sigaction action {};
    action.sa_handler = OnExitSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    if (auto* gui = qobject_cast<QGuiApplication*>(qApp)) {
        QObject::connect(gui, &QGuiApplication::commitDataRequest, qApp, [] { EndByExitSignal(); });
    }
}

}  // namespace quorvel
