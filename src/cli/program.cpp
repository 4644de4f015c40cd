/*
 * Keeps the process's start path in one function-local string, which the setter overwrites and the
 * file-name getter cuts to its last element on each call.
 */
#include "cli/program.h"

namespace cli {

namespace {

std::string& programPath() {
  static std::string path = "auto-scaling";
  return path;
}

}  // namespace

void SetProgramPath(std::string_view path) { programPath() = std::string(path); }

std::string ProgramFileName() { return BaseName(programPath()); }

std::string BaseName(std::string_view path) {
  if (path.empty()) return ".";
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  // "///" has shrunk to "/" here; the cut below would leave it empty.
  if (path == "/") return "/";
  const std::size_t slash = path.rfind('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  return std::string(path);
}

}  // namespace cli
