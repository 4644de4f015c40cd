// Reads every #include "..." under src/ and checks the edges against the
// layers and modules the build defines:
//   - layers point down: src/sdk includes only src/sdk; src/cli includes
//     src/cli and src/sdk; src/as includes any of the three;
//   - a module includes only its own headers and those of the modules it
//     depends on (directly or not), as the build's module table says;
//   - a header marked "// Internal to this folder" is included only by the
//     files beside it.
// Tests, fuzz targets and benchmarks may include anything and are not read.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kInternalMarker = "// Internal to this folder";

struct Module {
  std::vector<std::string> dirs;  // relative to the source root, e.g. src/sdk/plugin
  std::vector<std::string> deps;
};

// The build's module table: one line per module, "<name>: <dir>... | <dep>...".
std::map<std::string, Module> readModules() {
  std::map<std::string, Module> modules;
  std::ifstream in(AS_MODULE_TABLE);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string name;
    words >> name;
    if (name.empty()) continue;
    name.pop_back();  // the colon
    Module& module = modules[name];
    bool inDeps = false;
    for (std::string word; words >> word;) {
      if (word == "|") {
        inDeps = true;
      } else {
        (inDeps ? module.deps : module.dirs).push_back(word);
      }
    }
  }
  return modules;
}

// Every module that `name` depends on, directly or not.
std::set<std::string> reachable(const std::map<std::string, Module>& modules,
                                const std::string& name) {
  std::set<std::string> found;
  std::vector<std::string> pending = {name};
  while (!pending.empty()) {
    const std::string current = pending.back();
    pending.pop_back();
    auto module = modules.find(current);
    if (module == modules.end()) continue;
    for (const std::string& dep : module->second.deps) {
      if (found.insert(dep).second) pending.push_back(dep);
    }
  }
  return found;
}

// sdk 0, cli 1, as 2; main.cpp and anything else above them all.
int layerOf(const std::string& path) {
  if (path.starts_with("src/sdk/")) return 0;
  if (path.starts_with("src/cli/")) return 1;
  if (path.starts_with("src/as/")) return 2;
  return 3;
}

struct Include {
  std::string file;  // relative to the source root
  int line;
  std::string header;  // relative to the source root: src/...
};

class LayeringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    modules_ = readModules();
    ASSERT_FALSE(modules_.empty()) << "no module table at " << AS_MODULE_TABLE;
    for (const auto& [name, module] : modules_) {
      for (const std::string& dir : module.dirs) moduleOfDir_[dir] = name;
    }
    const fs::path root(AS_SOURCE_DIR);
    for (const auto& entry : fs::recursive_directory_iterator(root / "src")) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
      const std::string file = fs::relative(entry.path(), root).generic_string();
      std::ifstream in(entry.path());
      std::string text;
      for (int number = 1; std::getline(in, text); ++number) {
        if (text.starts_with(kInternalMarker)) internal_.insert(file);
        constexpr std::string_view kDirective = "#include \"";
        if (!text.starts_with(kDirective)) continue;
        const std::size_t end = text.find('"', kDirective.size());
        includes_.push_back(
            {file, number, "src/" + text.substr(kDirective.size(), end - kDirective.size())});
      }
    }
    ASSERT_GT(includes_.size(), 100u);
  }

  // The module of a file under src/, empty for main.cpp and generated files.
  std::string moduleOf(const std::string& file) const {
    auto found = moduleOfDir_.find(fs::path(file).parent_path().generic_string());
    return found == moduleOfDir_.end() ? std::string() : found->second;
  }

  std::map<std::string, Module> modules_;
  std::map<std::string, std::string> moduleOfDir_;
  std::set<std::string> internal_;
  std::vector<Include> includes_;
};

std::string where(const Include& include) {
  return include.file + ":" + std::to_string(include.line) + " includes " + include.header;
}

TEST_F(LayeringTest, IncludesPointDownTheLayers) {
  for (const Include& include : includes_) {
    EXPECT_LE(layerOf(include.header), layerOf(include.file)) << where(include);
    EXPECT_LT(layerOf(include.header), 3) << where(include);
  }
}

TEST_F(LayeringTest, ModulesIncludeOnlyTheModulesTheyDependOn) {
  for (const Include& include : includes_) {
    const std::string from = moduleOf(include.file);
    const std::string to = moduleOf(include.header);
    EXPECT_FALSE(to.empty()) << where(include) << ", which belongs to no module";
    if (from.empty() || to.empty() || from == to) continue;
    EXPECT_TRUE(reachable(modules_, from).contains(to))
        << where(include) << ": module " << from << " does not depend on " << to;
  }
}

TEST_F(LayeringTest, InternalHeadersStayInTheirFolder) {
  ASSERT_FALSE(internal_.empty());
  for (const Include& include : includes_) {
    if (!internal_.contains(include.header)) continue;
    EXPECT_EQ(fs::path(include.file).parent_path(), fs::path(include.header).parent_path())
        << where(include) << ", a header internal to its folder";
  }
}

}  // namespace
