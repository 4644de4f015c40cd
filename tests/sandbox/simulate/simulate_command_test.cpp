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

#include "sandbox/common/text_layout.h"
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
  // Copies the policies under short names, because the messages and charts compared below quote
  // the file name as it was given. A source that cannot be read leaves the stream empty, which the
  // ASSERT turns into a failure here instead of a confusing one from the program. ASSERT works in
  // SetUp, which returns void, but not in a constructor.
  void SetUp() override {
    for (const auto& [from, to] : {std::pair{"tour_policy.json", "policy.json"},
                                   std::pair{"tour_policy_fixed.json", "fixed.json"}}) {
      std::ostringstream policy;
      policy << std::ifstream(golden(from)).rdbuf();
      ASSERT_FALSE(policy.str().empty());
      work_.WriteFile(to, policy.str());
    }
  }

  // Runs as-sandbox simulate with `args` in the working directory.
  test_support::ProcessResult Simulate(std::vector<std::string> args,
                                       std::map<std::string, std::string> env = {}) {
    // Starts the real program as a child process, so exit status, standard output and standard
    // error are judged separately. Running it in the temporary directory lets the arguments name
    // files without a path, and the files it writes, such as chart.svg, land there too.
    test_support::ProcessOptions options;
    options.args = {"simulate"};
    options.args.insert(options.args.end(), args.begin(), args.end());
    options.env = std::move(env);
    options.workingDirectory = work_.Path();
    return test_support::RunProcess(AS_SANDBOX, options);
  }

  // GoogleTest builds a new fixture for each test, so files written by one test are not seen by
  // another.
  test_support::TempDir work_;
};

TEST_F(SimulateCommandTest, ChartAtEightyColumnsMatchesTheGoldenFile) {
  // COLUMNS fixes the chart's width; the golden file holds for 80 columns and for this start
  // alone.
  test_support::ProcessResult chart =
      Simulate({"policy.json", "--start", kDayBefore}, {{"COLUMNS", "80"}});
  EXPECT_EQ(chart.err, "");
  EXPECT_EQ(chart.status, 0);
  const std::string file = golden("simulate_chart_80.txt");
  // With AS_UPDATE_GOLDEN set, even to an empty value, the file is rewritten before it is read
  // back, so the comparison below then passes and the change has to be judged in the diff. The
  // temporary stream is closed at the end of this statement, which puts the text on disk before
  // the next read.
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
  // With --noout xmllint prints nothing for a well-formed file, so empty error output and status 0
  // are both expected. The program has to be installed at this path.
  test_support::ProcessResult parsed = test_support::RunProcess("/usr/bin/xmllint", lint);
  EXPECT_EQ(parsed.err, "");
  EXPECT_EQ(parsed.status, 0);
  // A result of 0 from rfind with position 0 means that the text starts with the given prefix; the
  // same test is used further down for headings.
  EXPECT_EQ(
      work_.ReadFile("chart.svg").rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0),
      0u);

  test_support::ProcessResult history = Simulate({"policy.json", "--start", kDayBefore, "--json"});
  EXPECT_EQ(history.status, 0);
  // With the last argument false a syntax error gives a discarded value and no exception, so the
  // ASSERT below can fail with the output that caused it.
  json answer = json::parse(history.out, nullptr, false);
  ASSERT_TRUE(answer.is_object()) << history.out;
  // The answer is stamped with the end of the window: 1736942400000 is 2025-01-15 12:00 UTC, a day
  // after kDayBefore, since a run without --hours covers 24 hours.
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
  // Status 1 stands for a file that cannot be read or is not valid, status 2 for wrong arguments,
  // whose message also points to --help. The last row starts at noon on the last day that can be
  // written, so the default 24 hours would end past it.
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
    // A failed run must leave standard output empty, so that a program reading it never takes an
    // error for a result.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
  }
  // A rule whose metric has no demand never acts, as in the serving
  // sandbox: a warning, not a failure.
  test_support::ProcessResult uncovered = Simulate({"policy.json", "--workload", "memory.csv"});
  // The tour policy has rules for Memory and Throughput, and memory.csv covers just the first. The
  // warning goes to standard error while the chart is still drawn.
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
    // Both rules of the policy are listed for an action, not just the one that caused it.
    EXPECT_EQ(step["rules"].size(), 2u);
    starts.push_back(step["time"]);
  }
  // The served history is newest first and the explanations are oldest first. Inserting each start
  // at the front reverses the history, so the two lists can be compared element by element.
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
    // A line that begins an action starts with its year, while its details are indented. The
    // length check makes sure that the 19 characters of the timestamp are there to cut out; in
    // this fixed-width form comparing text is the same as comparing times.
    if (line.size() < 20 || line[0] != '2') continue;
    ++actions;
    // The start is 17:30 in India.
    EXPECT_GE(line.substr(0, 19), "2025-01-14 18:00:00") << line;
    EXPECT_LE(line.substr(0, 19), "2025-01-14 19:30:00") << line;
  }
  // Without this the loop above would also pass on a text with no actions in it.
  EXPECT_GT(actions, 0) << text.out;
  // A range whose two ends are equal is accepted and covers a single moment. No action falls on
  // it, so the heading is followed by a note instead of nothing.
  test_support::ProcessResult none =
      Simulate({"policy.json", "--start", kDayBefore, "--explain=1h,1h"});
  EXPECT_EQ(none.out,
            "Every action explained, in the local time of Asia/Kolkata:\n\n(none in the range)\n");
}

TEST_F(SimulateCommandTest, CountsUpToTwoToThe63AreChartedWithoutOverflow) {
  // Every step and count the policy checks accept at their largest; the
  // sanitizer builds end the run at any overflow.
  work_.WriteFile("huge.json", R"({"instanceMinCount": 1,
    "instanceMaxCount": 9223372036854775807, "policyTriggers": [
    {"metricType": "Throughput", "statWindow": 60, "breachDuration": 60, "lowerThreshold": 1,
     "upperThreshold": 9223372036854775807, "instanceStepCountDown": 100,
     "instanceStepCountUp": 9223372036854775807, "stepDownCoolDownSecs": 60,
     "stepUpCoolDownSecs": 60, "scaleOutAdjustment": "changePercentage",
     "scaleInAdjustment": "changePercentage"},
    {"metricType": "Memory", "statWindow": 60, "breachDuration": 60, "lowerThreshold": 1,
     "upperThreshold": 21, "instanceStepCountDown": 1,
     "instanceStepCountUp": 9223372036854775807, "stepDownCoolDownSecs": 60,
     "stepUpCoolDownSecs": 60, "scaleOutAdjustment": "changePercentage"}]})");
  work_.WriteFile("peak.csv", "0,*,1000000000\n");
  test_support::ProcessResult chart = Simulate({"huge.json", "--workload", "peak.csv", "--start",
                                                kDayBefore, "--hours", "2", "--svg", "huge.svg"},
                                               {{"COLUMNS", "80"}});
  EXPECT_EQ(chart.err, "");
  EXPECT_EQ(chart.status, 0);
  // The first action comes at the earliest moment possible: the 60-second window is full at 50 s
  // with steps of 10 s, and the breach has to last 60 s more, which makes 110 s or 12:01:50.
  // Throughput cannot scale out here, as no demand reaches its upper threshold, but its lower one
  // brings the count back in.
  EXPECT_NE(
      chart.out.find("\n  2025-01-14 12:01:50 out by policyTriggers[1] Memory, 12:03:50 in by\n"
                     "    policyTriggers[0] Throughput\n"),
      std::string::npos)
      << chart.out;
  // Labels of the largest counts stay short instead of being cut.
  EXPECT_NE(chart.out.find("\n   10E ┤"), std::string::npos);
  // The line break inside the expected text comes from wrapping at 80 columns, so this check
  // depends on COLUMNS as well.
  EXPECT_NE(chart.out.find(" at a fixed\n  9223372036854775807 instances, the largest maximum in force"),
            std::string::npos);
  test_support::ProcessResult explained =
      Simulate({"huge.json", "--workload", "peak.csv", "--start", kDayBefore, "--hours", "2",
                "--explain", "0,5m"});
  EXPECT_EQ(explained.status, 0);
  // The step is a percentage of the current count: 2 instances times 9223372036854775807 is
  // 18446744073709551614, already beyond a signed 64-bit integer. A hundredth of it is
  // 184467440737095516.14, rounded up to ...517, and with the 2 running instances the target ends
  // in 519.
  EXPECT_NE(explained.out.find("scale out 2 -> 184467440737095519 by policyTriggers[1] Memory"),
            std::string::npos)
      << explained.out;
}

TEST_F(SimulateCommandTest, ControlCharactersFromThePolicyNeverReachTheTerminal) {
  // The rest of a complete rule, so that in the second case the metric type is the one thing wrong
  // and the message is about it.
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

// The clock of the tests that judge schedules: 2025-01-15 12:00 UTC.
constexpr const char* kNow = "1736942400000";

TEST_F(SimulateCommandTest, ExitStatusesGateAPipeline) {
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // The statuses a pipeline can tell apart: 0 for success, 1 for a file that cannot be used, 2 for
  // wrong arguments, 3 for findings. Findings change the status only with --check: the first two
  // rows run the same policy over the same hours and end in 0 and 3. The last row shows that
  // --json and --against cannot be combined.
  const Case cases[] = {
      {{"policy.json", "--start", kDayBefore, "--hours", "2"}, 0},
      {{"policy.json", "--start", kDayBefore, "--hours", "2", "--check", "--now", kNow}, 3},
      {{"fixed.json", "--start", kDayBefore, "--hours", "2", "--check", "--now", kNow}, 0},
      {{"fixed.json", "--check", "--against", "missing.json"}, 1},
      {{"fixed.json", "--failures", "maybe"}, 2},
      {{"fixed.json", "--json", "--against", "policy.json"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    EXPECT_EQ(Simulate(c.args).status, c.status);
  }
  // With --json the history stays alone on standard output; the findings go
  // to standard error.
  test_support::ProcessResult checked = Simulate(
      {"policy.json", "--start", kDayBefore, "--hours", "2", "--check", "--now", kNow, "--json"});
  EXPECT_EQ(checked.status, 3);
  EXPECT_EQ(checked.out.rfind("{\"data\":[", 0), 0u);
  EXPECT_EQ(checked.err.rfind("policy.json: 4 findings\n", 0), 0u) << checked.err;
}

TEST_F(SimulateCommandTest, APolicyThatPassesTheCheckRunsAWorkingWeekWithoutReversal) {
  // Midnight on Monday in India plus 120 hours runs to the end of Friday.
  const std::vector<std::string> week = {"--start",  "2025-01-13T00:00:00+0530",
                                         "--hours",  "120",
                                         "--check",  "--now",
                                         kNow,       "--report",
                                         "week.json"};
  // The policy file goes first and the shared options after it, so both policies are judged over
  // the same week and clock.
  auto run = [&](const std::string& policy) {
    std::vector<std::string> args = {policy};
    args.insert(args.end(), week.begin(), week.end());
    return Simulate(args, {{"COLUMNS", "80"}});
  };
  test_support::ProcessResult fixed = run("fixed.json");
  EXPECT_EQ(fixed.status, 0) << fixed.out;
  EXPECT_NE(fixed.out.find("\nFlapping: no reversal within two cool-downs\n"), std::string::npos);
  EXPECT_NE(fixed.out.find("\nfixed.json: no findings under the sandbox's metric model.\n"),
            std::string::npos);
  // Both runs write week.json, so the first report has to be read before the second run replaces
  // it.
  json report = json::parse(work_.ReadFile("week.json"), nullptr, false);
  ASSERT_TRUE(report.is_object());
  EXPECT_TRUE(report["runs"][0]["summary"]["reversals"].empty());
  EXPECT_TRUE(report["runs"][0]["findings"].empty());

  // The tour's own policy, the same week: its rules undo each other.
  test_support::ProcessResult tour = run("policy.json");
  EXPECT_EQ(tour.status, 3);
  report = json::parse(work_.ReadFile("week.json"), nullptr, false);
  EXPECT_GT(report["runs"][0]["summary"]["reversals"].size(), 10u);
  std::vector<std::string> kinds;
  for (const json& finding : report["runs"][0]["findings"]) kinds.push_back(finding["kind"]);
  // The list is compared whole, so an additional finding, a missing one or another order fails the
  // test.
  EXPECT_EQ(kinds, (std::vector<std::string>{"rules-undo-each-other", "schedule-over", "reversals",
                                             "under-provisioned"}));
}

TEST_F(SimulateCommandTest, AgainstShowsBothRunsAndTheirSummariesSideBySide) {
  test_support::ProcessResult compared =
      Simulate({"policy.json", "--against", "fixed.json", "--start", kDayBefore, "--svg", "ab.svg"},
               {{"COLUMNS", "90"}});
  EXPECT_EQ(compared.status, 0) << compared.err;
  std::istringstream lines(compared.out);
  std::vector<std::string> summary;
  for (std::string line; std::getline(lines, line);) {
    // The chart uses characters of several bytes in UTF-8, so the width is measured in display
    // columns and not with size().
    EXPECT_LE(DisplayColumns(line), 90u) << line;
    // Picks the summary table out of the chart by how its lines begin; the first entry is the
    // table's heading, whose label column is blank.
    for (const char* start : {"                   A ", "Actions  ", "Reversals  ",
                              "Under-provisioned  ", "Instance-hours  "}) {
      if (line.rfind(start, 0) == 0) summary.push_back(line);
    }
  }
  // The parts in brackets add up to the actions before them: 11 + 13 + 1 = 25 for A and 5 + 5 + 1
  // = 11 for B.
  EXPECT_EQ(summary,
            (std::vector<std::string>{
                "                   A policy.json                 B fixed.json",
                "Actions            25 (11 out, 13 in, 1 limits)  11 (5 out, 5 in, 1 limits)",
                "Reversals          7                             0",
                "Under-provisioned  1h 15m                        0s",
                "Instance-hours     90.4 (62.8 %)                 131.6 (39.2 %)"}))
      << compared.out;
  EXPECT_NE(compared.out.find("\nInstances: █ both run, ▓ only A runs, ░ only B runs (A "
                              "policy.json, B fixed.json)\n"),
            std::string::npos)
      << compared.out;
  EXPECT_NE(compared.out.find("\n     A │"), std::string::npos);
  EXPECT_NE(compared.out.find("\n     B │"), std::string::npos);
  const std::string svg = work_.ReadFile("ab.svg");
  // A is drawn as a solid line and B as a dashed one, so the two can be told apart without their
  // colours.
  EXPECT_NE(svg.find("stroke=\"#006d2c\" stroke-width=\"2\" points="), std::string::npos);
  EXPECT_NE(svg.find("stroke=\"#e6550d\" stroke-width=\"2\" stroke-dasharray=\"6 3\" points="),
            std::string::npos);
  // A panel per rule of each policy, with its thresholds as labelled lines.
  EXPECT_NE(svg.find(">A policyTriggers[0] Memory (%) per instance"), std::string::npos);
  EXPECT_NE(svg.find(">B policyTriggers[1] Throughput (requests/s) per instance"),
            std::string::npos);
  EXPECT_NE(svg.find(">upper 80 %</text>"), std::string::npos);
  EXPECT_NE(svg.find(">lower 50 requests/s</text>"), std::string::npos);
}

TEST_F(SimulateCommandTest, ReportHoldsTheRunAndLeavesTheJsonHistoryAsServed) {
  const std::vector<std::string> base = {"policy.json", "--start", kDayBefore, "--json"};
  test_support::ProcessResult plain = Simulate(base);
  std::vector<std::string> withReport = base;
  withReport.insert(withReport.end(), {"--report", "run.json", "--now", kNow});
  test_support::ProcessResult reported = Simulate(withReport);
  EXPECT_EQ(reported.status, 0);
  // Writing a report must not change a byte of what goes to standard output.
  EXPECT_EQ(reported.out, plain.out);
  json report = json::parse(work_.ReadFile("run.json"), nullptr, false);
  ASSERT_TRUE(report.is_object());
  EXPECT_EQ(report["window"]["stepSeconds"], 10);
  EXPECT_EQ(report["window"]["timezone"], "Asia/Kolkata");
  EXPECT_EQ(report["model"]["capacity"], 250);
  const json& run = report["runs"][0];
  EXPECT_EQ(run["policy"], "policy.json");
  // The summary counts one action for each record of the served history.
  EXPECT_EQ(run["summary"]["actions"], json::parse(plain.out)["data"].size());
  EXPECT_EQ(run["findings"][0]["kind"], "rules-undo-each-other");
  const json& series = run["series"];
  EXPECT_EQ(series["points"], 8640);  // a day of 10-second steps
  EXPECT_EQ(series["stepSeconds"], 10);
  EXPECT_EQ(series["instances"].size(), 8640u);
  EXPECT_EQ(series["maxCount"][0], 6);
  ASSERT_EQ(series["rules"].size(), 2u);
  const json& memory = series["rules"][0];
  EXPECT_EQ(memory["metricType"], "Memory");
  EXPECT_EQ(memory["upperThreshold"], 80);
  EXPECT_EQ(memory["demand"].size(), 8640u);
  // The first 300-second window fills for 30 steps: no average yet.
  EXPECT_TRUE(memory["metric"][28].is_null());
  EXPECT_TRUE(memory["metric"][29].is_number());
  // About 513 requests/s over 3 instances: Throughput 171 each (the
  // first step saw 2 instances, before the schedule's minimum of 3), and
  // Memory at its ceiling.
  EXPECT_EQ(series["instances"][29], 3);
  EXPECT_NEAR(series["rules"][1]["demand"][29].get<double>(), 512.9, 0.1);
  EXPECT_NEAR(series["rules"][1]["metric"][29].get<double>(), 175.9, 0.1);
  EXPECT_EQ(memory["metric"][29], 100);
}

TEST_F(SimulateCommandTest, StartingCountAndFailuresFollowTheirOptions) {
  test_support::ProcessResult run = Simulate(
      {"fixed.json", "--start", kDayBefore, "--json", "--instances", "5", "--failures", "off"});
  ASSERT_EQ(run.status, 0);
  const json records = json::parse(run.out)["data"];
  ASSERT_FALSE(records.empty());
  // Records are newest first, so back() is the first action of the run and starts from the count
  // given with --instances. It needs a non-empty array, hence the ASSERT above.
  EXPECT_EQ(records.back()["instancesBefore"], 5);
  for (const json& record : records) EXPECT_NE(record["status"], "FAILED");
}

TEST_F(SimulateCommandTest, AWorkloadExportedInEveryTimeFormGivesTheSameRun) {
  // The same demand points: offsets from the start; a spreadsheet's export
  // with a byte-order mark, quoted fields, CR LF and RFC 3339 times in
  // India Standard Time; and a monitoring tool's epoch seconds.
  work_.WriteFile(
      "offsets.csv",
      "time,metric,demand\n0,*,100\n30m,*,900\n1h30m,*,900\n2h,*,50\n2h,*,400\n3h,*,400\n");
  // The rows must name the same moments in all three files. The offset 30m from 12:00 UTC is 18:00
  // at +05:30 and 1736857800 in epoch seconds. The two rows at 2h make the demand jump from 50 to
  // 400 at one moment, so their order matters.
  work_.WriteFile("quoted.csv",
                  "\xEF\xBB\xBF\"time\",\"metric\",\"demand\"\r\n"
                  "\"2025-01-14T17:30:00+05:30\",\"*\",\"100\"\r\n"
                  "\"2025-01-14T18:00:00+05:30\",\"*\",\"900\"\r\n"
                  "\"2025-01-14T19:00:00+05:30\",\"*\",\"900\"\r\n"
                  "\"2025-01-14T19:30:00+05:30\",\"*\",\"50\"\r\n"
                  "\"2025-01-14T19:30:00+05:30\",\"*\",\"400\"\r\n"
                  "\"2025-01-14T20:30:00+05:30\",\"*\",\"400\"\r\n");
  work_.WriteFile("epoch.csv",
                  "1736856000,*,100\n1736857800,*,900\n1736861400,*,900\n1736863200,*,50\n"
                  "1736863200,*,400\n1736866800,*,400\n");
  std::vector<std::string> histories;
  for (const char* file : {"offsets.csv", "quoted.csv", "epoch.csv"}) {
    SCOPED_TRACE(file);
    test_support::ProcessResult run = Simulate(
        {"policy.json", "--workload", file, "--start", kDayBefore, "--hours", "3", "--json"});
    EXPECT_EQ(run.status, 0);
    // The points reach from the start to the third hour, the whole window, so there is no warning
    // about demand held flat.
    EXPECT_EQ(run.err, "");
    histories.push_back(run.out);
  }
  // Makes sure that the equal outputs below are histories with actions in them and not three empty
  // answers.
  EXPECT_GT(json::parse(histories[0])["data"].size(), 3u);
  EXPECT_EQ(histories[1], histories[0]);
  EXPECT_EQ(histories[2], histories[0]);
  // An export that starts late says so, and what it holds flat.
  work_.WriteFile("late.csv", "1736859600,*,900\n1736861400,*,900\n1736863200,*,900\n");
  test_support::ProcessResult late = Simulate(
      {"policy.json", "--workload", "late.csv", "--start", kDayBefore, "--hours", "3", "--json"});
  EXPECT_EQ(late.err,
            "as-sandbox: warning: late.csv: the * demand starts at 2025-01-14 18:30, 1h 0m after "
            "the window does: it is held flat at its first value, 900 requests/s, until then\n"
            "as-sandbox: warning: late.csv: the * demand ends at 2025-01-14 19:30, 1h 0m before "
            "the window does: it is held flat at its last value, 900 requests/s, after that\n");
}

}  // namespace
}  // namespace sandbox
