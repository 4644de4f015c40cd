/*
 * Gives tests real files and a controlled environment: a temporary directory, scoped variables,
 * plain file helpers and a collector for reported errors. TempDir and ScopedEnv undo their effect
 * in the destructor and cannot be copied, so that no second object undoes it again.
 */
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "sdk/common/error.h"

namespace sdk::tarvenn::configuration::testing {

// A fresh temporary directory, removed with everything in it at the end.
class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
    // string.
    std::string pattern = (std::filesystem::temp_directory_path() / "as-config-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    // The overload taking an error code keeps a failed removal from throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string Path(const std::string& relative = "") const {
    return relative.empty() ? path_ : path_ + "/" + relative;
  }

 private:
  std::string path_;
};

// Sets (or, with nullopt, unsets) an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    // Copied at once, because setenv may invalidate the pointer from getenv. An empty previous_
    // means the variable was unset, which differs from being set to "".
    if (const char* old = std::getenv(name_.c_str())) previous_ = old;
    if (value) {
      setenv(name_.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ~ScopedEnv() {
    if (previous_) {
      setenv(name_.c_str(), previous_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

// A file that cannot be opened reads as an empty string.
inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The temporary stream is closed at the end of the statement, so the text is in the file on
  // return. An existing file is overwritten in place and keeps its mode.
  std::ofstream(path, std::ios::binary) << text;
}

// Follows symbolic links. A path that cannot be examined gives 0.
inline unsigned PermissionBits(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 0777;
}

// Collects what a repository reports through its OnError.
struct ErrorLog {
  std::vector<std::string> messages;
  // The handler holds a pointer to this log, so the log must outlive whatever keeps the handler
  // and must not move.
  auto Handler() {
    return [this](const common::Error& error) { messages.push_back(error.Message()); };
  }
};

}  // namespace sdk::tarvenn::configuration::testing
