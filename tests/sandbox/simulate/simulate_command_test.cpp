// as-sandbox simulate as a user runs it: the chart, the SVG and the JSON
// history, and one clear line for every bad file or argument.
#include "sandbox/simulate/simulate_command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"

namespace sandbox {
namespace {

using nlohmann::json;

// The day before the sandbox's fixed clock of the process-level tests.
constexpr const char* kDayBefore = "2025-01-14T12:00:00Z";

std::string golden(const std::string& name) {
  return std::string(AS_SOURCE_DIR) + "/tests/sandbox/simulate/golden/" + name;
}

// A working directory holding the policy the README's tour creates: two
// rules for a Java application and schedules in India Standard Time.
class SimulateCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ostringstream policy;
    policy << std::ifstream(golden("tour_policy.json")).rdbuf();
    ASSERT_FALSE(policy.str().empty());
    work_.WriteFile("policy.json", policy.str());
  }

  // Runs as-sandbox simulate with `args` in the working directory.
  test_support::ProcessResult Simulate(std::vector<std::string> args,
                                       std::map<std::string, std::string> env = {}) {
    test_support::ProcessOptions options;
    options.args = {"simulate"};
    options.args.insert(options.args.end(), args.begin(), args.end());
    options.env = std::move(env);
    options.workingDirectory = work_.Path();
    return test_support::RunProcess(AS_SANDBOX, options);
  }

  test_support::TempDir work_;
};

TEST_F(SimulateCommandTest, ChartAtEightyColumnsMatchesTheGoldenFile) {
  test_support::ProcessResult chart =
      Simulate({"policy.json", "--start", kDayBefore}, {{"COLUMNS", "80"}});
  EXPECT_EQ(chart.err, "");
  EXPECT_EQ(chart.status, 0);
  const std::string file = golden("simulate_chart_80.txt");
  if (std::getenv("AS_UPDATE_GOLDEN") != nullptr) std::ofstream(file) << chart.out;
  std::ostringstream expected;
  expected << std::ifstream(file).rdbuf();
  EXPECT_EQ(chart.out, expected.str());
}

TEST_F(SimulateCommandTest, SvgIsWellFormedXmlAndJsonIsTheHistoryAnswer) {
  test_support::ProcessResult written =
      Simulate({"policy.json", "--start", kDayBefore, "--svg", "chart.svg"}, {{"COLUMNS", "80"}});
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_NE(written.out.find("\nSVG chart written to chart.svg\n"), std::string::npos);
  test_support::ProcessOptions lint;
  lint.args = {"--noout", work_.Join("chart.svg")};
  test_support::ProcessResult parsed = test_support::RunProcess("/usr/bin/xmllint", lint);
  EXPECT_EQ(parsed.err, "");
  EXPECT_EQ(parsed.status, 0);
  EXPECT_EQ(
      work_.ReadFile("chart.svg").rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0),
      0u);

  test_support::ProcessResult history = Simulate({"policy.json", "--start", kDayBefore, "--json"});
  EXPECT_EQ(history.status, 0);
  json answer = json::parse(history.out, nullptr, false);
  ASSERT_TRUE(answer.is_object()) << history.out;
  EXPECT_EQ(answer["timestamp"], 1736942400000);
  ASSERT_FALSE(answer["data"].empty());
  for (const json& record : answer["data"]) {
    EXPECT_EQ(record.size(), 9u);
    EXPECT_EQ(record["timezone"], "(GMT +05:30) Asia/Kolkata");
  }
}

TEST_F(SimulateCommandTest, BadFilesAndArgumentsGetOneClearLine) {
  work_.WriteFile("broken.json", "{\n  \"instanceMinCount\": 2,\n  oops\n}");
  work_.WriteFile("demand.csv", "time,metric,demand\n0,*,100\n15m,Memory,lots\n");
  work_.WriteFile("memory.csv", "0,Memory,100\n");
  struct Case {
    std::vector<std::string> args;
    std::string err;
    int status;
  };
  const Case cases[] = {
      {{"missing.json"},
       "as-sandbox: missing.json: cannot be read: No such file or directory\n",
       1},
      {{"broken.json"}, "as-sandbox: broken.json: not valid JSON (line 3, column 3)\n", 1},
      {{"policy.json", "--workload", "demand.csv"},
       "as-sandbox: demand.csv:3: the demand 'lots' is not a number of requests per second from "
       "0 to 1e9\n",
       1},
      {{"policy.json", "--workload", "memory.csv"},
       "as-sandbox: memory.csv: no demand for Throughput, which policyTriggers[1] observes (add "
       "Throughput or * points)\n",
       1},
      {{"policy.json", "--hours", "0"},
       "as-sandbox simulate: --hours must be an integer from 1 to 8784: 0 (see as-sandbox "
       "simulate --help)\n",
       2},
      {{"policy.json", "--start", "yesterday"},
       "as-sandbox simulate: --start must be a timestamp such as 2025-01-15T08:00:00Z or "
       "2025-01-15T08:00:00+0100: yesterday (see as-sandbox simulate --help)\n",
       2},
      {{}, "as-sandbox simulate: the policy file is missing (see as-sandbox simulate --help)\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    test_support::ProcessResult result = Simulate(c.args);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
  }
  test_support::ProcessResult help = Simulate({"-h"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: as-sandbox simulate POLICY.json [options]\n", 0), 0u);
}

TEST_F(SimulateCommandTest, ControlCharactersFromThePolicyNeverReachTheTerminal) {
  work_.WriteFile("odd.json", R"({"instanceMinCount": 1, "instanceMaxCount": 1,
    "schedules": {"timezone": "(GMT +00:00) \u001b[2JNowhere/Zone",
      "specificDate": [{"type": "SPECIFICDATE", "minInstCount": 2, "maxInstCount": 2,
        "startDate": "2025-01-15", "startTime": "00:00", "endDate": "2025-01-15",
        "endTime": "06:00", "timeZone": ""}]}})");
  test_support::ProcessResult chart =
      Simulate({"odd.json", "--start", kDayBefore, "--svg", "odd.svg"}, {{"COLUMNS", "80"}});
  EXPECT_EQ(chart.status, 0) << chart.err;
  EXPECT_EQ(chart.out.find('\x1b'), std::string::npos);
  // A zone tzdata does not know keeps the label's offset.
  EXPECT_NE(chart.out.find("(UTC+00:00)"), std::string::npos) << chart.out;
  EXPECT_EQ(work_.ReadFile("odd.svg").find('\x1b'), std::string::npos);
  test_support::ProcessResult history = Simulate({"odd.json", "--start", kDayBefore, "--json"});
  EXPECT_NE(history.out.find("\\u001b[2JNowhere/Zone"), std::string::npos) << history.out;
}

}  // namespace
}  // namespace sandbox
