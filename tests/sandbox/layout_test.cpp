// The sandbox stays an independent check of the plug-in: nothing under
// sandbox/ or tests/sandbox/ includes a header of src/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace sandbox {
namespace {

TEST(LayoutTest, TheSandboxIncludesNothingOfThePlugin) {
  const std::filesystem::path root(AS_SOURCE_DIR);
  int files = 0;
  for (const char* folder : {"sandbox", "tests/sandbox"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
      const std::string extension = entry.path().extension().string();
      if (extension != ".h" && extension != ".cpp") continue;
      ++files;
      std::ifstream in(entry.path());
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        if (!line.starts_with("#include \"")) continue;
        const bool own =
            line.starts_with("#include \"sandbox/") || line.starts_with("#include \"support/");
        EXPECT_TRUE(own) << entry.path().string() << ":" << number << ": " << line;
      }
    }
  }
  EXPECT_GT(files, 40);
}

}  // namespace
}  // namespace sandbox
