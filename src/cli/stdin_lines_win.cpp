// Standard input read with the system's own calls: a console's lines come in its input code
// page and are made UTF-8; a pipe's are taken as UTF-8.
#include <windows.h>

#include "cli/stdin_notes.h"
#include "platform/utf16_win.h"

namespace quorvel {

bool StdinTakesLines() {
    const DWORD type = GetFileType(GetStdHandle(STD_INPUT_HANDLE));
    return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}

bool ReadStdinLine(std::string& line) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    line.clear();
    for (;;) {
        char c = 0;
        DWORD got = 0;
        if (!ReadFile(input, &c, 1, &got, nullptr) || got == 0) {
            if (line.empty()) return false;
            break;
        }
        if (c == '\n') break;
        line += c;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (GetFileType(input) == FILE_TYPE_CHAR) line = Narrow(Widen(line, GetConsoleCP()));
    return true;
}

}  // namespace quorvel
