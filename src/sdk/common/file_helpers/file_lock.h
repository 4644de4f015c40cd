#pragma once

#include <string>

#include "sdk/common/error.h"

namespace sdk::common::file_helpers {

// An exclusive advisory lock (flock) on a lock file, held against every
// other process that takes the same lock until the object goes away. The
// lock file is created when missing (mode 0600) and is never removed:
// removing it would let two processes hold "the" lock on two files.
class FileLock {
 public:
  // Waits until the lock on `lockPath` is free and takes it. Errors carry
  // errno in Error::Code() ("lock <path>: <reason>").
  static Result<FileLock> Acquire(const std::string& lockPath);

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
