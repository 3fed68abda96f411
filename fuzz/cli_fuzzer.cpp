// Arbitrary command lines (arguments split at line ends): the parser answers every one with
// options or a reason, and never takes an option it refused.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/cli_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            args.emplace_back();
        } else {
            args.back() += static_cast<char>(data[i]);
        }
    }
    const quorvel::CliParse parse = quorvel::ParseCommandLine(args);
    if (parse.options.has_value() == !parse.error.empty()) std::abort();
    if (parse.options && parse.options->seconds &&
        !(std::isfinite(*parse.options->seconds) && *parse.options->seconds > 0)) {
        std::abort();
    }
    return 0;
}
