#pragma once

#include <atomic>
#include <iosfwd>
#include <string>
#include <vector>

#include "regional/date_time_text.h"
#include "regional/regional_settings.h"

namespace quorvel {

// quorvel-cli: the link, the commands and the recorder without a window. The runner reads
// the command line, chooses the command from the command table and runs it in a session.
//
// Thread safety: Run runs on the calling thread, which serves as the GUI thread;
// RequestStop may be called from a signal handler.
class CliRunner final {
  public:
    CliRunner(std::ostream& out, std::ostream& err, RegionalSettings regional, const Clock& clock)
        : out_(out), err_(err), regional_(std::move(regional)), clock_(clock) {}
    int Run(const std::vector<std::string>& args);

    // SIGINT and SIGTERM: the command in progress ends as if its time were up.
    static void RequestStop() { stopRequested_.store(true); }
    // monitor and record take each line of standard input as a note (the program's own
    // standard input; tests have none to give).
    void TakeNotesFromStdin() { notesFromStdin_ = true; }

  private:
    std::ostream& out_;
    std::ostream& err_;
    RegionalSettings regional_;
    const Clock& clock_;
    bool notesFromStdin_ = false;
    static std::atomic<bool> stopRequested_;
};

}  // namespace quorvel
