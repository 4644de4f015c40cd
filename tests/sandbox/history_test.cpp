/*
 * Checks the records that GenerateHistory derives from a policy and an anchor instant in
 * milliseconds, and the label parsing of TimezoneOffsetMinutes. The history tests share one policy
 * and one anchor but generate their own history, so they can run in any order. The dates in the
 * policy, the anchor and the expected instants depend on each other: moving one means working out
 * the others again.
 */
#include "sandbox/history.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>

namespace sandbox {
namespace {

using nlohmann::json;

// 2024-06-05 12:00:00 UTC, a Wednesday.
constexpr int64_t kAnchor = 1717588800000;

// Memory steps by a count and Throughput scales out by a percentage, so both adjustments are
// exercised. repeatOn is a string that itself holds a JSON array, hence the escaped quotes.
json policy() {
  return json::parse(R"({
    "instanceMinCount": 2, "instanceMaxCount": 6,
    "policyTriggers": [
      {"metricType": "Memory", "breachDuration": 600, "lowerThreshold": 30,
       "upperThreshold": 80, "instanceStepCountDown": 1, "instanceStepCountUp": 2},
      {"metricType": "Throughput", "breachDuration": 300, "lowerThreshold": 100,
       "upperThreshold": 500, "instanceStepCountDown": 1, "instanceStepCountUp": 50,
       "scaleOutAdjustment": "changePercentage"}],
    "schedules": {
      "timezone": "(GMT +05:30) Asia/Kolkata",
      "recurringSchedule": [{"minInstCount": 3, "maxInstCount": 6,
        "repeatOn": "[\"1\"]", "startTime": "08:00", "endTime": "18:00"}],
      "specificDate": [
        {"minInstCount": 4, "maxInstCount": 8, "startDate": "2024-05-01", "startTime": "00:00",
         "endDate": "2024-05-02", "endTime": "00:00"},
        {"minInstCount": 4, "maxInstCount": 8, "startDate": "2030-01-01", "startTime": "00:00",
         "endDate": "2030-01-02", "endTime": "00:00"}]}
  })");
}

TEST(HistoryTest, HasEveryKindOfRecordBeforeTheAnchorNewestFirst) {
  const json history = GenerateHistory(policy(), kAnchor);
  ASSERT_TRUE(history.is_array());
  std::set<std::string> kinds;
  int64_t previous = kAnchor;
  for (const json& record : history) {
    // Starting from the anchor, this bounds the first record by it and each later one by its
    // predecessor; equal start times are allowed.
    EXPECT_LE(record["startTime"].get<int64_t>(), previous);
    previous = record["startTime"].get<int64_t>();
    const json& trigger = record["trigger"];
    kinds.insert(record["status"].get<std::string>());
    // Fields that do not apply are empty strings and leave bare slashes, as in "RECURRING///".
    kinds.insert(record["scheduleType"].get<std::string>() + "/" +
                 trigger["triggerType"].get<std::string>() + "/" +
                 trigger["metrics"].get<std::string>() + "/" +
                 trigger["thresholdType"].get<std::string>());
  }
  // The sets must be equal, so an unexpected kind fails just as a missing one does.
  EXPECT_EQ(kinds,
            (std::set<std::string>{
                "COMPLETED", "FAILED", "REALIZING", "/PolicyChange//", "/MonitorEvent/Memory/upper",
                "/MonitorEvent/Memory/lower", "/MonitorEvent/Throughput/upper",
                "/MonitorEvent/Throughput/lower", "RECURRING///", "SPECIFICDATE///"}));
  EXPECT_EQ(GenerateHistory(policy(), kAnchor), history);  // deterministic
}

TEST(HistoryTest, SchedulesStartAtTheirLocalTimes) {
  const json history = GenerateHistory(policy(), kAnchor);
  // Zero stays if no such record turns up, and the comparison below then fails.
  int64_t recurring = 0;
  int64_t specific = 0;
  for (const json& record : history) {
    if (record["scheduleType"] == "RECURRING") recurring = record["startTime"].get<int64_t>();
    if (record["scheduleType"] == "SPECIFICDATE") specific = record["startTime"].get<int64_t>();
  }
  // Monday 2024-06-03 08:00 at +05:30 is 02:30 UTC; the 2030 date is still
  // to come and leaves no record.
  EXPECT_EQ(recurring, 1717381800000);
  EXPECT_EQ(specific, 1714501800000);  // 2024-04-30 18:30 UTC
}

TEST(HistoryTest, StepsFollowTheRulesWithinTheLimits) {
  const json history = GenerateHistory(policy(), kAnchor);
  for (const json& record : history) {
    if (record["trigger"]["triggerType"] != "PolicyChange") continue;
    // The limits raise one instance to the minimum of two.
    EXPECT_EQ(record["instancesBefore"], 1);
    EXPECT_EQ(record["instancesAfter"], 2);
  }
  // With the newest record first, the front one is the scaling still under way; an end time of 0
  // marks that it has not finished.
  const json& inProgress = history.front();
  EXPECT_EQ(inProgress["status"], "REALIZING");
  EXPECT_EQ(inProgress["endTime"], 0);
  for (const json& record : history) {
    if (record["trigger"]["metrics"] == "Throughput" &&
        record["trigger"]["thresholdType"] == "upper") {
      // 50 percent of 3 instances, rounded up.
      EXPECT_EQ(record["instancesBefore"], 3);
      // Half of 3 is 1.5, which becomes a step of 2; the result, 5, is still below the maximum of
      // 6.
      EXPECT_EQ(record["instancesAfter"], 5);
    }
  }
}

TEST(HistoryTest, TimezoneOffsets) {
  EXPECT_EQ(TimezoneOffsetMinutes("(GMT +05:30) Asia/Kolkata"), 330);
  // The sign covers hours and minutes together, and the blank after the zone name does no harm.
  EXPECT_EQ(TimezoneOffsetMinutes("(GMT -03:00) America/Araguaina "), -180);
  EXPECT_EQ(TimezoneOffsetMinutes("UTC"), 0);
  // A value that is not a string counts as no offset instead of raising an error.
  EXPECT_EQ(TimezoneOffsetMinutes(json(5)), 0);
}

}  // namespace
}  // namespace sandbox
