// Standard input read with the system's own calls: a thread blocked in a read of it never
// holds a lock of the C library's streams that the process's end would wait for.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "cli/stdin_notes.h"

namespace quorvel {

bool StdinTakesLines() {
    struct stat info {};
    return isatty(STDIN_FILENO) == 1 || (fstat(STDIN_FILENO, &info) == 0 && S_ISFIFO(info.st_mode));
}

bool ReadStdinLine(std::string& line) {
    line.clear();
    for (;;) {
        char c = 0;
        const ssize_t got = read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return !line.empty();
        if (c == '\n') break;
        line += c;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

}  // namespace quorvel
