#include "sdk/common/file_helpers/file_helpers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <optional>

#include "sdk/common/file_helpers/file_lock.h"
#include "support/temp_dir.h"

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

TEST(FileHelpersTest, ReadingStopsAtTheSizeLimit) {
  Result<std::string> endless = ReadFile("/dev/zero");
  ASSERT_FALSE(endless);
  EXPECT_EQ(endless.error().Message(), "read /dev/zero: File too large (more than 16 MiB)");
  test_support::TempDir dir;
  dir.WriteFile("small.json", std::string(100, 'x'));
  EXPECT_FALSE(ReadFile(dir.Join("small.json"), 99));
  EXPECT_EQ(ReadFile(dir.Join("small.json"), 100).value().size(), 100u);
}

TEST(FileHelpersTest, AFileLockExcludesOthersUntilReleased) {
  test_support::TempDir dir;
  const std::string lockPath = dir.Join(".config.json.lock");
  // Whether another open file description could take the lock now.
  auto freeForOthers = [&lockPath] {
    int fd = open(lockPath.c_str(), O_RDWR | O_CLOEXEC);
    bool taken = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return taken;
  };
  std::optional<FileLock> lock(FileLock::Acquire(lockPath).value());
  EXPECT_FALSE(freeForOthers());
  lock.reset();
  EXPECT_TRUE(freeForOthers());
  EXPECT_TRUE(dir.Exists(".config.json.lock"));  // kept for the next one
  EXPECT_EQ(FileLock::Acquire(dir.Join("missing/x.lock")).error().Message(),
            "lock " + dir.Join("missing/x.lock") + ": No such file or directory");
}

}  // namespace
}  // namespace sdk::common::file_helpers
