// as-sandbox check as a pipeline runs it: the findings, and an exit status
// for each outcome.
#include "sandbox/check/check_command.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "sandbox/common/text_layout.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace sandbox {
namespace {

using nlohmann::json;

// Passed as --now so that findings about past and coming dates do not change with the day the test
// runs.
constexpr const char* kNow = "1736942400000";  // 2025-01-15 12:00 UTC

// Runs the executable in a temporary directory that holds copies of two policies, so cases can
// name files by relative path and the messages repeat just that name.
class CheckCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"tour_policy.json", "tour_policy_fixed.json"}) {
      std::ostringstream text;
      text << std::ifstream(std::string(AS_SOURCE_DIR) + "/tests/sandbox/simulate/golden/" + name)
                  .rdbuf();
      // A file that could not be opened leaves the stream empty, and stops the test here instead
      // of surfacing later as a puzzling policy error.
      ASSERT_FALSE(text.str().empty());
      work_.WriteFile(name, text.str());
    }
  }

  test_support::ProcessResult Run(std::vector<std::string> args) {
    test_support::ProcessOptions options;
    options.args = std::move(args);
    // Fixes the width of the text output at 80 columns, whatever terminal the tests run in.
    options.env = {{"COLUMNS", "80"}};
    options.workingDirectory = work_.Path();
    return test_support::RunProcess(AS_SANDBOX, options);
  }

  test_support::TempDir work_;
};

TEST_F(CheckCommandTest, ExitStatusesTellFindingsFromErrors) {
  work_.WriteFile("refused.json", R"({"instanceMinCount": 3, "instanceMaxCount": 2})");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string outStart;
    std::string err;
  };
  // 0 means no findings, 3 findings, 1 a policy that cannot be read or is refused, and 2 a wrong
  // command line. With a status of their own, findings can be told from a check that did not run.
  const Case cases[] = {
      {{"check", "tour_policy_fixed.json", "--now", kNow},
       0,
       "tour_policy_fixed.json: no findings under the sandbox's metric model.\n",
       ""},
      {{"check", "tour_policy.json", "--now", kNow}, 3, "tour_policy.json: 2 findings\n\n- ", ""},
      {{"check", "missing.json"},
       1,
       "",
       "as-sandbox: missing.json: cannot be read: No such file or directory\n"},
      {{"check", "refused.json"},
       1,
       "",
       "as-sandbox: refused.json: instanceMaxCount must be greater than or equal to "
       "instanceMinCount.\n"},
      {{"check"},
       2,
       "",
       "as-sandbox check: the policy file is missing (see as-sandbox check --help)\n"},
      {{"check", "tour_policy.json", "--model", "capacity=0"},
       2,
       "",
       "as-sandbox check: --model needs capacity to be a number above 0 up to 1e+09: "
       "capacity=0 (see as-sandbox check --help)\n"},
      {{"check", "tour_policy.json", "--model", "cpu=3"},
       2,
       "",
       "as-sandbox check: --model takes KEY=VALUE pairs with the keys memory-at-rest, "
       "memory-per-request, heap-at-rest, heap-per-request, response-at-rest, capacity: cpu=3 "
       "(see as-sandbox check --help)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    test_support::ProcessResult result = Run(c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out.substr(0, c.outStart.size()), c.outStart) << result.out;
    // An empty outStart matches any output, so the error cases need this second check that stdout
    // stayed empty.
    if (c.outStart.empty()) {
      EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(result.err, c.err);
  }
  test_support::ProcessResult help = Run({"check", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: as-sandbox check POLICY.json [options]\n", 0), 0u);
}

TEST_F(CheckCommandTest, TextFitsTheTerminalAndJsonCarriesTheSameFindings) {
  test_support::ProcessResult text = Run({"check", "tour_policy.json", "--now", kNow});
  std::istringstream lines(text.out);
  // Measured in display columns, not bytes: ≥ is three bytes long but takes one column.
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(DisplayColumns(line), 80u) << line;
  }
  EXPECT_NE(text.out.find("\n- policyTriggers[0], policyTriggers[1]: Memory > 80 % at ≥ 100 "
                          "requests/s per\n  instance meets Throughput < 100 requests/s: these "
                          "rules will undo each other.\n"),
            std::string::npos)
      << text.out;

  // A model calibrated to an application that idles at 50 % memory: the
  // Memory rule now scales out from 50 requests/s per instance, and never
  // scales in below 30 %.
  test_support::ProcessResult calibrated =
      Run({"check", "tour_policy.json", "--now", kNow, "--json", "--model", "memory-at-rest=50"});
  // Under the default model Memory climbs from 20 % at rest to 80 % at 100 requests/s, 0.6 % for
  // each. From 50 % at rest it reaches 80 % after (80 - 50) / 0.6 = 50 requests/s. The status
  // stays 3 with --json.
  EXPECT_EQ(calibrated.status, 3);
  // With exceptions turned off, text that is not JSON gives a discarded value, which the is_object
  // assertion then catches.
  json report = json::parse(calibrated.out, nullptr, false);
  ASSERT_TRUE(report.is_object()) << calibrated.out;
  EXPECT_EQ(report["model"]["memory-at-rest"], 50);
  // Not named in --model, so it keeps its default.
  EXPECT_EQ(report["model"]["capacity"], 250);
  ASSERT_EQ(report["findings"].size(), 3u);
  EXPECT_EQ(report["findings"][0]["kind"], "never-scales-in");
  EXPECT_EQ(report["findings"][1]["kind"], "rules-undo-each-other");
  EXPECT_EQ(report["findings"][1]["subject"], "policyTriggers[0], policyTriggers[1]");
  EXPECT_EQ(
      report["findings"][1]["message"].get<std::string>().rfind(
          "Memory > 80 % at ≥ 50 requests/s per instance meets Throughput < 100 requests/s", 0),
      0u);
}

}  // namespace
}  // namespace sandbox
