/*
 * Checks path handling, bounded reading and file locks against real files and devices. The lock
 * tests play the other process by opening the same path a second time: flock ties a lock to the
 * open file description, so two opens in one process exclude each other. One test runs a waiter in
 * a thread and steers it through the wait notice, so the order of its steps matters.
 */
#include "sdk/common/file_helpers/file_helpers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sdk/common/file_helpers/file_lock.h"
#include "support/temp_dir.h"

namespace sdk::common::file_helpers {
namespace {

TEST(FileHelpersTest, PathsAreJoinedAndCleaned) {
  EXPECT_EQ(JoinPath({"", ".tarvenn"}), ".tarvenn");
  EXPECT_EQ(JoinPath({"/home/ann/", "./x//", "config.json"}), "/home/ann/x/config.json");
  // Joining nothing gives an empty path, whereas cleaning an empty path gives a dot.
  EXPECT_EQ(JoinPath({"", ""}), "");
  // In `a/../../b` the first `..` cancels `a` and the second stays, as a relative path may climb.
  // Below the root there is nothing to climb to, so `/../a` becomes `/a`.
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
  // This device never reaches an end, so the read can stop only by counting the bytes it gets.
  Result<std::string> endless = ReadFile("/dev/zero");
  ASSERT_FALSE(endless);
  EXPECT_EQ(endless.error().Message(), "read /dev/zero: File too large (more than 16 MiB)");
  test_support::TempDir dir;
  dir.WriteFile("small.json", std::string(100, 'x'));
  // The limit is inclusive: 100 bytes are refused at 99 and accepted at 100.
  EXPECT_FALSE(ReadFile(dir.Join("small.json"), 99));
  EXPECT_EQ(ReadFile(dir.Join("small.json"), 100).value().size(), 100u);
}

TEST(FileHelpersTest, AFileLockExcludesOthersUntilReleased) {
  test_support::TempDir dir;
  dir.WriteFile("config.json", "{}");
  const std::string path = dir.Join("config.json");
  // Whether another open file description could take the lock now.
  auto freeForOthers = [&path] {
    // A fresh open makes a separate description, which conflicts with the lock under test; LOCK_NB
    // makes the attempt return at once instead of hanging.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    bool taken = flock(fd, LOCK_EX | LOCK_NB) == 0;
    // Closing also drops a lock the probe has just won, so the probe leaves nothing held.
    close(fd);
    return taken;
  };
  // The optional lets the test end the lock's life at a chosen point with reset.
  std::optional<FileLock> lock(FileLock::Acquire(path).value());
  EXPECT_FALSE(freeForOthers());
  lock.reset();
  EXPECT_TRUE(freeForOthers());
  EXPECT_EQ(std::vector<std::string>{"config.json"}, [&] {
    std::vector<std::string> names;  // no lock file beside it
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
      names.push_back(entry.path().filename().string());
    return names;
  }());
  // Locking a missing path fails rather than creating the file.
  EXPECT_EQ(FileLock::Acquire(dir.Join("missing.json")).error().Message(),
            "lock " + dir.Join("missing.json") + ": No such file or directory");
}

// An open file description of `path` that holds its lock, as another
// process's would; closing it lets go.
int lockedElsewhere(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_EQ(flock(fd, LOCK_EX), 0);
  return fd;
}

TEST(FileHelpersTest, AFileLockWaitsABoundedTimeAndSaysSo) {
  test_support::TempDir dir;
  dir.WriteFile("config.json", "{}");
  const std::string path = dir.Join("config.json");
  const int holder = lockedElsewhere(path);
  std::vector<std::string> noticed;
  // The notice is due after 50 ms and the limit after 200 ms, so one notice comes before the
  // timeout.
  LockWait wait{std::chrono::milliseconds(200),
                [&noticed](const std::string& locked) { noticed.push_back(locked); },
                std::chrono::milliseconds(50)};
  Result<FileLock> late = FileLock::Acquire(path, wait);
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().Message(),
            "lock " + path + ": still held by another process after 0.2 seconds");
  EXPECT_EQ(late.error().Code(), ETIMEDOUT);
  EXPECT_EQ(noticed, std::vector<std::string>{path});

  // No wait at all, and no notice when the limit comes first.
  noticed.clear();
  // With a limit of 0 the attempt ends before the 50 ms for a notice have passed.
  wait.limit = std::chrono::milliseconds(0);
  EXPECT_EQ(FileLock::Acquire(path, wait).error().Message(),
            "lock " + path + ": still held by another process after 0 seconds");
  EXPECT_TRUE(noticed.empty());
  close(holder);
}

TEST(FileHelpersTest, AFileLockIsOnTheFileThePathNamesWhenTaken) {
  test_support::TempDir dir;
  dir.WriteFile("config.json", "old");
  const std::string path = dir.Join("config.json");
  const int writer = lockedElsewhere(path);
  // Fulfilled from the notice, which tells this thread that the waiter has met the held lock. A
  // second set_value would throw, so the test also relies on a single notice.
  std::promise<void> waiting;
  LockWait wait;
  wait.noticeAfter = std::chrono::milliseconds(0);
  wait.notice = [&waiting](const std::string&) { waiting.set_value(); };
  std::optional<FileLock> next;
  std::thread waiter([&] { next.emplace(FileLock::Acquire(path, wait).value()); });
  // Without this wait the rename could happen before the waiter opened the old file, and the case
  // would go untested.
  waiting.get_future().wait();
  // The writer replaces the file while it holds the lock on the old one,
  // then ends; the waiter must lock the new file, which it has to read.
  dir.WriteFile("new.json", "new");
  ASSERT_EQ(rename(dir.Join("new.json").c_str(), path.c_str()), 0);
  // Closed only after the rename; released earlier, the old file could rightly be locked while the
  // path still named it.
  close(writer);
  waiter.join();
  int other = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // `next` still holds its lock, so this attempt must fail. Had the waiter kept the lock on the
  // replaced file, the new one would be free.
  EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
  close(other);
}

TEST(FileHelpersTest, OnlyARegularFileIsReadAsOne) {
  test_support::TempDir dir;
  // A plain blocking open of a pipe for reading waits for a writer, so a hang here would also be a
  // failure.
  ASSERT_EQ(mkfifo(dir.Join("pipe").c_str(), 0600), 0);
  for (const std::string& path : {dir.Join("pipe"), dir.Path(), std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    Result<std::string> read = ReadRegularFile(path);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().Message(), path + ": not a regular file");
  }
  dir.WriteFile("config.json", "{}");
  EXPECT_EQ(ReadRegularFile(dir.Join("config.json")).value(), "{}");
}

}  // namespace
}  // namespace sdk::common::file_helpers
