#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "sdk/common/error.h"

namespace sdk::common::file_helpers {

// How long FileLock::Acquire waits for a lock that another process holds,
// and whom it tells that it waits.
struct LockWait {
  std::chrono::milliseconds limit{30'000};
  // Called once, with the locked file's path, when the lock has not come
  // after `noticeAfter` (and the limit is longer); may be empty.
  std::function<void(const std::string& path)> notice;
  std::chrono::milliseconds noticeAfter{2'000};
};

// An exclusive advisory lock (flock) on an existing file, held against every
// other process that locks the same file until the object goes away. No
// lock file is made: the lock is on the file itself, opened for reading
// (for writing only where the file system wants it), so that a file anyone
// may read can be locked. A file that is replaced (renamed over) while
// the lock is awaited is locked anew, so the lock is always on the file the
// path names when it is taken, and a writer that replaces the file while
// holding the lock on the old one lets the next writer read its result.
class FileLock {
 public:
  // Waits up to `wait.limit` for the lock on `path` and takes it. Errors
  // carry errno in Error::Code(): "lock <path>: <reason>", and ETIMEDOUT
  // with "lock <path>: still held by another process after 30 seconds".
  static Result<FileLock> Acquire(const std::string& path, const LockWait& wait = {});

  FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace sdk::common::file_helpers
