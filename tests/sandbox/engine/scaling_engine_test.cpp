/*
 * Runs whole simulations of a scaling policy against a workload and compares the history records,
 * and in places the samples and summary, with times and counts worked out by hand. policyOf and
 * the schedule helpers build the policy JSON, csv builds the demand, quiet removes random
 * outcomes, and simulate runs the engine; story and causes then turn the records into short
 * strings that are compared in order. Workload points are joined by straight lines, so a sudden
 * step is written as two points a second apart, such as 99 and 100. Offsets in the expected
 * strings count from the run's start.
 */
#include "sandbox/engine/scaling_engine.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "sandbox/common/timestamp.h"
#include "sandbox/policy/policy_validation.h"

namespace sandbox {
namespace {

using nlohmann::json;

constexpr int64_t kStart = 1717200000000;  // 2024-06-01 00:00:00 UTC

// A policy of instance limits and the given rules (each a JSON object whose
// missing members take small defaults: one-step window, no cool-down).
json policyOf(int64_t minCount, int64_t maxCount, std::vector<json> rules, json schedules = {}) {
  json policy = {{"instanceMinCount", minCount}, {"instanceMaxCount", maxCount}};
  policy["policyTriggers"] = json::array();
  for (json rule : rules) {
    // The defaults are written first and the rule's members laid over them, so an empty object
    // gives a plain Throughput rule that breaches below 10 or above 100.
    json full = {
        {"metricType", "Throughput"}, {"statWindow", 10},          {"breachDuration", 60},
        {"lowerThreshold", 10},       {"upperThreshold", 100},     {"instanceStepCountDown", 1},
        {"instanceStepCountUp", 1},   {"stepDownCoolDownSecs", 0}, {"stepUpCoolDownSecs", 0}};
    full.update(rule);
    policy["policyTriggers"].push_back(full);
  }
  // An omitted schedules argument is a null value, not an empty object, so the policy then carries
  // no schedules member.
  if (!schedules.is_null()) policy["schedules"] = schedules;
  return policy;
}

// Every action quick and successful, unless a test wants otherwise.
EngineSettings quiet(int64_t initialInstances = 2) {
  EngineSettings settings;
  settings.initialInstances = initialInstances;
  // With the default shares, roughly one action in ten is slow and one in twenty fails, which
  // would upset the exact record lists expected below.
  settings.slowPercent = 0;
  settings.failurePercent = 0;
  return settings;
}

Workload csv(const std::string& text) {
  auto workload = Workload::ParseCsv(text, "test.csv");
  // The helper returns a value, so it can only record a failure, not stop the test; the built-in
  // workload stands in when the text does not parse.
  EXPECT_TRUE(workload) << workload.error();
  return workload ? *workload : Workload::BuiltIn();
}

std::vector<HistoryRecord> simulate(const json& policy, const Workload& workload, int64_t seconds,
                                    const EngineSettings& settings, int64_t start = kStart) {
  // The engine takes its range in milliseconds and, as the last value, the step in seconds. The
  // end is exclusive: a run of 70 seconds evaluates 0 to 60, so a breach that must last 60 s can
  // act once and no more.
  return Simulate(ReadScalingPolicy(policy), workload, {start, start + seconds * 1000, 10},
                  settings)
      .records;
}

// "+offset seconds: before->after" for each record, for compact checks.
std::vector<std::string> story(const std::vector<HistoryRecord>& records, int64_t start = kStart) {
  std::vector<std::string> lines;
  for (const HistoryRecord& record : records) {
    lines.push_back("+" + std::to_string((record.startTime - start) / 1000) + " " +
                    std::to_string(record.instancesBefore) + "->" +
                    std::to_string(record.instancesAfter));
  }
  return lines;
}

// ParseTimestamp yields seconds and the engine counts milliseconds. Callers must pass a timestamp
// that parses, as the result is dereferenced directly.
int64_t at(const char* timestamp) { return *ParseTimestamp(timestamp) * 1000; }

TEST(ScalingEngineTest, ABreachMustLastTheBreachDuration) {
  struct Case {
    const char* name;
    const char* workload;  // two instances: Throughput per instance is half of it
    std::vector<std::string> expected;
  };
  // Two instances share the demand: 100 requests/s is 50 per instance,
  // between the thresholds; 300 is 150, above 100 (and 100 again on three).
  const Case cases[] = {
      {"held 50 of 60 seconds", "0,*,100\n99,*,100\n100,*,300\n150,*,300\n151,*,100\n", {}},
      {"held 60 seconds", "0,*,100\n99,*,100\n100,*,300\n160,*,300\n161,*,100\n", {"+160 2->3"}},
      {"dips once",
       "0,*,100\n99,*,100\n100,*,300\n129,*,300\n130,*,100\n131,*,300\n",
       {"+200 2->3"}},
      {"held low", "0,*,10\n", {"+60 2->1"}},
      {"between thresholds", "0,*,100\n", {}},
  };
  // The run samples at 0, 10, 20 and so on. Held to 150, the breach spans 100 to 150 and is 10 s
  // short; held to 160, it acts on that sample. The dip is caught by the sample at 130, so the
  // count restarts at 140, and 140 + 60 = 200.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(story(simulate(policyOf(1, 5, {json::object()}), csv(c.workload), 300, quiet())),
              c.expected);
  }
}

TEST(ScalingEngineTest, AnAverageExactlyAtAThresholdNeverBreaches) {
  // Six instances see 183.33 requests/s each falling to exactly 100, the
  // lower threshold, in half an hour, and then 100 for hours: averaging must
  // not drift below it.
  const json policy =
      policyOf(1, 6, {{{"statWindow", 300}, {"lowerThreshold", 100}, {"upperThreshold", 500}}});
  // 600 / 6 is exactly 100, and equality is not a breach. The 300-second window averages 30
  // samples, so a running sum that kept rounding errors from fractions such as 183.33 could settle
  // just under 100 and scale in wrongly.
  EXPECT_EQ(story(simulate(policy, csv("0,*,1100\n1800,*,600\n"), 6 * 3600, quiet(6))),
            std::vector<std::string>{});
}

TEST(ScalingEngineTest, StatWindowAveragesTheMetricBeforeJudging) {
  // A 40-second spike to 1000 requests/s (500 per instance, 50 before) is
  // above 100 on average over two minutes from its second sample on.
  const json policy =
      policyOf(1, 5, {{{"statWindow", 120}, {"breachDuration", 10}, {"stepUpCoolDownSecs", 3600}}});
  // The window holds 12 samples. With one at 500 the mean is (500 + 11 * 50) / 12 = 87.5, with two
  // it is 125, so the breach starts at +310 and acts 10 s later. The long cool-down keeps the rest
  // of the spike from adding records. In the last check of this test the window fills at +110,
  // hence +120.
  const auto records = simulate(
      policy, csv("0,*,100\n299,*,100\n300,*,1000\n339,*,1000\n340,*,100\n"), 600, quiet());
  ASSERT_EQ(story(records), std::vector<std::string>{"+320 2->3"});
  EXPECT_EQ(records[0].trigger.metrics, "Throughput");
  EXPECT_EQ(records[0].trigger.threshold, 100);
  EXPECT_EQ(records[0].trigger.thresholdType, "upper");
  EXPECT_EQ(records[0].trigger.breachDuration, 10);
  EXPECT_EQ(records[0].trigger.triggerType, "MonitorEvent");
  // No verdict before the first full window, however high the demand.
  EXPECT_EQ(story(simulate(policy, csv("0,*,5000\n"), 130, quiet())).front(), "+120 2->3");
}

TEST(ScalingEngineTest, CoolDownBlocksEveryRuleUntilItEnds) {
  // The Memory rule breaches as well and has no cool-down of its own, yet nothing happens between
  // +20 and +140. Both rules ask for one more instance, so the earlier one wins and its 120 s
  // apply to the pair.
  const json policy =
      policyOf(1, 10,
               {{{"breachDuration", 20}, {"stepUpCoolDownSecs", 120}},
                {{"metricType", "Memory"}, {"upperThreshold", 30}, {"breachDuration", 20}}});
  EXPECT_EQ(story(simulate(policy, csv("0,*,10000\n"), 300, quiet())),
            (std::vector<std::string>{"+20 2->3", "+140 3->4", "+260 4->5"}));
  // Scaling in starts the rule's down cool-down.
  const json down = policyOf(1, 10, {{{"breachDuration", 20}, {"stepDownCoolDownSecs", 60}}});
  EXPECT_EQ(story(simulate(down, csv("0,*,0\n"), 150, quiet(6))),
            (std::vector<std::string>{"+20 6->5", "+80 5->4", "+140 4->3"}));
}

TEST(ScalingEngineTest, PercentageStepsRoundUpAndResultsStayWithinTheLimits) {
  struct Case {
    int64_t initial;
    json rule;
    int64_t minCount, maxCount;
    const char* workload;
    const char* expected;
  };
  // A percentage is taken of the current count: 25 % of 10 is 2.5, removed as 3. The last two rows
  // use fixed steps, where 2 + 5 = 7 is cut to the maximum of 4 and 5 - 5 = 0 is raised to the
  // minimum of 3.
  const Case cases[] = {
      {2,
       {{"scaleOutAdjustment", "changePercentage"}, {"instanceStepCountUp", 50}},
       1,
       20,
       "0,*,10000",
       "+60 2->3"},
      {3,
       {{"scaleOutAdjustment", "changePercentage"}, {"instanceStepCountUp", 50}},
       1,
       20,
       "0,*,10000",
       "+60 3->5"},  // 1.5 rounds up to 2
      {1,
       {{"scaleOutAdjustment", "changePercentage"}, {"instanceStepCountUp", 10}},
       1,
       20,
       "0,*,10000",
       "+60 1->2"},  // at least one
      {10,
       {{"scaleInAdjustment", "changePercentage"}, {"instanceStepCountDown", 25}},
       1,
       20,
       "0,*,0",
       "+60 10->7"},  // 2.5 rounds up to 3
      {2, {{"instanceStepCountUp", 5}}, 1, 4, "0,*,10000", "+60 2->4"},
      {5, {{"instanceStepCountDown", 5}}, 3, 8, "0,*,0", "+60 5->3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule.dump());
    const json policy = policyOf(c.minCount, c.maxCount, {c.rule});
    const auto records = simulate(policy, csv(c.workload), 70, quiet(c.initial));
    EXPECT_EQ(story(records), std::vector<std::string>{c.expected});
  }
  // At the maximum a breach changes nothing and records nothing.
  EXPECT_TRUE(simulate(policyOf(1, 2, {json::object()}), csv("0,*,10000"), 300, quiet()).empty());
}

TEST(ScalingEngineTest, CompetingRulesOutBeatsInThenMostInstancesThenTheEarlierRule) {
  struct Case {
    const char* name;
    std::vector<json> rules;
    const char* metric;
    const char* thresholdType;
    const char* expected;
  };
  // 200 requests/s over two instances: Throughput 100, Memory 80 %.
  const Case cases[] = {
      {"out beats in",
       {{{"lowerThreshold", 500}, {"upperThreshold", 900}},
        {{"metricType", "Memory"}, {"lowerThreshold", 10}, {"upperThreshold", 50}}},
       "Memory",
       "upper",
       "+60 2->3"},
      {"more instances win",
       {{{"metricType", "Memory"}, {"lowerThreshold", 10}, {"upperThreshold", 50}},
        {{"upperThreshold", 50}, {"instanceStepCountUp", 3}}},
       "Throughput",
       "upper",
       "+60 2->5"},
      {"tie keeps the earlier rule",
       {{{"upperThreshold", 50}},
        {{"metricType", "Memory"}, {"lowerThreshold", 10}, {"upperThreshold", 50}}},
       "Throughput",
       "upper",
       "+60 2->3"},
      {"the smaller scale-in wins",
       {{{"lowerThreshold", 500}, {"upperThreshold", 900}, {"instanceStepCountDown", 1}},
        {{"metricType", "Memory"},
         {"lowerThreshold", 90},
         {"upperThreshold", 95},
         {"instanceStepCountDown", 2}}},
       "Throughput",
       "lower",
       "+60 2->1"},
  };
  // In the first case Throughput at 100 is below 500 and asks for 1 instance, while Memory at 80
  // is above 50 and asks for 3; the scale-out is taken. In the second the targets are 3 and 5, so
  // the later rule wins despite its place.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto records = simulate(policyOf(1, 10, c.rules), csv("0,*,200"), 70, quiet());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(story(records)[0], c.expected);
    EXPECT_EQ(records[0].trigger.metrics, c.metric);
    EXPECT_EQ(records[0].trigger.thresholdType, c.thresholdType);
  }
}

TEST(ScalingEngineTest, RecurringSchedulesFollowTheLocalClockAcrossMidnightAndDaylightSaving) {
  struct Case {
    const char* label;
    const char* repeatOn;
    const char* startTime;
    const char* endTime;
    const char* from;
    int64_t days;
    std::vector<const char*> starts;  // UTC start of each record
  };
  // repeatOn is a string holding a JSON array of day numbers, with 6 for Saturday and 7 for
  // Sunday. The zone name decides the offset, not the label: New York's 22:00 is 03:00Z before the
  // change and 02:00Z after it, though the label says -05:00 throughout.
  const Case cases[] = {
      // Saturday evenings in New York are Sunday mornings in UTC, one hour
      // earlier after the clocks went forward on 2024-03-10.
      {"(GMT -05:00) America/New_York",
       "[\"6\"]",
       "22:00",
       "23:30",
       "2024-03-08T00:00:00Z",
       10,
       {"2024-03-10T03:00:00Z", "2024-03-10T04:30:00Z", "2024-03-17T02:00:00Z",
        "2024-03-17T03:30:00Z"}},
      // The night London loses 01:00-02:00: 00:30 GMT to 03:00 BST is 90
      // minutes.
      {"(GMT +00:00) Europe/London",
       "[\"7\"]",
       "00:30",
       "03:00",
       "2024-03-30T00:00:00Z",
       2,
       {"2024-03-31T00:30:00Z", "2024-03-31T02:00:00Z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const json schedules = {{"timezone", c.label},
                            {"recurringSchedule",
                             {{{"type", "RECURRING"},
                               {"minInstCount", 5},
                               {"maxInstCount", 6},
                               {"repeatOn", c.repeatOn},
                               {"startTime", c.startTime},
                               {"endTime", c.endTime},
                               {"timeZone", ""}}}}};
    const int64_t from = at(c.from);
    // With no rules and no demand, only the schedule limits can change the count, so each window
    // gives two records, one at its start and one at its end.
    const auto records =
        simulate(policyOf(1, 3, {}, schedules), csv("0,*,0"), c.days * 86400, quiet(), from);
    ASSERT_EQ(records.size(), c.starts.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
      EXPECT_EQ(records[i].startTime, at(c.starts[i])) << i;
      EXPECT_EQ(records[i].scheduleType, "RECURRING");
      EXPECT_EQ(records[i].timezone, c.label);
      // A window start lifts the count to the schedule's minimum of 5; its end brings it down to
      // the policy's own maximum of 3, and not back to the earlier 2.
      EXPECT_EQ(records[i].instancesAfter, i % 2 == 0 ? 5 : 3);
    }
  }
}

TEST(ScalingEngineTest, SpecificDatesOverrideRecurringSchedulesFromStartToEnd) {
  const json schedules = json::parse(R"({"timezone": "(GMT +05:30) Asia/Kolkata",
    "recurringSchedule": [{"type": "RECURRING", "minInstCount": 2, "maxInstCount": 2,
      "repeatOn": "[\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\"]", "startTime": "00:00",
      "endTime": "23:59", "timeZone": ""}],
    "specificDate": [{"type": "SPECIFICDATE", "minInstCount": 4, "maxInstCount": 8,
      "startDate": "2024-12-24", "startTime": "00:00", "endDate": "2024-12-26",
      "endTime": "23:59", "timeZone": ""}]})");
  const int64_t from = at("2024-12-23T12:00:00Z");
  // The run opens at 17:30 in India under the daily schedule, whose limits of 2 match the starting
  // count, so nothing is recorded until the date begins.
  const auto records =
      simulate(policyOf(1, 3, {}, schedules), csv("0,*,0"), 4 * 86400, quiet(), from);
  ASSERT_GE(records.size(), 2u);
  EXPECT_EQ(records[0].startTime, at("2024-12-23T18:30:00Z"));  // 00:00 in India
  EXPECT_EQ(records[0].scheduleType, "SPECIFICDATE");
  EXPECT_EQ(records[0].instancesBefore, 2);
  EXPECT_EQ(records[0].instancesAfter, 4);
  // Its end of 23:59 reaches midnight, where the daily schedule takes over
  // at once: no minute of the policy's own limits in between.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].startTime, at("2024-12-26T18:30:00Z"));  // midnight in India
  EXPECT_EQ(records[1].scheduleType, "RECURRING");
  EXPECT_EQ(records[1].instancesAfter, 2);
}

// "+offset before->after cause [status]" for each record: the cause is the
// schedule type, PolicyChange, or the rule's metric and threshold type.
std::vector<std::string> causes(const std::vector<HistoryRecord>& records, int64_t start) {
  std::vector<std::string> lines = story(records, start);
  for (std::size_t i = 0; i < records.size(); ++i) {
    const HistoryRecord& record = records[i];
    lines[i] += " " + (!record.scheduleType.empty() ? record.scheduleType
                       : record.trigger.triggerType == "PolicyChange"
                           ? "PolicyChange"
                           : record.trigger.metrics + " " + record.trigger.thresholdType);
    if (record.status != "COMPLETED") lines[i] += " " + record.status;
  }
  return lines;
}

// A schedules block in `zone` with one recurring schedule or specific date.
json recurring(const char* zone, const char* repeatOn, const char* startTime, const char* endTime,
               int64_t count) {
  // Equal minimum and maximum pin the count for the window, so its start and end are visible as
  // exact changes.
  return {{"timezone", zone},
          {"recurringSchedule",
           {{{"type", "RECURRING"},
             {"minInstCount", count},
             {"maxInstCount", count},
             {"repeatOn", repeatOn},
             {"startTime", startTime},
             {"endTime", endTime},
             {"timeZone", ""}}}}};
}

json specificDate(const char* zone, const char* startDate, const char* startTime,
                  const char* endDate, const char* endTime, int64_t count) {
  return {{"timezone", zone},
          {"specificDate",
           {{{"type", "SPECIFICDATE"},
             {"minInstCount", count},
             {"maxInstCount", count},
             {"startDate", startDate},
             {"startTime", startTime},
             {"endDate", endDate},
             {"endTime", endTime},
             {"timeZone", ""}}}}};
}

TEST(ScalingEngineTest, FaultsOfTheModelStayFixed) {
  constexpr int64_t kLargest = INT64_MAX;
  // The second window is a copy of the first with other times, so both ask for 4 instances and
  // meet at midnight. An end of 23:59 lasts to the end of that minute; if it stopped at 23:59:00,
  // the count would fall to 3 and rise again.
  json overnight = recurring("(GMT +00:00) Europe/London", R"(["1","2","3","4","5","6","7"])",
                             "22:00", "23:59", 4);
  overnight["recurringSchedule"].push_back(overnight["recurringSchedule"][0]);
  overnight["recurringSchedule"][1]["startTime"] = "00:00";
  overnight["recurringSchedule"][1]["endTime"] = "02:00";
  // Each action fails, so the count stays at 2 and the limits are still unmet on the next step,
  // which gives a second record at +610 after the one at +600.
  EngineSettings failing = quiet();
  failing.failurePercent = 100;
  struct Case {
    const char* name;
    json policy;
    const char* workload;
    const char* start;
    int64_t seconds;
    EngineSettings settings;
    std::vector<std::string> expected;
  };
  // In both Berlin cases the end of 02:30 means its second occurrence, at 01:30Z: 18:00Z plus
  // 27000 s, and 20:00Z plus 19800 s. In the two cool-down cases demand changes at +100. The rise
  // leads to a scale-out at +160 despite the hour-long scale-in cool-down, whereas the drop waits
  // until +360, when the scale-out's 300 s are over.
  const Case cases[] = {
      // Berlin's clocks go back from 03:00 to 02:00 on 2025-10-26 (01:00Z).
      {"a specific date ending in the repeated hour is in force once",
       policyOf(1, 3, {},
                specificDate("(GMT +01:00) Europe/Berlin", "2025-10-25", "22:00", "2025-10-26",
                             "02:30", 4)),
       "0,*,0",
       "2025-10-25T18:00:00Z",
       12 * 3600,
       quiet(),
       {"+7200 2->4 SPECIFICDATE", "+27000 4->3 SPECIFICDATE"}},
      {"a recurring window over the repeated hour is in force once",
       policyOf(1, 3, {}, recurring("(GMT +01:00) Europe/Berlin", R"(["7"])", "01:00", "02:30", 4)),
       "0,*,0",
       "2025-10-25T20:00:00Z",
       8 * 3600,
       quiet(),
       {"+10800 2->4 RECURRING", "+19800 4->3 RECURRING"}},
      // At the maximum of 3, Memory stays above 80 % and Throughput below
      // 200: Memory cannot scale out, and still holds Throughput's scale-in.
      {"out beats in also at the maximum",
       policyOf(1, 3,
                {{{"metricType", "Memory"},
                  {"lowerThreshold", 30},
                  {"upperThreshold", 80},
                  {"stepUpCoolDownSecs", 60},
                  {"stepDownCoolDownSecs", 60}},
                 {{"lowerThreshold", 200},
                  {"upperThreshold", 100000},
                  {"stepUpCoolDownSecs", 60},
                  {"stepDownCoolDownSecs", 60}}}),
       "0,*,450",
       "2024-06-01T00:00:00Z",
       3600,
       quiet(3),
       {}},
      {"a scale-in's cool-down holds no scale-out",
       policyOf(1, 4, {{{"stepDownCoolDownSecs", 3600}}}),
       "0,*,0\n99,*,0\n100,*,10000",
       "2024-06-01T00:00:00Z",
       300,
       quiet(4),
       {"+60 4->3 Throughput lower", "+160 3->4 Throughput upper"}},
      {"a scale-out's cool-down holds scale-ins too",
       policyOf(2, 3, {{{"stepUpCoolDownSecs", 300}}}),
       "0,*,10000\n99,*,10000\n100,*,0",
       "2024-06-01T00:00:00Z",
       400,
       quiet(),
       {"+60 2->3 Throughput upper", "+360 3->2 Throughput lower"}},
      {"until midnight: 22:00-23:59 and 00:00-02:00 need no action at midnight",
       policyOf(1, 3, {}, overnight),
       "0,*,0",
       "2025-01-14T20:00:00Z",
       8 * 3600,
       quiet(),
       {"+7200 2->4 RECURRING", "+21600 4->3 RECURRING"}},
      {"a failed schedule action is retried as a schedule action",
       policyOf(1, 3, {}, specificDate("UTC", "2024-06-01", "00:10", "2024-06-01", "01:00", 4)),
       "0,*,0",
       "2024-06-01T00:00:00Z",
       620,
       failing,
       {"+600 2->2 SPECIFICDATE FAILED", "+610 2->2 SPECIFICDATE FAILED"}},
      // US/Pacific-New is retired from tzdata: Los Angeles, in summer time.
      {"a retired zone name keeps its zone's summer time",
       policyOf(1, 3, {},
                recurring("(GMT -08:00) US/Pacific-New", R"(["6"])", "09:00", "10:00", 4)),
       "0,*,0",
       "2024-06-01T00:00:00Z",
       86400,
       quiet(),
       {"+57600 2->4 RECURRING", "+61200 4->3 RECURRING"}},
      // 2 + 2 * (2^63 - 1) / 100, exactly.
      {"a step of 2^63 - 1 percent is exact",
       policyOf(1, kLargest,
                {{{"scaleOutAdjustment", "changePercentage"}, {"instanceStepCountUp", kLargest}}}),
       "0,*,10000",
       "2024-06-01T00:00:00Z",
       70,
       quiet(),
       {"+60 2->184467440737095519 Throughput upper"}},
      {"a step of 2^63 - 1 percent of 200 saturates at the maximum",
       policyOf(1, kLargest,
                {{{"scaleOutAdjustment", "changePercentage"}, {"instanceStepCountUp", kLargest}}}),
       "0,*,1000000000",
       "2024-06-01T00:00:00Z",
       70,
       quiet(200),
       {"+60 200->9223372036854775807 Throughput upper"}},
      {"a rule whose metric has no demand is never observed",
       policyOf(1, 3,
                {{{"metricType", "Memory"}, {"lowerThreshold", 30}, {"upperThreshold", 80}},
                 {{"lowerThreshold", 100}, {"upperThreshold", 100000}}}),
       "0,Memory,100",
       "2024-06-01T00:00:00Z",
       600,
       quiet(),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int64_t start = at(c.start);
    // In the last case the workload names Memory alone. At 50 per instance Memory is 50 % and
    // within its thresholds; had the missing Throughput counted as 0, it would be below 100 and
    // would scale in.
    EXPECT_EQ(causes(simulate(c.policy, csv(c.workload), c.seconds, c.settings, start), start),
              c.expected);
  }
}

TEST(ScalingEngineTest, CountsBeyondTwoToThe31AreSummedExactly) {
  // The count is above 2147483647, the largest 32-bit signed integer, so a narrower type in the
  // sum would show.
  const int64_t count = 3000000000;
  const Simulation simulation =
      Simulate(ReadScalingPolicy(policyOf(count, count, {json::object()})), csv("0,*,0"),
               {kStart, kStart + 3600 * 1000, 10}, quiet());
  ASSERT_EQ(story(simulation.records), std::vector<std::string>{"+0 2->3000000000"});
  EXPECT_EQ(simulation.samples.back().instances, count);
  // 3600 s at this count are 1.08e13 instance-seconds, which a double holds exactly, so strict
  // equality works. The limits act on the first sample, before any time is counted at 2 instances.
  EXPECT_EQ(simulation.summary.instanceHours, 3e9);
  EXPECT_EQ(simulation.summary.largestMaximum, count);
  EXPECT_EQ(simulation.summary.CostPercent(), 100);
}

TEST(ScalingEngineTest, TheSummaryCountsReversalsShortfallAndCost) {
  // 240 requests/s: on three instances Throughput (80) is below 200 and
  // Memory (68 %) within; on two Memory is 92 %, above 80. The rules undo
  // each other: a scale-out a breach of 60 s after a scale-in, a scale-in
  // as soon as the scale-out's cool-down of 60 s ends; every reversal
  // within two cool-downs.
  const json flapping =
      policyOf(1, 4,
               {{{"lowerThreshold", 200}, {"upperThreshold", 100000}, {"stepDownCoolDownSecs", 60}},
                {{"metricType", "Memory"},
                 {"lowerThreshold", 10},
                 {"upperThreshold", 80},
                 {"stepUpCoolDownSecs", 60}}});
  // The first scale-in comes at +60. Two instances are first seen at +70, so Memory's breach is
  // complete at +130; that scale-out's cool-down ends at +190, when Throughput acts again. The
  // cycle repeats every 130 s.
  Simulation run = Simulate(ReadScalingPolicy(flapping), csv("0,*,240"),
                            {kStart, kStart + 600 * 1000, 10}, quiet(3));
  ASSERT_EQ(story(run.records), (std::vector<std::string>{"+60 3->2", "+130 2->3", "+190 3->2",
                                                          "+260 2->3", "+320 3->2", "+390 2->3",
                                                          "+450 3->2", "+520 2->3", "+580 3->2"}));
  // Nine alternating actions form eight neighbouring pairs, with gaps of 70 s or 60 s, within
  // twice the 60 s cool-down.
  ASSERT_EQ(run.summary.reversals.size(), 8u);
  const Reversal& first = run.summary.reversals[0];
  EXPECT_EQ(first.firstMillis, kStart + 60000);
  EXPECT_EQ(first.secondMillis, kStart + 130000);
  EXPECT_EQ(first.firstRule, 0u);
  EXPECT_EQ(first.secondRule, 1u);
  EXPECT_FALSE(first.firstOut);
  // Memory is breached upward at two instances, but the maximum is 4, so the rules can still add
  // one and no shortfall counts.
  EXPECT_EQ(run.summary.secondsUnderProvisioned, 0);
  EXPECT_EQ(run.summary.ruleMetrics, (std::vector<std::string>{"Throughput", "Memory"}));

  // At the maximum of 3 and still above 80 %, all the time.
  const json short3 = policyOf(1, 3, {{{"metricType", "Memory"}, {"upperThreshold", 80}}});
  run = Simulate(ReadScalingPolicy(short3), csv("0,*,1000"), {kStart, kStart + 600 * 1000, 10},
                 quiet(3));
  EXPECT_TRUE(run.records.empty());
  EXPECT_EQ(run.summary.secondsAtMaximum, 600);
  // The shortfall counts from the first sample and does not wait for the breach duration of 60 s.
  EXPECT_EQ(run.summary.secondsUnderProvisioned, 600);
  ASSERT_EQ(run.summary.underProvisioned.size(), 1u);
  EXPECT_EQ(run.summary.underProvisioned[0].fromMillis, kStart);
  EXPECT_EQ(run.summary.underProvisioned[0].toMillis, kStart + 600 * 1000);

  // A date raises the maximum to 6 for the first hour of two: the cost is
  // measured against 6 instances for both hours, never above all of it.
  const json raised = policyOf(
      1, 3, {json::object()}, specificDate("UTC", "2024-06-01", "00:00", "2024-06-01", "01:00", 6));
  // The hours are 6 * 1 + 3 * 1 = 9 against 6 * 2 = 12, or 75 %. Demand is far above the
  // threshold, but the count sits at the maximum in both hours, so the two actions are the limit
  // changes at the start and at +3600.
  run = Simulate(ReadScalingPolicy(raised), csv("0,*,100000"), {kStart, kStart + 7200 * 1000, 10},
                 quiet(3));
  EXPECT_EQ(run.summary.largestMaximum, 6);
  EXPECT_DOUBLE_EQ(run.summary.fixedMaximumHours, 12);
  EXPECT_DOUBLE_EQ(run.summary.instanceHours, 9);
  EXPECT_DOUBLE_EQ(run.summary.CostPercent(), 75);
  EXPECT_EQ(run.summary.actions, 2);
  EXPECT_EQ(run.summary.byLimits, 2);
}

TEST(ScalingEngineTest, LimitsTakeHoldWhenThePolicyStartsOrResumes) {
  const json policy = policyOf(3, 5, {json::object()});
  // One instance is below the minimum of 3, so the correction comes on the first sample, without a
  // breach or cool-down; 100 / 3 then lies between the thresholds.
  auto records = simulate(policy, csv("0,*,100"), 60, quiet(1));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(story(records)[0], "+0 1->3");
  EXPECT_EQ(records[0].trigger.triggerType, "PolicyChange");
  EXPECT_EQ(records[0].timezone, "UTC");

  // Paused for its first two minutes: nothing acts until then, whatever the
  // demand, and then the limits come first.
  EngineSettings paused = quiet(1);
  // The demand breaches all through the pause, and that time counts: the rule acts at +130, not 60
  // s after resuming. The limits take the first step, each later step adds one instance, and it
  // stops at the maximum of 5.
  paused.paused = {{kStart, kStart + 120000}};
  EXPECT_EQ(story(simulate(policy, csv("0,*,10000"), 300, paused)),
            (std::vector<std::string>{"+120 1->3", "+130 3->4", "+140 4->5"}));
  // This pause starts at +30, before the breach would be complete at +60, and does not end within
  // the run, so the rule cannot act.
  paused.paused = {{kStart + 30000, INT64_MAX}};
  EXPECT_EQ(story(simulate(policyOf(1, 5, {json::object()}), csv("0,*,10000"), 300, paused)),
            std::vector<std::string>{});
}

TEST(ScalingEngineTest, SomeActionsAreSlowOrFailTheSameWayForTheSameSeed) {
  // A rule that acts every minute, out and in, for two days.
  const json policy =
      policyOf(1, 2, {{{"breachDuration", 10}, {"upperThreshold", 60}, {"lowerThreshold", 55}}});
  // One instance sees 100, above 60, and two see 50 each, below 55, so each successful action sets
  // up the opposite one and the run collects a large sample.
  const Workload workload = csv("0,*,100\n");
  EngineSettings settings;
  settings.initialInstances = 1;
  const auto records = simulate(policy, workload, 2 * 86400, settings);
  ASSERT_GT(records.size(), 2000u);
  int failed = 0;
  int slow = 0;
  for (const HistoryRecord& record : records) {
    if (record.status == "FAILED") {
      ++failed;
      EXPECT_EQ(record.instancesAfter, record.instancesBefore);
      EXPECT_TRUE(record.errorCode == "AS0507E" || record.errorCode == "AS0504E");
    } else if (record.endTime - record.startTime >= 20000) {
      // A failed record is not counted here, however long it took. One still running has endTime
      // 0, so its difference is negative and it is left out too.
      ++slow;
    }
  }
  const double total = static_cast<double>(records.size());
  EXPECT_NEAR(failed / total, 0.05, 0.02);
  EXPECT_NEAR(slow / total, 0.10, 0.03);
  EXPECT_EQ(simulate(policy, workload, 2 * 86400, settings), records);
  settings.seed = 16;
  EXPECT_NE(simulate(policy, workload, 2 * 86400, settings), records);
}

TEST(ScalingEngineTest, AnActionStillRunningAtTheEndIsRealizing) {
  EngineSettings settings = quiet();
  settings.slowPercent = 100;  // 20 to 60 seconds
  // The action starts at +60 and needs at least 20 s, but the run ends at +70. The record already
  // names the target of 3, while endTime is 0 because the action has not finished.
  const auto records = simulate(policyOf(1, 5, {json::object()}), csv("0,*,10000"), 70, settings);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].status, "REALIZING");
  EXPECT_EQ(records[0].endTime, 0);
  EXPECT_EQ(records[0].instancesAfter, 3);
}

}  // namespace
}  // namespace sandbox
