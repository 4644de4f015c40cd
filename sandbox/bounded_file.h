#pragma once

#include <cstddef>
#include <expected>
#include <string>

namespace sandbox {

// The whole content of the file at `path`, refused past `limit` bytes. The
// error is "<path>: cannot be read: <reason>" or "<path>: larger than
// <limit> bytes", with the path shown safely.
std::expected<std::string, std::string> ReadBoundedFile(const std::string& path, std::size_t limit);

}  // namespace sandbox
