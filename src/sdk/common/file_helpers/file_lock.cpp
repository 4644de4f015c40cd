#include "sdk/common/file_helpers/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "sdk/common/file_helpers/file_helpers.h"

namespace sdk::common::file_helpers {

Result<FileLock> FileLock::Acquire(const std::string& lockPath) {
  int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(SystemError("lock", lockPath, errno));
  while (flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    int code = errno;
    close(fd);
    return std::unexpected(SystemError("lock", lockPath, code));
  }
  return FileLock(fd);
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
