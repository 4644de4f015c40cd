#include "sdk/common/file_helpers/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <optional>
#include <vector>

#include "sdk/common/file_helpers/file_helpers.h"

namespace sdk::common::file_helpers {
namespace {

// The six characters mkostemp puts in place of "XXXXXX".
constexpr std::string_view kTemporarySuffix = ".tmp-";
constexpr std::size_t kTemporaryRandomLength = 6;

// An error that says why a file was not written, or not wholly, beyond what
// the system's reason tells: "<operation> <path>: <reason> (<why>)", with
// the same errno and `why` as Detail().
Error explained(std::string_view operation, const std::string& path, int code, std::string why) {
  Error error(SystemError(operation, path, code).Message() + " (" + why + ")");
  error.WithCode(code).WithDetail(std::move(why));
  return error;
}

// Whether the link `link` (whose lstat is `info`) is one that the kernel's
// protected_symlinks rule would not follow: it lies in a sticky directory
// that everyone may write, and belongs neither to this process's user nor
// to the directory's owner. Anyone may have put it there, pointing at a file
// of this process's user, to have it replaced.
bool plantedLink(const std::string& link, const struct stat& info) {
  if (info.st_uid == geteuid()) return false;
  struct stat directory;
  if (stat(DirName(link).c_str(), &directory) != 0) return false;
  const bool shared = (directory.st_mode & S_ISVTX) != 0 && (directory.st_mode & S_IWOTH) != 0;
  return shared && info.st_uid != directory.st_uid;
}

// Follows a chain of symbolic links to the path that is finally written. A
// dangling link resolves to its missing target, which the write creates.
Result<std::string> resolveLinks(const std::string& path) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info;
    if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    if (plantedLink(current, info)) {
      return std::unexpected(explained("open", current, EACCES,
                                       "a link of another user in a sticky directory that "
                                       "everyone may write is not followed"));
    }
    std::vector<char> buffer(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
    ssize_t length = readlink(current.c_str(), buffer.data(), buffer.size());
    if (length < 0) return std::unexpected(SystemError("readlink", current, errno));
    std::string target(buffer.data(), static_cast<std::size_t>(length));
    current = target.starts_with('/') ? target : JoinPath({DirName(current), target});
  }
  return std::unexpected(SystemError("open", path, ELOOP));
}

// Holds back, while it lives, the signals by which a user or the system asks
// a process to end, so that they never leave a temporary file behind or a
// file half overwritten; they take effect when it goes.
class deferredSignals {
 public:
  deferredSignals() {
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&ending, signal);
    pthread_sigmask(SIG_BLOCK, &ending, &previous_);
  }
  ~deferredSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  deferredSignals(const deferredSignals&) = delete;
  deferredSignals& operator=(const deferredSignals&) = delete;

 private:
  sigset_t previous_;
};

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

// Writes `content` over the regular file `path` where it is, for a file that
// may be written in a directory that may not (no temporary file can be made
// beside it). The file keeps its inode, owner and mode. The space the new
// content needs is taken before a byte of the old content is overwritten, so
// a full disk or a file-size limit fails the write with the old content
// whole; a failure after that (an I/O error) is told as one that may have
// left the file incomplete.
Status overwriteInPlace(const std::string& path, std::string_view content) {
  int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return SystemError("open", path, errno);
  struct stat info;
  if (fstat(fd, &info) != 0) {
    const int code = errno;
    close(fd);
    return SystemError("stat", path, code);
  }
  const off_t oldSize = info.st_size;
  const auto newSize = static_cast<off_t>(content.size());
  if (newSize > oldSize) {
    if (const int code = posix_fallocate(fd, 0, newSize); code != 0) {
      // It may have grown the file part of the way, with zeros after the
      // old content.
      (void)ftruncate(fd, oldSize);
      close(fd);
      return SystemError("write", path, code);
    }
  }
  auto incomplete = [&](std::string_view operation, int code) -> Status {
    close(fd);
    return explained(operation, path, code,
                     "written in place, as its directory may not be written: the file may "
                     "be incomplete");
  };
  if (Status failed = writeAll(fd, content, path)) return incomplete("write", failed->Code());
  if (newSize < oldSize && ftruncate(fd, newSize) != 0) return incomplete("truncate", errno);
  if (fsync(fd) != 0) return incomplete("sync", errno);
  if (close(fd) != 0) return SystemError("close", path, errno);
  return std::nullopt;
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

Status WriteFileAtomically(const std::string& path, std::string_view content, mode_t newFileMode,
                           NewFileOwner owner) {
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
  // From here until the temporary file is renamed or removed.
  const deferredSignals deferred;
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    const int code = errno;
    if (replaced && (code == EACCES || code == EPERM)) return overwriteInPlace(target, content);
    return SystemError("open", target, code);
  }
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
  } else {
    if (fchmod(fd, newFileMode) != 0) return fail(SystemError("chmod", target, errno));
    GiveToDirectoryOwner(fd, directory, owner);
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
