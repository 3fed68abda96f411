#pragma once

// Another program of ours, run to its end: quorvel-analog making a report with no window.
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// Whether the program's standard output is a terminal (not a pipe or a file).
bool OutputIsTerminal();

// The folder of the running program itself (UTF-8), without a separator at its end.
std::string OwnProgramFolder();

// Runs `program` (a path, UTF-8) with `arguments` as a list, never through a shell, its
// standard output and error the command's, and waits for it: its exit code, or nothing with
// the system's reason in `error` when it could not be started.
std::optional<int> RunAndWait(const std::string& program, const std::vector<std::string>& arguments,
                              std::string& error);

}  // namespace quorvel
