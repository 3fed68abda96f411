/*
 * Runs another program with posix_spawn, without a shell, and waits for it; the child inherits
 * this process's standard streams and environment. Also tells whether standard output is a
 * terminal and finds the running executable's folder through /proc/self/exe.
 */
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "cli/program_run.h"

extern char** environ;

namespace quorvel {

bool OutputIsTerminal() {
    return isatty(STDOUT_FILENO) == 1;
}

std::string OwnProgramFolder() {
    char path[PATH_MAX] = {};
    // readlink adds no terminating zero, so the returned length bounds the string. A failure falls
    // back to the current folder.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return ".";
    const std::string own(path, static_cast<size_t>(length));
    return own.substr(0, own.find_last_of('/'));
}

std::optional<int> RunAndWait(const std::string& program, const std::vector<std::string>& arguments,
                              std::string& error) {
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        error = std::strerror(rc);
        return std::nullopt;
    }
    int status = 0;
    // A signal such as Ctrl+C interrupts waitpid with EINTR, and the wait is then retried.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            error = std::strerror(errno);
            return std::nullopt;
        }
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    error = "ended by signal " + std::to_string(WTERMSIG(status));
    return std::nullopt;
}

}  // namespace quorvel
