/*
 * POSIX side of the alarm command: each run spawns the program without waiting for it and keeps
 * its pid. Ended children are reaped before each start and at destruction.
 */
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>

#include "control/alarm_command.h"

extern char** environ;

namespace quorvel {

AlarmCommand::~AlarmCommand() {
    Reap();
}

bool AlarmCommand::Run(const std::vector<std::string>& arguments, std::string& error) {
    Reap();
    std::vector<char*> argv;
    argv.push_back(program_.data());
    // posix_spawnp takes non-const char pointers, so the arguments are copied to give it writable
    // strings.
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // By the path given, or found on PATH like a shell would, but never through one.
    const int rc = posix_spawnp(&pid, program_.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        error = std::strerror(rc);
        return false;
    }
    running_.push_back(pid);
    return true;
}

void AlarmCommand::Reap() {
    std::erase_if(running_, [](long long pid) {
        // waitpid with WNOHANG returns 0 for a child still running, which is kept; an ended child
        // or an error drops the pid.
        return waitpid(static_cast<pid_t>(pid), nullptr, WNOHANG) != 0;
    });
}

}  // namespace quorvel
