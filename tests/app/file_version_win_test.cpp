// The version resource of a Windows executable, read back by the program itself.
#include <gtest/gtest.h>

#include "app/file_version.h"

namespace quorvel {
namespace {

TEST(FileVersionWin, ReadsTheVersionResourceOfItsOwnExecutable) {
    uint16_t major = 9, minor = 9, release = 9, build = 9;
    QueryFileVersion(major, minor, release, build);
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 0);
    EXPECT_EQ(release, 5416);
    EXPECT_EQ(build, 38280);
}

}  // namespace
}  // namespace quorvel
