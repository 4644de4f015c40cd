/*
 * Checks that replacing a file's content is all or nothing, on real files in a temporary
 * directory. The tests write through WriteFileAtomically, then look at content, mode, owner and
 * leftover temporary names. Leftovers are found by the pattern `.<name>.tmp-`, and a helper lowers
 * the process's file size limit to make a write fail halfway.
 */
#include "sdk/common/file_helpers/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "sdk/common/file_helpers/file_helpers.h"
#include "support/temp_dir.h"

namespace sdk::common::file_helpers {
namespace {

// The result of stat is not checked: for a missing path the zeroed record comes back, so a mode
// comparison fails instead of reading garbage.
struct stat statOf(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info;
}

// The names in `directory` that begin with `prefix`.
std::vector<std::string> namesStartingWith(const std::string& directory,
                                           const std::string& prefix) {
  // Directory iteration has no fixed order, so comparing the result with a list is dependable for
  // at most one name.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    std::string name = entry.path().filename().string();
    if (name.starts_with(prefix)) names.push_back(name);
  }
  return names;
}

// Files may grow to `bytes` only while the object lives; a write beyond
// fails with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    // The signal is ignored before the limit drops; its default action would end the test process.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = previous_;
    // Lowering just the soft limit lets an unprivileged process raise it again in the destructor.
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  // Undone in reverse order: the old limit returns first, so the default signal action is never
  // back while the low limit still holds.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  struct rlimit previous_ {};
  void (*previousHandler_)(int) = nullptr;
};

// GoogleTest builds a new fixture for each test, so each one gets its own directory and may reuse
// file names.
class AtomicFileTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_.Join(name); }
  test_support::TempDir dir_;
};

TEST_F(AtomicFileTest, ANewFileGetsTheGivenModeAndAReplacedOneKeepsItsOwn) {
  // A Status converts to true when it holds an error, so ASSERT_FALSE means the write succeeded.
  ASSERT_FALSE(WriteFileAtomically(Path("new.json"), "{}", CreationMode(0666)));
  EXPECT_EQ(dir_.ReadFile("new.json"), "{}");
  // The umask can be read only by setting it, hence the second call to put it back. With a umask
  // of 022 the expected mode is 0666 & ~022 = 0644.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(statOf(Path("new.json")).st_mode & 07777, 0666u & ~mask);

  dir_.WriteFile("kept.json", "old");
  // 0640 differs from the 0600 passed to the write, so the check below can tell a kept mode from a
  // newly applied one.
  chmod(Path("kept.json").c_str(), 0640);
  ASSERT_FALSE(WriteFileAtomically(Path("kept.json"), "new", 0600));
  EXPECT_EQ(dir_.ReadFile("kept.json"), "new");
  EXPECT_EQ(statOf(Path("kept.json")).st_mode & 07777, 0640u);
  EXPECT_TRUE(namesStartingWith(dir_.Path(), ".kept.json.tmp-").empty());
}

TEST_F(AtomicFileTest, AFileOfAnotherUserStaysTheirsWhenAPrivilegedProcessReplacesIt) {
  // Giving a file to another user normally takes root, so other users skip the test.
  if (geteuid() != 0) GTEST_SKIP() << "needs a process that may give files away";
  dir_.WriteFile("config.json", "old");
  ASSERT_EQ(chown(Path("config.json").c_str(), 4321, 8765), 0);
  chmod(Path("config.json").c_str(), 0600);
  ASSERT_FALSE(WriteFileAtomically(Path("config.json"), "new", 0600));
  const struct stat info = statOf(Path("config.json"));
  EXPECT_EQ(info.st_uid, 4321u);
  EXPECT_EQ(info.st_gid, 8765u);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(AtomicFileTest, AReadOnlyFileIsNotReplaced) {
  dir_.WriteFile("policy.json", "mine");
  // A rename needs write permission on the directory, not on the file it replaces, so the system
  // alone would not refuse this; the file's mode has to be looked at.
  chmod(Path("policy.json").c_str(), 0444);
  EXPECT_EQ(CheckReplaceable(Path("policy.json"))->Message(),
            "replace " + Path("policy.json") + ": the file is read-only");
  Status failed = WriteFileAtomically(Path("policy.json"), "theirs", 0600);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->Message(), "replace " + Path("policy.json") + ": the file is read-only");
  EXPECT_EQ(dir_.ReadFile("policy.json"), "mine");
  // A path with nothing at it is no obstacle, since the write would create it.
  EXPECT_FALSE(CheckReplaceable(Path("missing.json")));
}

TEST_F(AtomicFileTest, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  const std::string old(100, 'o');
  dir_.WriteFile("policy.json", old);
  Status failed;
  {
    // The limit of 1024 bytes lies between the old content (100) and the new (4096), so the write
    // fails partway. The block ends before the checks, because the limit also covers files the
    // test itself writes.
    FileSizeLimit limit(1024);
    failed = WriteFileAtomically(Path("policy.json"), std::string(4096, 'n'), 0666);
  }
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->Message(), "write " + Path("policy.json") + ": File too large");
  EXPECT_EQ(dir_.ReadFile("policy.json"), old);
  EXPECT_TRUE(namesStartingWith(dir_.Path(), ".policy.json.tmp-").empty());
}

TEST_F(AtomicFileTest, ALinkKeepsPointingAtItsTargetWhichIsReplaced) {
  dir_.WriteFile("real/policy.json", "old");
  // A relative link target is resolved from the link's own directory, so this works whatever the
  // working directory is.
  std::filesystem::create_symlink("real/policy.json", Path("link.json"));
  ASSERT_FALSE(WriteFileAtomically(Path("link.json"), "new", 0666));
  EXPECT_TRUE(std::filesystem::is_symlink(Path("link.json")));
  EXPECT_EQ(dir_.ReadFile("real/policy.json"), "new");
}

TEST_F(AtomicFileTest, ADeviceIsWrittenInPlaceNeverReplaced) {
  // The link leads to a real device. Renaming a regular file over it would, for a privileged
  // process, destroy `/dev/null` for the whole system.
  std::filesystem::create_symlink("/dev/null", Path("null"));
  EXPECT_FALSE(WriteFileAtomically(Path("null"), "discarded", 0666));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  EXPECT_TRUE(std::filesystem::is_symlink(Path("null")));
}

TEST_F(AtomicFileTest, TemporaryFilesLeftByAKilledWriteAreRemovedOnceStale) {
  dir_.WriteFile("config.json", "{}");
  dir_.WriteFile(".config.json.tmp-AbC123", "token of a killed run");
  dir_.WriteFile(".config.json.tmp-XyZ789", "a write in progress");
  dir_.WriteFile(".other.json.tmp-AbC123", "not of this file");
  // Five seconds past the stale age, so the two files aged below are clearly over the threshold.
  const std::time_t old = std::time(nullptr) - kStaleTemporaryAge.count() - 5;
  for (const char* name : {".config.json.tmp-AbC123", ".other.json.tmp-AbC123"}) {
    // The two entries are access and modification time; both are set back.
    struct timespec times[2] = {{old, 0}, {old, 0}};
    utimensat(AT_FDCWD, Path(name).c_str(), times, 0);
  }
  ASSERT_FALSE(WriteFileAtomically(Path("config.json"), "{\"a\":1}", 0600));
  // The recent file survives because of its age, the old `.other.json` one because its name
  // belongs to a different target.
  EXPECT_EQ(namesStartingWith(dir_.Path(), ".config.json.tmp-"),
            std::vector<std::string>{".config.json.tmp-XyZ789"});
  EXPECT_TRUE(dir_.Exists(".other.json.tmp-AbC123"));
}

}  // namespace
}  // namespace sdk::common::file_helpers
