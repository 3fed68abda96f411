/*
 * Makes a PDF report by running the window's program with --report, the optional span, the output
 * path and the recording's files, then hands back its exit status; a successful run also prints
 * the report's path.
 */
#include <filesystem>
#include <ostream>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/program_run.h"
#include "platform/utf8_path.h"
#include "recording/part_files.h"

namespace quorvel {
namespace {

#ifdef _WIN32
constexpr const char* kWindowProgram = "quorvel-analog.exe";
#else
constexpr const char* kWindowProgram = "quorvel-analog";
#endif

// The window's program, which makes the report: beside this one when installed, in its own
// folder of a build tree.
std::string WindowProgram() {
    const std::string folder = OwnProgramFolder();
    for (const std::string& candidate :
         {folder + "/" + kWindowProgram, folder + "/../app/" + kWindowProgram}) {
        std::error_code error;
        if (std::filesystem::is_regular_file(Utf8Path(candidate), error)) {
            return candidate;
        }
    }
    // When neither candidate exists, the first path is still returned, so the error names where
    // the program was looked for.
    return folder + "/" + kWindowProgram;
}

}  // namespace

int ReportCommand(CliSession& s, const CliOptions& o) {
    std::string output = o.output;
    if (output.empty()) {
        const std::optional<PartName> part = ParsePartName(o.files.front());
        // The default output is named after the first file: a part file's base, else the recording
        // name's base, with ".pdf" added.
        output = (part ? part->base : SplitRecordingName(o.files.front()).base) + ".pdf";
    }
    std::vector<std::string> arguments{"--report"};
    // The span is passed only when from is given, and to goes with it as it stands.
    if (!o.from.empty()) arguments.insert(arguments.end(), {"--from", o.from, "--to", o.to});
    arguments.insert(arguments.end(), {"-o", output});
    arguments.insert(arguments.end(), o.files.begin(), o.files.end());
    std::string error;
    const std::string program = WindowProgram();
    // Flushed first, so that this program's earlier output comes before anything the child writes.
    s.out.flush();
    const std::optional<int> status = RunAndWait(program, arguments, error);
    if (!status) {
        s.err << "quorvel-cli: cannot run " << program << ": " << error << '\n';
        // A program that cannot be started counts as a report not written.
        return kExitNotWritten;
    }
    if (*status == kExitOk) s.out << "report=" << output << '\n';
    return *status;
}

}  // namespace quorvel
