/*
 * Returns a tail's last line with its line end: for "a\nb\n", searching back from before the final
 * newline finds index 1 and gives "b\n".
 */
#include "seal/seal_file.h"

namespace quorvel {

std::string LastLineOf(std::string_view tail) {
    if (tail.empty() || tail.back() != '\n') return {};
    if (tail.size() == 1) return "\n";
    const size_t begin = tail.rfind('\n', tail.size() - 2);
    return std::string(tail.substr(begin == std::string_view::npos ? 0 : begin + 1));
}

}  // namespace quorvel
