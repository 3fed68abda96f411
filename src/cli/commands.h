#pragma once

// The commands of quorvel-cli, each run in a session with its checked options; each returns
// the program's exit code. The command table (command_table.h) names them.
#include "cli/cli_options.h"
#include "cli/cli_session.h"

namespace quorvel {

int PortsCommand(CliSession& s, const CliOptions& o);    // ports_command.cpp
int MonitorCommand(CliSession& s, const CliOptions& o);  // stream_commands.cpp
int RecordCommand(CliSession& s, const CliOptions& o);   // stream_commands.cpp
int GetCommand(CliSession& s, const CliOptions& o);      // module_commands.cpp
int SetCommand(CliSession& s, const CliOptions& o);      // module_commands.cpp
int ActionCommand(CliSession& s, const CliOptions& o);   // module_commands.cpp
int StatsCommand(CliSession& s, const CliOptions& o);    // stats_command.cpp
int VerifyCommand(CliSession& s, const CliOptions& o);   // verify_command.cpp
int ReportCommand(CliSession& s, const CliOptions& o);   // report_command.cpp
int BoardCommand(CliSession& s, const CliOptions& o);    // board_command.cpp

}  // namespace quorvel
