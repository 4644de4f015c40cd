#include "sdk/common/file_helpers/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <optional>
#include <vector>

#include "sdk/common/file_helpers/file_helpers.h"

namespace sdk::common::file_helpers {
namespace {

// The six characters mkostemp puts in place of "XXXXXX".
constexpr std::string_view kTemporarySuffix = ".tmp-";
constexpr std::size_t kTemporaryRandomLength = 6;

// Follows a chain of symbolic links to the path that is finally written. A
// dangling link resolves to its missing target, which the write creates.
Result<std::string> resolveLinks(const std::string& path) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info;
    if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    std::vector<char> buffer(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
    ssize_t length = readlink(current.c_str(), buffer.data(), buffer.size());
    if (length < 0) return std::unexpected(SystemError("readlink", current, errno));
    std::string target(buffer.data(), static_cast<std::size_t>(length));
    current = target.starts_with('/') ? target : JoinPath({DirName(current), target});
  }
  return std::unexpected(SystemError("open", path, ELOOP));
}

Status writeAll(int fd, std::string_view content, const std::string& path) {
  while (!content.empty()) {
    ssize_t count = write(fd, content.data(), content.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return SystemError("write", path, errno);
    }
    content.remove_prefix(static_cast<std::size_t>(count));
  }
  return std::nullopt;
}

// A device, a pipe or the like takes the bytes where it is; renaming a
// regular file over it would destroy it.
Status writeInPlace(const std::string& path, std::string_view content) {
  int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return SystemError("open", path, errno);
  Status failed = writeAll(fd, content, path);
  if (close(fd) != 0 && !failed) failed = SystemError("close", path, errno);
  return failed;
}

// Removes ".<name>.tmp-XXXXXX" files of this process's user in `directory`
// that were last changed more than kStaleTemporaryAge ago. Failures are not
// reported: a leftover that stays does no harm to this write.
void removeStaleTemporaries(const std::string& directory, const std::string& name) {
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) return;
  const std::string prefix = "." + name + std::string(kTemporarySuffix);
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = readdir(listing)) {
    std::string_view entryName = entry->d_name;
    if (!entryName.starts_with(prefix) ||
        entryName.size() != prefix.size() + kTemporaryRandomLength) {
      continue;
    }
    const std::string entryPath = JoinPath({directory, entryName});
    struct stat info;
    if (lstat(entryPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != geteuid()) {
      continue;
    }
    if (now - info.st_mtime > kStaleTemporaryAge.count()) unlink(entryPath.c_str());
  }
  closedir(listing);
}

Status readOnly(const std::string& path, const struct stat& info) {
  if (!S_ISREG(info.st_mode) || (info.st_mode & S_IWUSR) != 0) return std::nullopt;
  return Error("replace " + path + ": the file is read-only").WithCode(EACCES);
}

}  // namespace

Status CheckReplaceable(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  return readOnly(path, info);
}

mode_t CreationMode(mode_t requested) {
  // The mask can only be read by setting it; the process has one thread.
  const mode_t mask = umask(0);
  umask(mask);
  return requested & ~mask;
}

Status WriteFileAtomically(const std::string& path, std::string_view content, mode_t newFileMode) {
  Result<std::string> resolved = resolveLinks(path);
  if (!resolved) return resolved.error();
  const std::string& target = *resolved;

  struct stat existing;
  std::optional<struct stat> replaced;
  if (stat(target.c_str(), &existing) == 0) {
    if (!S_ISREG(existing.st_mode)) return writeInPlace(target, content);
    if (Status refused = readOnly(target, existing)) return refused;
    replaced = existing;
  }

  const std::string directory = DirName(target);
  const std::string name = BaseName(target);
  removeStaleTemporaries(directory, name);
  std::string temporary =
      JoinPath({directory, "." + name + std::string(kTemporarySuffix) + "XXXXXX"});
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return SystemError("open", target, errno);
  auto fail = [&](Error error) -> Status {
    if (fd >= 0) close(fd);
    unlink(temporary.c_str());
    return error;
  };
  if (replaced) {
    // Only a privileged process can give a file away; for others this
    // changes nothing or fails, and the file becomes theirs.
    if (replaced->st_uid != geteuid() || replaced->st_gid != getegid()) {
      (void)fchown(fd, replaced->st_uid, replaced->st_gid);
    }
    if (fchmod(fd, replaced->st_mode & 07777) != 0)
      return fail(SystemError("chmod", target, errno));
  } else if (fchmod(fd, newFileMode) != 0) {
    return fail(SystemError("chmod", target, errno));
  }
  if (Status failed = writeAll(fd, content, target)) return fail(*failed);
  if (fsync(fd) != 0) return fail(SystemError("sync", target, errno));
  const int closed = close(fd);
  fd = -1;
  if (closed != 0) return fail(SystemError("close", target, errno));
  if (rename(temporary.c_str(), target.c_str()) != 0) {
    return fail(SystemError("rename", target, errno));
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
