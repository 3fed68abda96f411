#include <windows.h>

#include "control/alarm_command.h"
#include "platform/utf16_win.h"

namespace quorvel {
namespace {

// One argument as the C runtime of the started program splits its command line back: quoted
// when it has a blank or a quote (or is empty), its quotes and the backslashes before them
// escaped.
std::wstring Quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

}  // namespace

AlarmCommand::~AlarmCommand() = default;

bool AlarmCommand::Run(const std::vector<std::string>& arguments, std::string& error) {
    std::wstring commandLine = Quoted(Widen(program_));
    for (const std::string& argument : arguments) commandLine += L" " + Quoted(Widen(argument));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // The program is looked for as the system looks for it (the program's folder, the
    // system's, PATH); no shell reads the line.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                        nullptr, nullptr, &startup, &process)) {
        error = SystemErrorText(GetLastError());
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);  // it runs on; nothing to reap
    return true;
}

void AlarmCommand::Reap() {}

}  // namespace quorvel
