#include "sdk/common/file_helpers/file_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "sdk/common/strings.h"

namespace sdk::common::file_helpers {
Error SystemError(std::string_view operation, std::string_view path, int code) {
  Error error(std::string(operation) + " " + std::string(path) + ": " + std::strerror(code));
  error.WithCode(code);
  return error;
}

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

std::string BaseName(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

namespace {

// Everything `fd` (open for reading) yields, up to `maxBytes`; `name` stands
// for the path in the errors. With a `knownSize` (a regular file's, not 0 as
// procfs files tell), the reading ends once that much has come, without a
// read that finds the end. The descriptor stays open.
Result<std::string> readAll(int fd, std::string_view name, std::size_t maxBytes,
                            std::size_t knownSize = 0) {
  std::string content;
  char buffer[65536];
  while (knownSize == 0 || content.size() < knownSize) {
    ssize_t count = read(fd, buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(SystemError("read", name, errno));
    }
    if (count == 0) break;
    if (static_cast<std::size_t>(count) > maxBytes - content.size()) {
      Error tooLarge = SystemError("read", name, EFBIG);
      return std::unexpected(
          Error(tooLarge.Message() + " (more than " + SizeText(maxBytes) + ")").WithCode(EFBIG));
    }
    content.append(buffer, static_cast<std::size_t>(count));
  }
  return content;
}

}  // namespace

Result<std::string> ReadFile(const std::string& path, std::size_t maxBytes) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(SystemError("open", path, errno));
  Result<std::string> content = readAll(fd, path, maxBytes);
  close(fd);
  return content;
}

Result<std::string> ReadAll(int fd, std::string_view name, std::size_t maxBytes) {
  return readAll(fd, name, maxBytes);
}

Result<std::string> ReadRegularFile(const std::string& path, std::size_t maxBytes) {
  // Without O_NONBLOCK, opening a pipe would wait for a writer; for a
  // regular file the flag changes nothing.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::unexpected(SystemError("open", path, errno));
  struct stat info;
  if (fstat(fd, &info) != 0) {
    int code = errno;
    close(fd);
    return std::unexpected(SystemError("stat", path, code));
  }
  if (!S_ISREG(info.st_mode)) {
    close(fd);
    return std::unexpected(Error(path + ": not a regular file"));
  }
  Result<std::string> content = readAll(fd, path, maxBytes, static_cast<std::size_t>(info.st_size));
  close(fd);
  return content;
}

void GiveToDirectoryOwner(int fd, const std::string& directory, NewFileOwner owner) {
  if (owner != NewFileOwner::kDirectoryOwner) return;
  struct stat parent;
  if (stat(directory.c_str(), &parent) != 0 || parent.st_uid == geteuid()) return;
  // Only a privileged process may give a file away; for others this fails
  // and the entry stays theirs, as it would anyway.
  (void)fchown(fd, parent.st_uid, parent.st_gid);
}

Status MakeDirs(const std::string& path, mode_t mode, NewFileOwner owner) {
  struct stat info;
  if (stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return std::nullopt;
    return SystemError("mkdir", path, ENOTDIR);
  }
  std::string parent = DirName(path);
  if (parent != path && parent != "." && parent != "/") {
    if (Status failed = MakeDirs(parent, mode, owner)) return failed;
  }
  if (mkdir(path.c_str(), mode) != 0) {
    int code = errno;
    if (code == EEXIST && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      return std::nullopt;
    }
    return SystemError("mkdir", path, code);
  }
  if (owner == NewFileOwner::kDirectoryOwner) {
    // Opened without following a link, and given away only while it is the
    // directory this process made: whatever the parent's owner may have put
    // in its place meanwhile is left alone.
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
      if (fstat(fd, &info) == 0 && info.st_uid == geteuid())
        GiveToDirectoryOwner(fd, parent, owner);
      close(fd);
    }
  }
  return std::nullopt;
}

}  // namespace sdk::common::file_helpers
