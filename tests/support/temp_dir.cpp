/*
 * Gives a test its own directory, created on construction and removed with its contents on
 * destruction. The file helpers resolve names relative to it, and reading or writing problems are
 * reported as test failures rather than exceptions where the stream itself fails.
 */
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace test_support {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset; otherwise the pattern would lie directly under the root.
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/auto-scaling-test-XXXXXX";
  // mkdtemp replaces the six X characters in place, so it needs a writable, null-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = buffer.data();
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Join(std::string_view relative) const {
  return path_ + "/" + std::string(relative);
}

void TempDir::WriteFile(std::string_view relative, std::string_view content) const {
  const std::filesystem::path path = Join(relative);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!file) ADD_FAILURE() << "cannot write " << path;
}

std::string TempDir::ReadFile(std::string_view relative) const {
  std::ifstream file(Join(relative), std::ios::binary);
  if (!file) {
    ADD_FAILURE() << "cannot read " << Join(relative);
    return {};
  }
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

bool TempDir::Exists(std::string_view relative) const {
  std::error_code ignored;
  return std::filesystem::exists(Join(relative), ignored);
}

}  // namespace test_support
