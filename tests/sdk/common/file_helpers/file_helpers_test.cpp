#include "sdk/common/file_helpers/file_helpers.h"

#include <gtest/gtest.h>

namespace sdk::common::file_helpers {
namespace {

TEST(FileHelpersTest, PathsAreJoinedAndCleaned) {
  EXPECT_EQ(JoinPath({"", ".tarvenn"}), ".tarvenn");
  EXPECT_EQ(JoinPath({"/home/ann/", "./x//", "config.json"}), "/home/ann/x/config.json");
  EXPECT_EQ(JoinPath({"", ""}), "");
  EXPECT_EQ(CleanPath("a/../../b"), "../b");
  EXPECT_EQ(CleanPath("/../a/./b/.."), "/a");
  EXPECT_EQ(CleanPath(""), ".");
  EXPECT_EQ(DirName("config.json"), ".");
  EXPECT_EQ(DirName("/config.json"), "/");
}

TEST(FileHelpersTest, FileExistsForAnyEntry) {
  EXPECT_TRUE(FileExists("/"));
  EXPECT_FALSE(FileExists("/no/such/entry"));
  EXPECT_FALSE(FileExists(""));
}

}  // namespace
}  // namespace sdk::common::file_helpers
