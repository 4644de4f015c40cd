/*
 * Reads a file whole into memory through one descriptor, turning system failures and excess size
 * into a FileReadError. The size is tested twice: fstat lets an oversized regular file be refused
 * before any read, and the loop counts what really arrives, since a file can grow and a pipe has
 * no size. Once open succeeds, the descriptor is closed before each return.
 */
#include "sandbox/common/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sandbox/common/visible_text.h"

namespace sandbox {

std::expected<std::string, FileReadError> ReadBoundedFile(const std::string& path,
                                                          std::size_t limit) {
  const std::string name = Visible(path, 200);
  auto failure = [&](int error) {
    const std::string reason = std::strerror(error);
    return std::unexpected(
        FileReadError{name + ": cannot be read: " + reason, reason, error == ENOENT});
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return failure(errno);
  struct stat status {};
  if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
    // errno is saved before close can overwrite it. For a directory fstat succeeded and set no
    // error, so EISDIR is supplied.
    const int error = S_ISDIR(status.st_mode) ? EISDIR : errno;
    ::close(fd);
    return failure(error);
  }
  const std::string tooLarge = "larger than " + std::to_string(limit) + " bytes";
  std::string text;
  // A regular file says its size; anything else (a pipe) is measured as it
  // comes.
  if (S_ISREG(status.st_mode)) {
    if (static_cast<uint64_t>(status.st_size) > limit) {
      ::close(fd);
      return std::unexpected(FileReadError{name + ": " + tooLarge, tooLarge, false});
    }
    text.reserve(static_cast<std::size_t>(status.st_size));
  }
  char buffer[65536];
  for (;;) {
    // text never exceeds limit here, so left cannot wrap. With limit 10 and 10 bytes held, room is
    // 1: reading 0 bytes proves the end, reading 1 proves excess.
    const std::size_t left = limit - text.size();
    const std::size_t room = left < sizeof buffer ? left + 1 : sizeof buffer;
    const ssize_t count = ::read(fd, buffer, room);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      const int error = errno;
      ::close(fd);
      return failure(error);
    }
    if (count == 0) break;
    text.append(buffer, static_cast<std::size_t>(count));
    if (text.size() > limit) {
      ::close(fd);
      return std::unexpected(FileReadError{name + ": " + tooLarge, tooLarge, false});
    }
  }
  ::close(fd);
  return text;
}

}  // namespace sandbox
