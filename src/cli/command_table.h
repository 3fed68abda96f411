#pragma once

// quorvel-cli's commands in one table: a row names a command, the function that runs it, the
// options it takes and its help, so that the parser, the dispatcher and --help read the same.
#include <span>
#include <string_view>

#include "cli/cli_options.h"

namespace quorvel {

class CliSession;

struct CliCommandRow {
    const char* name;
    CliCommand command;
    int (*run)(CliSession& session, const CliOptions& options);
    const char* options;  // the options it takes, each as typed and followed by a blank
    const char* usage;    // the usage lines after "quorvel-cli "
    const char* what;
};

std::span<const CliCommandRow> CliCommands();
const CliCommandRow* FindCliCommand(std::string_view name);
bool TakesOption(const CliCommandRow& row, std::string_view option);

}  // namespace quorvel
