/*
 * Reads a file in pieces of 64 KiB and stops once the text passes the limit, so an endless file
 * costs at most one piece beyond it; exactly the limit is still accepted.
 */
#include "sandbox/bounded_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "sandbox/timestamp.h"

namespace sandbox {

std::expected<std::string, std::string> ReadBoundedFile(const std::string& path,
                                                        std::size_t limit) {
  const std::string name = Visible(path, 200);
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(name + ": cannot be read: " + std::strerror(errno));
  std::string text;
  char buffer[65536];
  // The last, short piece makes read fail, but gcount still reports its bytes.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (text.size() > limit) {
      return std::unexpected(name + ": larger than " + std::to_string(limit) + " bytes");
    }
  }
  if (in.bad()) return std::unexpected(name + ": cannot be read: " + std::strerror(errno));
  return text;
}

}  // namespace sandbox
