/*
 * Picks the Polish noun form after a count, and joins the count and the form.
 */
#include "regional/polish_plural.h"

namespace quorvel {

const char* PolishPlural(uint64_t count, const char* one, const char* few, const char* many) {
    if (count == 1) return one;
    const uint64_t ones = count % 10;
    const uint64_t tens = count % 100;
    // 22 is few (ones 2, tens 22), 12 is many (tens 12), 0 is many.
    return ones >= 2 && ones <= 4 && (tens < 12 || tens > 14) ? few : many;
}

std::string CountOf(uint64_t count, const char* one, const char* few, const char* many) {
    return std::to_string(count) + ' ' + PolishPlural(count, one, few, many);
}

}  // namespace quorvel
