#pragma once

#include <sys/types.h>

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

// Errors below carry the system's errno in Error::Code() and a message of
// the form "<operation> <path>: <reason>".

// The whole content of a file.
Result<std::string> ReadFile(const std::string& path);

// Creates `path` and any missing parents with `mode`. Success when it is
// already a directory.
Status MakeDirs(const std::string& path, mode_t mode);

// Replaces the content of `path` without ever leaving a half-written file:
// the bytes go to a new temporary file in the same directory (permission
// bits `mode`), which is flushed to disk and then renamed over the path.
// When `path` is a symbolic link, the link's final target is replaced and
// the link stays. On failure the previous file is left as it was and the
// temporary file is removed.
Status WriteFileAtomically(const std::string& path, std::string_view content, mode_t mode);

}  // namespace sdk::common::file_helpers
