/*
 * Runs one quorvel-cli command line. It parses the arguments and answers help and version
 * directly. Any other command's row is found and run in a fresh CliSession that shares the
 * runner's streams, regional settings, clock and stop flag.
 */
#include "cli/cli_runner.h"

#include <ostream>

#include "cli/cli_session.h"
#include "cli/command_table.h"
#include "cli/exit_codes.h"
#include "seal/audit_log.h"

namespace quorvel {

std::atomic<bool> CliRunner::stopRequested_{false};

int CliRunner::Run(const std::vector<std::string>& args) {
    // The flag is cleared at each start, so a stop left over from an earlier run does not end this
    // one at once.
    stopRequested_.store(false);
    const CliParse parse = ParseCommandLine(args);
    if (!parse.options) {
        err_ << "quorvel-cli: " << parse.error << '\n' << kCliUsage;
        return kExitUsage;
    }
    const CliOptions& o = *parse.options;
    if (o.command == CliCommand::Help) {
        out_ << (o.helpFor.empty() ? kCliUsage : CommandUsage(o.helpFor));
        return kExitOk;
    }
    if (o.command == CliCommand::Version) {
        out_ << "quorvel-cli " << QUORVEL_VERSION_TEXT << '\n';
        return kExitOk;
    }
    for (const CliCommandRow& row : CliCommands()) {
        if (row.command != o.command) continue;
        CliSession session(out_, err_, regional_, clock_, stopRequested_);
        session.SetDecimals(o.decimals);
        if (notesFromStdin_) session.TakeNotesFromStdin();
        // Audit-log failures go to this runner's error stream only while the command runs; the
        // handler is cleared afterwards.
        SetAuditFailureHandler([this](const std::string& error) {
            err_ << "quorvel-cli: cannot write the audit log: " << error << '\n';
        });
        const int status = row.run(session, o);
        SetAuditFailureHandler(nullptr);
        return status;
    }
    return kExitUsage;
}

}  // namespace quorvel
