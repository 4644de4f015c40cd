#pragma once

#include <cstddef>
#include <expected>
#include <string>

namespace sandbox {

// Why a file could not be read.
struct FileReadError {
  // "<path>: cannot be read: <reason>" or "<path>: larger than <limit>
  // bytes", with the path shown without control characters.
  std::string message;
  std::string reason;    // the system's reason, or "larger than <limit> bytes"
  bool missing = false;  // the file does not exist
};

// The whole content of the file at `path`, refused past `limit` bytes,
// never reading more than one byte past it. A directory, or any other
// failure of the system, is an error with the system's reason.
std::expected<std::string, FileReadError> ReadBoundedFile(const std::string& path,
                                                          std::size_t limit);

}  // namespace sandbox
