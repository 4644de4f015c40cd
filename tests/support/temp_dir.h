#pragma once

#include <string>
#include <string_view>

namespace test_support {

// A fresh directory under $TMPDIR (or /tmp), removed with everything in it
// when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  // `relative` under the directory.
  std::string Join(std::string_view relative) const;

  // Writes `content` to `relative`, creating the directories on the way.
  void WriteFile(std::string_view relative, std::string_view content) const;
  // The content of `relative`; fails the current test when unreadable.
  std::string ReadFile(std::string_view relative) const;
  bool Exists(std::string_view relative) const;

 private:
  std::string path_;
};

}  // namespace test_support
