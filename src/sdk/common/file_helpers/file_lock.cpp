#include "sdk/common/file_helpers/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "sdk/common/file_helpers/file_helpers.h"

namespace sdk::common::file_helpers {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Opened for reading, which is all a local lock needs (and leaves no sign of
// a write for those who watch the file), or for writing where the file
// system locks only such files (network file systems). Never waits for a
// pipe's writer.
int openForLock(const std::string& path, bool forWriting) {
  return open(path.c_str(), (forWriting ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

std::string secondsText(milliseconds duration) {
  const auto seconds = std::chrono::duration<double>(duration).count();
  std::string number = std::to_string(seconds);
  number.erase(number.find_last_not_of('0') + 1);
  if (number.ends_with('.')) number.pop_back();
  return number + (number == "1" ? " second" : " seconds");
}

Error heldTooLong(const std::string& path, milliseconds limit) {
  Error error("lock " + path + ": still held by another process after " + secondsText(limit));
  error.WithCode(ETIMEDOUT);
  return error;
}

}  // namespace

Result<FileLock> FileLock::Acquire(const std::string& path, const LockWait& wait) {
  const steady_clock::time_point start = steady_clock::now();
  const bool mayNotice = wait.notice && wait.noticeAfter < wait.limit;
  bool noticed = false;
  milliseconds pause{2};
  bool forWriting = false;
  for (;;) {
    int fd = openForLock(path, forWriting);
    if (fd < 0) return std::unexpected(SystemError("lock", path, errno));
    for (;;) {
      if (flock(fd, LOCK_EX | LOCK_NB) == 0) break;
      const int code = errno;
      if (code == EINTR) continue;
      if (code == EBADF && !forWriting) {
        close(fd);
        forWriting = true;
        fd = openForLock(path, forWriting);
        if (fd < 0) return std::unexpected(SystemError("lock", path, errno));
        continue;
      }
      const auto waited = std::chrono::duration_cast<milliseconds>(steady_clock::now() - start);
      if (code != EWOULDBLOCK || waited >= wait.limit) {
        close(fd);
        if (code != EWOULDBLOCK) return std::unexpected(SystemError("lock", path, code));
        return std::unexpected(heldTooLong(path, wait.limit));
      }
      if (mayNotice && !noticed && waited >= wait.noticeAfter) {
        noticed = true;
        wait.notice(path);
      }
      // Short pauses first: a refresh by another process usually ends soon.
      std::this_thread::sleep_for(std::min(pause, wait.limit - waited));
      pause = std::min(pause * 2, milliseconds(100));
    }
    struct stat locked;
    struct stat named;
    if (fstat(fd, &locked) == 0 && stat(path.c_str(), &named) == 0 &&
        locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
      return FileLock(fd);
    }
    // The holder replaced the file: the lock on the old one guards nothing.
    close(fd);
    if (steady_clock::now() - start >= wait.limit) {
      return std::unexpected(heldTooLong(path, wait.limit));
    }
  }
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

FileLock::~FileLock() {
  // Closing the last descriptor of the open file releases the lock.
  if (fd_ >= 0) close(fd_);
}

}  // namespace sdk::common::file_helpers
