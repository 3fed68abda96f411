// quorvel-cli: a lab logger for a headless PC, a script's way to configure a module.
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "publish/publish_target.h"

namespace {

// A password typed into --publish is taken out of the program's own command line, which
// other users of the machine can read (ps, /proc): "***" in its place, the rest emptied.
void HidePasswords(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--publish") != 0) continue;
        char* url = argv[i + 1];
        const auto password = quorvel::PasswordInUrl(url);
        if (!password) continue;
        const auto [at, size] = *password;
        const size_t length = std::strlen(url);
        if (size < 3) {  // shorter than "***": starred as it is
            std::memset(url + at, '*', size);
            continue;
        }
        std::memcpy(url + at, "***", 3);
        std::memmove(url + at + 3, url + at + size, length - at - size);
        std::memset(url + length - (size - 3), 0, size - 3);
    }
}

extern "C" void OnStopSignal(int) {
    quorvel::CliRunner::RequestStop();
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    const std::vector<std::string> args(argv + 1, argv + argc);
    HidePasswords(argc, argv);
    quorvel::SystemClock clock;
    quorvel::CliRunner runner(std::cout, std::cerr, quorvel::ReadUserRegionalSettings(), clock);
    runner.TakeNotesFromStdin();
    const int exit = runner.Run(args);
    std::cout.flush();
    return exit;
}
