#pragma once

#include <cstdint>
#include <string>

namespace quorvel {

// The form of a Polish noun after a count: "1 wiersz", "2 wiersze" (and 3, 4, 22, 103, but
// not 12 to 14), "5 wierszy" (and 0, 11 to 19, 25, 112).
const char* PolishPlural(uint64_t count, const char* one, const char* few, const char* many);
// The count with the noun: CountOf(5, "wiersz", "wiersze", "wierszy") is "5 wierszy".
std::string CountOf(uint64_t count, const char* one, const char* few, const char* many);

}  // namespace quorvel
