// The layering of the code, checked against the sources and the build:
//   - each module has a rank (kModuleRanks, bottom to top) and depends only
//     on modules of a lower rank, in its includes and in what the build links
//     it with; so no dependency points up or sideways, and none closes a
//     cycle;
//   - a module includes only its own headers and those of the modules the
//     build links it with, directly or not;
//   - every folder of src/ with code belongs to a module;
//   - src/ includes nothing from sandbox/ or tests/; sandbox/ includes
//     nothing from src/ or tests/, and the build links it with no module;
//   - a header marked "// Internal to this folder" is included only by the
//     files beside it.
// Every include directive counts, whatever its form: quotes or angle
// brackets, blanks before or after the '#', in headers and sources alike.
// Tests, fuzz targets, benchmarks and tools may include anything and are not
// read.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The modules from the bottom up: the SDK layer, the command-line parser,
// the plug-in layer. Modules of one rank know nothing of each other.
struct ModuleRank {
  std::string_view name;
  int rank;
};
constexpr ModuleRank kModuleRanks[] = {
    {"sdk_json", 0},  {"sdk_config", 1}, {"sdk_i18n", 1},    {"sdk_terminal", 2},
    {"sdk_rest", 3},  {"sdk_plugin", 4}, {"cli", 5},         {"as_i18n", 6},
    {"as_models", 6}, {"as_api", 7},     {"as_commands", 8}, {"as_plugin", 9},
};

constexpr std::string_view kInternalMarker = "// Internal to this folder";

// An include directive: the name between its quotes or angle brackets.
struct Directive {
  std::string name;
  bool angled = false;
};

std::string_view skipBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// The include directive on `line`, if it holds one: `#include`, `# include`,
// `#include_next`, the digraph `%:include`, with blanks anywhere between the
// parts, "..." or <...>.
std::optional<Directive> parseDirective(std::string_view line) {
  line = skipBlanks(line);
  if (line.starts_with('#')) {
    line.remove_prefix(1);
  } else if (line.starts_with("%:")) {
    line.remove_prefix(2);
  } else {
    return std::nullopt;
  }
  line = skipBlanks(line);
  if (!line.starts_with("include")) return std::nullopt;
  line.remove_prefix(std::string_view("include").size());
  if (line.starts_with("_next")) line.remove_prefix(std::string_view("_next").size());
  line = skipBlanks(line);
  if (line.empty() || (line.front() != '"' && line.front() != '<')) return std::nullopt;
  const char close = line.front() == '"' ? '"' : '>';
  const std::size_t end = line.find(close, 1);
  if (end == std::string_view::npos) return std::nullopt;
  return Directive{std::string(line.substr(1, end - 1)), close == '>'};
}

// A module of the build's table, or a target the build defines in sandbox/.
struct Target {
  std::string kind;                // "module" or "sandbox"
  std::vector<std::string> dirs;   // relative to the source root, e.g. src/sdk/plugin
  std::vector<std::string> links;  // every library it is linked with
};

// The table the build writes: a line per target,
// "<kind> <name>: <dir>... | <linked library>...".
std::map<std::string, Target> parseTable(std::istream& in) {
  std::map<std::string, Target> targets;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind;
    std::string name;
    if (!(words >> kind >> name) || !name.ends_with(':')) continue;
    name.pop_back();
    // A later line of a name replaces an earlier one.
    Target& target = targets[name];
    target = Target{};
    target.kind = kind;
    bool inLinks = false;
    for (std::string word; words >> word;) {
      if (word == "|") {
        inLinks = true;
      } else {
        (inLinks ? target.links : target.dirs).push_back(word);
      }
    }
  }
  return targets;
}

using Graph = std::map<std::string, std::set<std::string>>;

// A cycle of `graph` as "a -> b -> a", or empty when there is none.
std::string findCycle(const Graph& graph) {
  enum class Mark { kNew, kOpen, kDone };
  std::map<std::string, Mark> marks;
  std::vector<std::string> path;
  std::string cycle;
  auto visit = [&](auto& self, const std::string& node) -> bool {
    marks[node] = Mark::kOpen;
    path.push_back(node);
    if (auto edges = graph.find(node); edges != graph.end()) {
      for (const std::string& next : edges->second) {
        if (marks[next] == Mark::kOpen) {
          auto from = std::find(path.begin(), path.end(), next);
          for (; from != path.end(); ++from) cycle += *from + " -> ";
          cycle += next;
          return true;
        }
        if (marks[next] == Mark::kNew && self(self, next)) return true;
      }
    }
    path.pop_back();
    marks[node] = Mark::kDone;
    return false;
  };
  for (const auto& [node, edges] : graph) {
    if (marks[node] == Mark::kNew && visit(visit, node)) return cycle;
  }
  return "";
}

TEST(LayeringRulesTest, EveryFormOfIncludeIsRead) {
  struct Case {
    std::string_view line;
    std::optional<std::string_view> name;
    bool angled;
  };
  const Case cases[] = {
      {R"(#include "as/plugin/handle_error.h")", "as/plugin/handle_error.h", false},
      {R"(#  include "as/plugin/handle_error.h")", "as/plugin/handle_error.h", false},
      {"\t#\tinclude \"cli/app.h\"", "cli/app.h", false},
      {"#include <as/plugin/handle_error.h>", "as/plugin/handle_error.h", true},
      {"# include<sdk/common/error.h> // why", "sdk/common/error.h", true},
      {"#include_next <string>", "string", true},
      {R"(%:include "cli/app.h")", "cli/app.h", false},
      {R"(// #include "as/plugin/handle_error.h")", std::nullopt, false},
      {R"(#define INCLUDE "as/plugin/handle_error.h")", std::nullopt, false},
      {R"(#include "unterminated)", std::nullopt, false},
      {R"(std::string text = "#include \"x.h\"";)", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::optional<Directive> directive = parseDirective(c.line);
    ASSERT_EQ(directive.has_value(), c.name.has_value());
    if (!directive) continue;
    EXPECT_EQ(directive->name, *c.name);
    EXPECT_EQ(directive->angled, c.angled);
  }
}

TEST(LayeringRulesTest, ACycleIsNamedWhereverItCloses) {
  struct Case {
    Graph graph;
    std::string cycle;
  };
  const Case cases[] = {
      {{{"a", {"b"}}, {"b", {"c"}}, {"c", {}}}, ""},
      {{{"a", {"b", "c"}}, {"b", {"c"}}, {"c", {}}}, ""},
      {{{"a", {"a"}}}, "a -> a"},
      {{{"a", {"b"}}, {"b", {"c"}}, {"c", {"b"}}}, "b -> c -> b"},
      {{{"x", {"y"}}, {"y", {}}, {"z", {"x", "y"}}, {"w", {"z"}}, {"y2", {"w"}}, {"v", {"y2"}}},
       ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(findCycle(c.graph), c.cycle);
  }
}

TEST(LayeringRulesTest, TheTableNamesEachTargetsFoldersAndLinks) {
  std::istringstream text(
      "module sdk_json: src/sdk/common src/sdk/common/json | nlohmann_json::nlohmann_json\n"
      "module cli: src/cli | sdk_terminal sdk_i18n\n"
      "sandbox as-sandbox: | sandbox_core\n");
  const std::map<std::string, Target> table = parseTable(text);
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table.at("sdk_json").dirs,
            (std::vector<std::string>{"src/sdk/common", "src/sdk/common/json"}));
  EXPECT_EQ(table.at("cli").links, (std::vector<std::string>{"sdk_terminal", "sdk_i18n"}));
  EXPECT_EQ(table.at("as-sandbox").kind, "sandbox");
  EXPECT_TRUE(table.at("as-sandbox").dirs.empty());
}

struct Include {
  std::string file;  // relative to the source root
  int line;
  std::string header;  // the project file it names, relative to the root
};

std::string where(const Include& include) {
  return include.file + ":" + std::to_string(include.line) + " includes " + include.header;
}

// The rules of the top comment, checked on a source tree (src/ and sandbox/
// under `root`) and the build's table of it.
class Layering {
 public:
  Layering(fs::path root, std::istream& table, std::span<const ModuleRank> ranks)
      : root_(std::move(root)), targets_(parseTable(table)) {
    for (const auto& [name, target] : targets_) {
      if (target.kind != "module") continue;
      for (const std::string& dir : target.dirs) moduleOfDir_[dir] = name;
    }
    for (const ModuleRank& module : ranks) rank_[std::string(module.name)] = module.rank;
    readIncludes("src");
    readIncludes("sandbox");
  }

  std::size_t IncludeCount() const { return includes_.size(); }
  bool HasInternalHeaders() const { return !internal_.empty(); }

  // Every breach of the rules, one text each.
  std::vector<std::string> Violations() const {
    std::vector<std::string> found;
    checkModules(found);
    checkLinks(found);
    checkIncludes(found);
    checkSeparation(found);
    checkInternalHeaders(found);
    return found;
  }

 private:
  // The project file that a directive in `file` names: beside `file` first
  // for a quoted name, then under src/, tests/ and the root, as the build's
  // include paths have it. Empty for a header from outside the project.
  std::string resolve(const std::string& file, const Directive& directive) const {
    std::vector<fs::path> bases;
    if (!directive.angled) bases.push_back(fs::path(file).parent_path());
    bases.insert(bases.end(), {"src", "tests", ""});
    for (const fs::path& base : bases) {
      const fs::path candidate = (base / directive.name).lexically_normal();
      if (fs::is_regular_file(root_ / candidate)) return candidate.generic_string();
    }
    return "";
  }

  void readIncludes(const std::string& dir) {
    if (!fs::is_directory(root_ / dir)) return;
    for (const auto& entry : fs::recursive_directory_iterator(root_ / dir)) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() ||
          (extension != ".h" && extension != ".cpp" && extension != ".hpp" && extension != ".cc")) {
        continue;
      }
      const std::string file = fs::relative(entry.path(), root_).generic_string();
      files_.push_back(file);
      std::ifstream in(entry.path());
      std::string text;
      for (int number = 1; std::getline(in, text); ++number) {
        if (text.starts_with(kInternalMarker)) internal_.insert(file);
        const std::optional<Directive> directive = parseDirective(text);
        if (!directive) continue;
        const std::string header = resolve(file, *directive);
        if (!header.empty()) includes_.push_back({file, number, header});
      }
    }
  }

  // The module of a file under src/, empty for main.cpp and files outside.
  std::string moduleOf(const std::string& file) const {
    auto found = moduleOfDir_.find(fs::path(file).parent_path().generic_string());
    return found == moduleOfDir_.end() ? std::string() : found->second;
  }

  // The modules the build links `name` with, directly.
  std::set<std::string> linkedModules(const std::string& name) const {
    std::set<std::string> found;
    for (const std::string& library : targets_.at(name).links) {
      auto target = targets_.find(library);
      if (target != targets_.end() && target->second.kind == "module") found.insert(library);
    }
    return found;
  }

  // Every module that `name` is linked with, directly or not.
  std::set<std::string> reachable(const std::string& name) const {
    std::set<std::string> found;
    std::vector<std::string> pending = {name};
    while (!pending.empty()) {
      const std::string current = pending.back();
      pending.pop_back();
      for (const std::string& module : linkedModules(current)) {
        if (found.insert(module).second) pending.push_back(module);
      }
    }
    return found;
  }

  int rankOf(const std::string& module) const {
    auto found = rank_.find(module);
    return found == rank_.end() ? -1 : found->second;
  }

  std::string ranked(const std::string& module) const {
    return module + " (rank " + std::to_string(rankOf(module)) + ")";
  }

  void checkModules(std::vector<std::string>& found) const {
    for (const auto& [name, target] : targets_) {
      if (target.kind == "module" && !rank_.contains(name)) {
        found.push_back("module " + name + " has no rank");
      }
    }
    for (const auto& [name, rank] : rank_) {
      if (!targets_.contains(name)) found.push_back("module " + name + " is not built");
    }
    if (moduleOfDir_.empty()) found.push_back("the build's table names no module");
    for (const std::string& file : files_) {
      if (file.starts_with("src/") && file != "src/main.cpp" && moduleOf(file).empty()) {
        found.push_back(file + " is in a folder of no module");
      }
    }
  }

  void checkLinks(std::vector<std::string>& found) const {
    Graph graph;
    for (const auto& [name, target] : targets_) {
      if (target.kind != "module") continue;
      graph[name] = linkedModules(name);
      for (const std::string& module : graph[name]) {
        if (rankOf(module) >= rankOf(name)) {
          found.push_back("the build links module " + ranked(name) + " with " + ranked(module) +
                          ", which is not below it");
        }
      }
    }
    if (const std::string cycle = findCycle(graph); !cycle.empty()) {
      found.push_back("the build links modules in a cycle: " + cycle);
    }
  }

  void checkIncludes(std::vector<std::string>& found) const {
    Graph graph;
    for (const Include& include : includes_) {
      if (!include.file.starts_with("src/") || !include.header.starts_with("src/")) continue;
      const std::string from = moduleOf(include.file);
      const std::string to = moduleOf(include.header);
      if (to.empty()) {
        found.push_back(where(include) + ", which belongs to no module");
        continue;
      }
      if (from.empty() || from == to) continue;
      graph[from].insert(to);
      if (rankOf(to) >= rankOf(from)) {
        found.push_back(where(include) + ": module " + ranked(from) + " includes " + ranked(to) +
                        ", which is not below it");
      }
      if (!reachable(from).contains(to)) {
        found.push_back(where(include) + ": the build does not link module " + from + " with " +
                        to);
      }
    }
    if (const std::string cycle = findCycle(graph); !cycle.empty()) {
      found.push_back("modules include each other in a cycle: " + cycle);
    }
  }

  void checkSeparation(std::vector<std::string>& found) const {
    for (const Include& include : includes_) {
      const std::string top = include.file.substr(0, include.file.find('/'));
      if (!include.header.starts_with(top + "/")) {
        found.push_back(where(include) + ", outside " + top + "/");
      }
    }
    for (const auto& [name, target] : targets_) {
      if (target.kind != "sandbox") continue;
      for (const std::string& library : target.links) {
        auto linked = targets_.find(library);
        if (linked != targets_.end() && linked->second.kind == "module") {
          found.push_back("the build links the sandbox's " + name + " with module " + library);
        }
      }
    }
  }

  void checkInternalHeaders(std::vector<std::string>& found) const {
    for (const Include& include : includes_) {
      if (internal_.contains(include.header) &&
          fs::path(include.file).parent_path() != fs::path(include.header).parent_path()) {
        found.push_back(where(include) + ", a header internal to its folder");
      }
    }
  }

  fs::path root_;
  std::map<std::string, Target> targets_;
  std::map<std::string, std::string> moduleOfDir_;
  std::map<std::string, int> rank_;
  std::vector<std::string> files_;
  std::set<std::string> internal_;
  std::vector<Include> includes_;
};

TEST(LayeringTest, TheSourcesAndTheBuildKeepTheLayers) {
  std::ifstream table(AS_MODULE_TABLE);
  ASSERT_TRUE(table) << "no module table at " << AS_MODULE_TABLE;
  const Layering layering(AS_SOURCE_DIR, table, kModuleRanks);
  ASSERT_GT(layering.IncludeCount(), 100u);
  ASSERT_TRUE(layering.HasInternalHeaders());
  for (const std::string& violation : layering.Violations()) ADD_FAILURE() << violation;
}

// A scratch source tree, removed at the end of the test.
class ScratchTree {
 public:
  ScratchTree() {
    std::string pattern = (fs::temp_directory_path() / "layering-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
  }
  ~ScratchTree() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  ScratchTree(const ScratchTree&) = delete;
  ScratchTree& operator=(const ScratchTree&) = delete;

  void Write(const std::string& file, const std::string& text) const {
    fs::create_directories((root_ / file).parent_path());
    std::ofstream(root_ / file) << text;
  }
  const fs::path& Root() const { return root_; }

 private:
  fs::path root_;
};

// Each case plants one breach in a small tree that keeps the rules
// otherwise, and the checker must report it, and nothing else.
TEST(LayeringTest, EachPlantedBreachIsReported) {
  constexpr ModuleRank kRanks[] = {{"base", 0}, {"left", 1}, {"right", 1}, {"top", 2}};
  const std::string kTable =
      "module base: src/base | nlohmann_json::nlohmann_json\n"
      "module left: src/left | base\n"
      "module right: src/right | base\n"
      "module top: src/top | left right\n"
      "sandbox sandbox_core: | date::date-tz\n";
  const std::map<std::string, std::string> kSound = {
      {"src/base/error.h", "#pragma once\n"},
      {"src/base/secret.h", "// Internal to this folder: only base/ uses it.\n"},
      {"src/base/error.cpp", "#include \"base/error.h\"\n#include \"secret.h\"\n"},
      {"src/left/left.cpp", "#include \"left/left.h\"\n#include <string>\n"},
      {"src/left/left.h", "#include \"base/error.h\"\n"},
      {"src/right/right.h", "#include <base/error.h>\n"},
      {"src/top/top.cpp", "#include \"left/left.h\"\n#include \"right/right.h\"\n"},
      {"src/main.cpp", "#include \"top/top.h\"\n"},
      {"src/top/top.h", "\n"},
      {"sandbox/engine/engine.cpp", "#include \"sandbox/engine/engine.h\"\n"},
      {"sandbox/engine/engine.h", "#include <nlohmann/json.hpp>\n"},
  };
  struct Case {
    std::string name;
    std::map<std::string, std::string> files;  // added to or replacing kSound's
    std::string tableLines;                    // appended to kTable
    std::string violation;                     // a part of the one report
  };
  const Case cases[] = {
      {"the sound tree", {}, "", ""},
      {"an indented include sideways",
       {{"src/left/left.cpp", "#include \"left/left.h\"\n  #  include \"right/right.h\"\n"}},
       "",
       "src/left/left.cpp:2 includes src/right/right.h: module left (rank 1) includes right"},
      {"an angle-bracket include upwards",
       {{"src/base/error.cpp", "#include <top/top.h>\n"}},
       "",
       "src/base/error.cpp:1 includes src/top/top.h: module base (rank 0) includes top (rank 2)"},
      {"an include the build does not link",
       {{"src/top/top.cpp", "#include \"right/right.h\"\n"}},
       "module top: src/top | left\n",
       "the build does not link module top with right"},
      {"a cycle declared only in the build",
       {},
       "module base: src/base | top\n",
       "the build links modules in a cycle: base -> top -> left -> base"},
      {"a sandbox source including src/",
       {{"sandbox/engine/engine.h", "#include \"base/error.h\"\n"}},
       "",
       "sandbox/engine/engine.h:1 includes src/base/error.h, outside sandbox/"},
      {"the sandbox linked with a module",
       {},
       "sandbox as-sandbox: | sandbox_core left\n",
       "the build links the sandbox's as-sandbox with module left"},
      {"src/ including a test helper",
       {{"tests/support/temp_dir.h", "\n"},
        {"src/top/top.cpp", "#include \"support/temp_dir.h\"\n"}},
       "",
       "src/top/top.cpp:1 includes tests/support/temp_dir.h, outside src/"},
      {"a folder of no module",
       {{"src/stray/stray.cpp", "\n"}},
       "",
       "src/stray/stray.cpp is in a folder of no module"},
      {"an internal header used from another folder",
       {{"src/left/left.cpp", "#include \"base/secret.h\"\n"}},
       "",
       "src/left/left.cpp:1 includes src/base/secret.h, a header internal to its folder"},
      {"a module without a rank",
       {{"src/extra/extra.cpp", "\n"}},
       "module extra: src/extra | base\n",
       "module extra has no rank"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchTree tree;
    std::map<std::string, std::string> files = kSound;
    for (const auto& [file, text] : c.files) files[file] = text;
    for (const auto& [file, text] : files) tree.Write(file, text);
    std::istringstream table(kTable + c.tableLines);
    const std::vector<std::string> violations = Layering(tree.Root(), table, kRanks).Violations();
    if (c.violation.empty()) {
      EXPECT_EQ(violations, std::vector<std::string>{});
      continue;
    }
    ASSERT_FALSE(violations.empty());
    EXPECT_TRUE(std::ranges::any_of(violations, [&](const std::string& violation) {
      return violation.find(c.violation) != std::string::npos;
    })) << ::testing::PrintToString(violations);
  }
}

}  // namespace
