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
      {{"policy.json", "--hours", "0"},
       "as-sandbox simulate: --hours must be an integer from 1 to 8784: 0 (see as-sandbox "
       "simulate --help)\n",
       2},
      {{"policy.json", "--start", "yesterday"},
       "as-sandbox simulate: --start must be a timestamp such as 2025-01-15T08:00:00Z or "
       "2025-01-15T08:00:00+0100: yesterday (see as-sandbox simulate --help)\n",
       2},
      {{}, "as-sandbox simulate: the policy file is missing (see as-sandbox simulate --help)\n", 2},
      {{"policy.json", "--explain=yesterday"},
       "as-sandbox simulate: --explain must be FROM[,TO], each a timestamp such as "
       "2025-01-15T08:00:00Z or an offset from the start such as 90m, 2h or 1d: yesterday (see "
       "as-sandbox simulate --help)\n",
       2},
      {{"policy.json", "--start", "9999-12-31T12:00:00Z"},
       "as-sandbox simulate: --start and --hours must end the simulation by "
       "9999-12-31T23:59:59Z (see as-sandbox simulate --help)\n",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    test_support::ProcessResult result = Simulate(c.args);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
  }
  // A rule whose metric has no demand never acts, as in the serving
  // sandbox: a warning, not a failure.
  test_support::ProcessResult uncovered = Simulate({"policy.json", "--workload", "memory.csv"});
  EXPECT_EQ(uncovered.err,
            "as-sandbox: warning: memory.csv: no demand for Throughput, which policyTriggers[1] "
            "observes: that rule never acts (add Throughput or * points)\n");
  EXPECT_EQ(uncovered.status, 0);
  EXPECT_NE(uncovered.out.find("Actions: "), std::string::npos);
  test_support::ProcessResult help = Simulate({"-h"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: as-sandbox simulate POLICY.json [options]\n", 0), 0u);
}

TEST_F(SimulateCommandTest, ExplainSaysWhyEachActionWasTakenForPeopleAndPrograms) {
  const json history = json::parse(Simulate({"policy.json", "--start", kDayBefore, "--json"}).out);
  ASSERT_FALSE(history["data"].empty());

  // One JSON object per line and action, in the order of the actions.
  test_support::ProcessResult lines =
      Simulate({"policy.json", "--start", kDayBefore, "--explain", "--json"});
  EXPECT_EQ(lines.status, 0) << lines.err;
  std::istringstream in(lines.out);
  std::vector<int64_t> starts;
  for (std::string line; std::getline(in, line);) {
    const json step = json::parse(line, nullptr, false);
    ASSERT_TRUE(step.is_object()) << line;
    ASSERT_TRUE(step["action"].is_object()) << line;
    EXPECT_EQ(step["rules"].size(), 2u);
    starts.push_back(step["time"]);
  }
  std::vector<int64_t> recorded;
  for (const json& record : history["data"])
    recorded.insert(recorded.begin(), record["startTime"].get<int64_t>());
  EXPECT_EQ(starts, recorded);

  // For a person, the actions from half an hour to two hours after the start.
  test_support::ProcessResult text =
      Simulate({"policy.json", "--start", kDayBefore, "--explain", "30m,2h"});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out.rfind("Every action explained, in the local time of Asia/Kolkata:\n\n", 0), 0u)
      << text.out;
  std::istringstream blocks(text.out);
  int actions = 0;
  for (std::string line; std::getline(blocks, line);) {
    if (line.size() < 20 || line[0] != '2') continue;
    ++actions;
    // The start is 17:30 in India.
    EXPECT_GE(line.substr(0, 19), "2025-01-14 18:00:00") << line;
    EXPECT_LE(line.substr(0, 19), "2025-01-14 19:30:00") << line;
  }
  EXPECT_GT(actions, 0) << text.out;
  test_support::ProcessResult none =
      Simulate({"policy.json", "--start", kDayBefore, "--explain=1h,1h"});
  EXPECT_EQ(none.out,
            "Every action explained, in the local time of Asia/Kolkata:\n\n(none in the range)\n");
}

TEST_F(SimulateCommandTest, ControlCharactersFromThePolicyNeverReachTheTerminal) {
  const std::string rule = R"("statWindow": 300, "breachDuration": 600,
    "lowerThreshold": 30, "upperThreshold": 80, "instanceStepCountDown": 1,
    "instanceStepCountUp": 1, "stepDownCoolDownSecs": 600, "stepUpCoolDownSecs": 600)";
  struct Case {
    std::string policy;
    std::string err;
  };
  const Case cases[] = {
      {R"({"instanceMinCount": 1, "instanceMaxCount": 1,
          "schedules": {"timezone": "(GMT +00:00) \u001b[2JNowhere/Zone",
          "specificDate": [{"type": "SPECIFICDATE", "minInstCount": 2, "maxInstCount": 2,
            "startDate": "2025-01-15", "startTime": "00:00", "endDate": "2025-01-15",
            "endTime": "06:00", "timeZone": ""}]}})",
       "as-sandbox: odd.json: schedules.timezone '(GMT +00:00) \\x1b[2JNowhere/Zone' is not a "
       "known time zone: the name must be an IANA zone, letter case as in tzdata.\n"},
      {R"({"instanceMinCount": 1, "instanceMaxCount": 2,
          "policyTriggers": [{"metricType": "\u001b[2J", )" +
           rule + "}]}",
       "as-sandbox: odd.json: policyTriggers[0].metricType '\\x1b[2J' is not a known metric "
       "type.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    work_.WriteFile("odd.json", c.policy);
    test_support::ProcessResult refused = Simulate({"odd.json", "--start", kDayBefore});
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, c.err);
    EXPECT_EQ(refused.status, 1);
  }
}

}  // namespace
}  // namespace sandbox
