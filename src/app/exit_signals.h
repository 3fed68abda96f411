#pragma once

namespace quorvel {

// SIGTERM and SIGINT (Linux), console close, log-off and shut-down (Windows), and the end of
// the desktop session end the program through the event loop, so that the main window's
// exit sequence runs: the recording closed with all its lines, the settings written.
void QuitOnExitSignals();

// What an exit signal does on the GUI thread: every box that waits for an answer is
// dismissed and the event loop ends, so that the exit sequence runs.
void EndByExitSignal();

// The program is ending by a signal or with the session: nobody is there to answer a box.
// Before the event loop ran (quitting then has no effect) it means: do not start it.
bool ExitRequested();

}  // namespace quorvel
