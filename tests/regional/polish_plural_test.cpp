/*
 * Checks the Polish word form chosen after a count. The first form is used only for exactly 1. The
 * second is used for counts ending in 2 to 4, other than 12 to 14. The third is used for every
 * other count in the table, including 21 and 101.
 */
#include "regional/polish_plural.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(PolishPlural, FormsAfterACount) {
    const struct {
        uint64_t count;
        const char* text;
    } cases[] = {
        {0, "0 wierszy"},     {1, "1 wiersz"},      {2, "2 wiersze"},
        {4, "4 wiersze"},     {5, "5 wierszy"},     {11, "11 wierszy"},
        {12, "12 wierszy"},   {14, "14 wierszy"},   {21, "21 wierszy"},
        {22, "22 wiersze"},   {25, "25 wierszy"},   {101, "101 wierszy"},
        {104, "104 wiersze"}, {112, "112 wierszy"}, {1000000, "1000000 wierszy"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CountOf(c.count, "wiersz", "wiersze", "wierszy"), c.text);
    }
}

}  // namespace
}  // namespace quorvel
