#include "sdk/common/file_helpers/file_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace sdk::common::file_helpers {
namespace {

Error systemError(std::string_view operation, std::string_view path, int code) {
  Error error(std::string(operation) + " " + std::string(path) + ": " + std::strerror(code));
  error.WithCode(code);
  return error;
}

// Follows a chain of symbolic links to the path that is finally written. A
// dangling link resolves to its missing target, which the write creates.
Result<std::string> resolveLinks(const std::string& path) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info;
    if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    std::vector<char> buffer(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
    ssize_t length = readlink(current.c_str(), buffer.data(), buffer.size());
    if (length < 0) return std::unexpected(systemError("readlink", current, errno));
    std::string target(buffer.data(), static_cast<std::size_t>(length));
    current = target.starts_with('/') ? target : JoinPath({DirName(current), target});
  }
  return std::unexpected(systemError("open", path, ELOOP));
}

}  // namespace

bool FileExists(std::string_view path) {
  struct stat info;
  return stat(std::string(path).c_str(), &info) == 0;
}

std::string CleanPath(std::string_view path) {
  const bool rooted = path.starts_with('/');
  std::vector<std::string_view> elements;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view element = path.substr(start, end - start);
    if (element.empty() || element == ".") {
      // skipped
    } else if (element == "..") {
      if (!elements.empty() && elements.back() != "..") {
        elements.pop_back();
      } else if (!rooted) {
        elements.push_back(element);
      }
    } else {
      elements.push_back(element);
    }
    start = end + 1;
  }
  std::string cleaned = rooted ? "/" : "";
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (i > 0) cleaned += '/';
    cleaned += elements[i];
  }
  return cleaned.empty() ? "." : cleaned;
}

std::string JoinPath(std::initializer_list<std::string_view> parts) {
  std::string joined;
  bool any = false;
  for (std::string_view part : parts) {
    if (part.empty()) continue;
    if (any) joined += '/';
    joined += part;
    any = true;
  }
  return any ? CleanPath(joined) : std::string();
}

std::string DirName(std::string_view path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return CleanPath(path.substr(0, slash));
}

Result<std::string> ReadFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(systemError("open", path, errno));
  std::string content;
  char buffer[65536];
  for (;;) {
    ssize_t count = read(fd, buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) continue;
      int code = errno;
      close(fd);
      return std::unexpected(systemError("read", path, code));
    }
    if (count == 0) break;
    content.append(buffer, static_cast<std::size_t>(count));
  }
  close(fd);
  return content;
}

Status MakeDirs(const std::string& path, mode_t mode) {
  struct stat info;
  if (stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return std::nullopt;
    return systemError("mkdir", path, ENOTDIR);
  }
  std::string parent = DirName(path);
  if (parent != path && parent != "." && parent != "/") {
    if (Status failed = MakeDirs(parent, mode)) return failed;
  }
  if (mkdir(path.c_str(), mode) != 0) {
    int code = errno;
    if (code == EEXIST && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      return std::nullopt;
    }
    return systemError("mkdir", path, code);
  }
  return std::nullopt;
}

Status WriteFileAtomically(const std::string& path, std::string_view content, mode_t mode) {
  Result<std::string> resolved = resolveLinks(path);
  if (!resolved) return resolved.error();
  const std::string& target = *resolved;
  const std::string directory = DirName(target);
  std::string base =
      target.substr(target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1);
  std::string temporary = JoinPath({directory, "." + base + ".tmp-XXXXXX"});

  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return systemError("create temporary file for", target, errno);
  auto fail = [&](std::string_view operation, int code) -> Status {
    close(fd);
    unlink(temporary.c_str());
    return systemError(operation, target, code);
  };
  if (fchmod(fd, mode) != 0) return fail("chmod", errno);
  std::size_t written = 0;
  while (written < content.size()) {
    ssize_t count = write(fd, content.data() + written, content.size() - written);
    if (count < 0) {
      if (errno == EINTR) continue;
      return fail("write", errno);
    }
    written += static_cast<std::size_t>(count);
  }
  if (fsync(fd) != 0) return fail("sync", errno);
  if (close(fd) != 0) {
    int code = errno;
    unlink(temporary.c_str());
    return systemError("close", target, code);
  }
  if (rename(temporary.c_str(), target.c_str()) != 0) {
    int code = errno;
    unlink(temporary.c_str());
    return systemError("rename", target, code);
  }
  // Make the rename itself durable; a failure here cannot undo it, and the
  // new content is already in place, so it is not reported.
  int directoryFd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directoryFd >= 0) {
    fsync(directoryFd);
    close(directoryFd);
  }
  return std::nullopt;
}

}  // namespace sdk::common::file_helpers
