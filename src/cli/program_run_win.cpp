/*
 * Windows side of running other programs: it tells whether standard output is a terminal, finds
 * the folder of this executable, and starts a program with quoted arguments, then waits for its
 * exit code.
 */
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "cli/program_run.h"
#include "platform/utf16_win.h"

namespace quorvel {

bool OutputIsTerminal() {
    return _isatty(_fileno(stdout)) != 0;
}

std::string OwnProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::string own = Narrow(path, length);
    const size_t folder = own.find_last_of("\\/");
    // A path with no separator falls back to ".", the current folder; "C:\q\cli.exe" gives "C:\q".
    return folder == std::string::npos ? "." : own.substr(0, folder);
}

std::optional<int> RunAndWait(const std::string& program, const std::vector<std::string>& arguments,
                              std::string& error) {
    // The program is quoted as the first word of the command line as well, since the child takes
    // its own argv[0] from that line.
    std::wstring commandLine = QuotedArgument(Widen(program));
    for (const std::string& argument : arguments)
        commandLine += L" " + QuotedArgument(Widen(argument));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(Widen(program).c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                        nullptr, nullptr, &startup, &process)) {
        error = SystemErrorText(GetLastError());
        return std::nullopt;
    }
    // Blocks until the child ends; its exit code is the result, and both handles are closed before
    // returning.
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

}  // namespace quorvel
