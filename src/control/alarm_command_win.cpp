#include <windows.h>

#include "control/alarm_command.h"
#include "platform/utf16_win.h"

namespace quorvel {

AlarmCommand::~AlarmCommand() = default;

bool AlarmCommand::Run(const std::vector<std::string>& arguments, std::string& error) {
    std::wstring commandLine = QuotedArgument(Widen(program_));
    for (const std::string& argument : arguments)
        commandLine += L" " + QuotedArgument(Widen(argument));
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
