// as-sandbox simulate: the chart, the SVG and the JSON history, and that the
// serving sandbox tells the same story after policy-attach.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "process/e2e_sandbox.h"

namespace e2e {
namespace {

using nlohmann::json;

// The day before the sandbox's fixed clock.
constexpr const char* kDayBefore = "2025-01-14T12:00:00Z";

// Every test starts with the tour's policy as policy.json in work_, and Simulate runs the program
// inside that directory, so a bare file name in the arguments means a file there. The tests that
// compare with the serving sandbox call StartSandbox before Run; the others need no server.
class E2eSimulateTest : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    // A skip in the base SetUp returns from that function alone, so without this check the set-up
    // below would go on for a test that is already skipped.
    if (IsSkipped()) return;
    // The policy the README's tour creates: two rules for a Java application
    // and schedules in India Standard Time.
    std::ifstream tour(std::string(AS_SOURCE_DIR) + "/tests/process/golden/tour_policy.json");
    std::ostringstream policy;
    policy << tour.rdbuf();
    // A golden file that cannot be opened gives an empty string rather than an error. Stopping
    // here keeps the test body from running against an empty policy.
    ASSERT_FALSE(policy.str().empty());
    work_.WriteFile("policy.json", policy.str());
  }

  // Puts "simulate" before `args`, so callers pass what follows the subcommand. A build without
  // AS_SANDBOX has no program to run and gets a value-initialised result.
  test_support::ProcessResult Simulate(std::vector<std::string> args,
                                       std::map<std::string, std::string> env = {}) {
    test_support::ProcessOptions options;
    options.args = {"simulate"};
    options.args.insert(options.args.end(), args.begin(), args.end());
    options.env = std::move(env);
    // Relative names such as policy.json and chart.svg are read and written here.
    options.workingDirectory = work_.Path();
#ifdef AS_SANDBOX
    return test_support::RunProcess(AS_SANDBOX, options);
#else
    return {};
#endif
  }
};

// The width and the start time are both pinned, since the chart depends on them and the comparison
// is byte for byte.
TEST_F(E2eSimulateTest, ChartAtEightyColumnsMatchesTheGoldenFile) {
  test_support::ProcessResult chart =
      Simulate({"policy.json", "--start", kDayBefore}, {{"COLUMNS", "80"}});
  EXPECT_EQ(chart.err, "");
  EXPECT_EQ(chart.status, 0);
  const std::string golden =
      std::string(AS_SOURCE_DIR) + "/tests/process/golden/simulate_chart_80.txt";
  // With AS_UPDATE_GOLDEN set, the file is rewritten first and then read back. The temporary
  // stream closes at the end of this statement, so the read below sees the whole chart. The checks
  // above do not stop the test, so look at their result before keeping a new golden file.
  if (std::getenv("AS_UPDATE_GOLDEN") != nullptr) std::ofstream(golden) << chart.out;
  std::ostringstream expected;
  expected << std::ifstream(golden).rdbuf();
  EXPECT_EQ(chart.out, expected.str());
}

TEST_F(E2eSimulateTest, SvgIsWellFormedXmlAndJsonIsTheHistoryAnswer) {
  test_support::ProcessResult written =
      Simulate({"policy.json", "--start", kDayBefore, "--svg", "chart.svg"}, {{"COLUMNS", "80"}});
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_NE(written.out.find("\nSVG chart written to chart.svg\n"), std::string::npos);
  // With --noout xmllint prints nothing for a well-formed document, so any text on stderr is a
  // complaint about the chart.
  test_support::ProcessOptions lint;
  lint.args = {"--noout", work_.Join("chart.svg")};
  test_support::ProcessResult parsed = test_support::RunProcess("/usr/bin/xmllint", lint);
  EXPECT_EQ(parsed.err, "");
  EXPECT_EQ(parsed.status, 0);
  // rfind with position 0 can match at the very start and nowhere else, which makes this a "starts
  // with" check: the XML declaration, then the svg element.
  EXPECT_EQ(
      work_.ReadFile("chart.svg").rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0),
      0u);

  test_support::ProcessResult history = Simulate({"policy.json", "--start", kDayBefore, "--json"});
  EXPECT_EQ(history.status, 0);
  // Parsing without exceptions turns bad output into a discarded value, which is not an object, so
  // the next line can fail and show the text.
  json answer = json::parse(history.out, nullptr, false);
  ASSERT_TRUE(answer.is_object()) << history.out;
  // 2025-01-15T12:00:00Z in milliseconds, 24 hours after kDayBefore: the run covers one day when
  // --hours is not given.
  EXPECT_EQ(answer["timestamp"], 1736942400000);
  ASSERT_FALSE(answer["data"].empty());
  for (const json& record : answer["data"]) {
    // An exact count, so a field added to or dropped from a record fails the test.
    EXPECT_EQ(record.size(), 9u);
    EXPECT_EQ(record["timezone"], "(GMT +05:30) Asia/Kolkata");
  }
}

TEST_F(E2eSimulateTest, AttachedPolicyServesTheSameRecordsAsTheSimulation) {
  StartSandbox();
  test_support::ProcessResult attached = Run({"policy-attach", "myapp", "-p", "policy.json"});
  ASSERT_EQ(attached.status, 0) << attached.err;
  test_support::ProcessResult shown = Run({"history-show", "myapp", "--json"});
  ASSERT_EQ(shown.status, 0) << shown.err;
  const json served = json::parse(shown.out, nullptr, false);
  // The simulated day has to end at the sandbox's clock, because the comparison below takes in the
  // timestamp as well as the records.
  const json simulated =
      json::parse(Simulate({"policy.json", "--start", kDayBefore, "--hours", "24", "--json"}).out,
                  nullptr, false);
  ASSERT_TRUE(served.is_object() && simulated.is_object()) << shown.out;
  // Rules out two histories that are equal because they hold next to nothing.
  EXPECT_GT(served["data"].size(), 3u);
  EXPECT_EQ(served, simulated);

  // The table reads the same events: the two rules take turns.
  test_support::ProcessResult table = Run({"history-show", "myapp"});
  for (const char* event : {"Memory is higher than 80% for 600 seconds.",
                            "Throughput is lower than 100 requests/s for 600 seconds."}) {
    EXPECT_NE(table.out.find(event), std::string::npos) << event << "\n" << table.out;
  }
}

TEST_F(E2eSimulateTest, RefusesWhatPolicyAttachRefusesWithTheSameSentence) {
  StartSandbox();
  // The trigger is complete but for its metric type, so the refusal can name the field by its
  // index and path.
  work_.WriteFile("bad.json", R"({"instanceMinCount": 2, "instanceMaxCount": 6,
    "policyTriggers": [{"metricType": "CPU", "statWindow": 300, "breachDuration": 600,
    "lowerThreshold": 30, "upperThreshold": 80, "instanceStepCountDown": 1,
    "instanceStepCountUp": 1, "stepDownCoolDownSecs": 600, "stepUpCoolDownSecs": 600}]})");
  const std::string sentence = "policyTriggers[0].metricType 'CPU' is not a known metric type.";
  test_support::ProcessResult attach = Run({"policy-attach", "myapp", "-p", "bad.json"});
  // policy-attach prints other text around the sentence, so it is looked for as a line of its own.
  // For simulate the whole of stderr is compared.
  EXPECT_NE(attach.err.find("\n" + sentence + "\n"), std::string::npos) << attach.err;
  test_support::ProcessResult simulate = Simulate({"bad.json"});
  EXPECT_EQ(simulate.out, "");
  EXPECT_EQ(simulate.err, "as-sandbox: bad.json: " + sentence + "\n");
  EXPECT_EQ(simulate.status, 1);
}

TEST_F(E2eSimulateTest, BadFilesAndArgumentsGetOneClearLine) {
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

TEST_F(E2eSimulateTest, ControlCharactersFromThePolicyNeverReachTheTerminal) {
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
}  // namespace e2e
