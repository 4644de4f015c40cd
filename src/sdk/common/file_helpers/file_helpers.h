#pragma once

#include <sys/types.h>

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "sdk/common/error.h"

namespace sdk::common::file_helpers {

// True when the file-system entry at `path` can be looked up (file or
// directory alike); false on any failure, not only when it is missing.
bool FileExists(std::string_view path);

// The path made lexically clean: repeated separators and "." elements
// removed, ".." folded into its parent where there is one. An empty path
// becomes ".".
std::string CleanPath(std::string_view path);

// The non-empty parts joined with "/" and cleaned; empty when every part is.
std::string JoinPath(std::initializer_list<std::string_view> parts);

// The directory part of `path`, cleaned ("." for a bare name).
std::string DirName(std::string_view path);

// The last element of `path`: what follows its last "/".
std::string BaseName(std::string_view path);

// Errors below carry the system's errno in Error::Code() and a message of
// the form "<operation> <path>: <reason>", as SystemError makes them.
Error SystemError(std::string_view operation, std::string_view path, int code);

// The largest file ReadFile reads unless told otherwise: far above any host
// configuration or policy file (a few KiB), far below what would strain the
// memory of the machine. Larger files are refused, never read in part.
inline constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;

// The whole content of a file of at most `maxBytes` bytes. A larger file (or
// an endless one such as /dev/zero) fails with EFBIG: "read <path>: File too
// large (more than 16 MiB)".
Result<std::string> ReadFile(const std::string& path, std::size_t maxBytes = kMaxFileBytes);

// What is left to read from the open descriptor `fd` (standard input, for
// one), up to its end, with the limit and the errors of ReadFile; `name`
// stands for the path in their messages. The descriptor stays open.
Result<std::string> ReadAll(int fd, std::string_view name, std::size_t maxBytes = kMaxFileBytes);

// The same, for a file that must be a regular file: a pipe, a device, a
// directory or a socket (links followed) fails with "<path>: not a regular
// file", without waiting for a pipe's writer. Reads the size the file has
// when it is opened (files that are replaced whole, never grown in place,
// are read whole).
Result<std::string> ReadRegularFile(const std::string& path, std::size_t maxBytes = kMaxFileBytes);

// Who owns a file or directory that is created.
enum class NewFileOwner {
  kProcess,  // the process, as the system makes it
  // The owner and group of the directory it is created in, where the
  // process may give files away (a run under sudo in a user's directory
  // leaves nothing there that the user cannot change); else the process.
  kDirectoryOwner,
};

// Creates `path` and any missing parents with `mode`, each owned as `owner`
// says. Success when it is already a directory.
Status MakeDirs(const std::string& path, mode_t mode, NewFileOwner owner = NewFileOwner::kProcess);

// Gives the file or directory open as `fd`, which this process has just
// created in `directory`, to the directory's owner and group as `owner`
// says. Failures are not reported: the entry then stays the process's.
void GiveToDirectoryOwner(int fd, const std::string& directory, NewFileOwner owner);

}  // namespace sdk::common::file_helpers
