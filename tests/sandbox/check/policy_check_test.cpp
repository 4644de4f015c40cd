/*
 * Checks the findings reported for a scaling policy before it runs anywhere. Builders assemble
 * policies as JSON; check validates one, reads it and hands it to CheckPolicy with the default
 * metric model and a fixed present time. Case tables compare the kind and subject of the findings
 * in order, and single policies also compare the message. The model turns thresholds into
 * requests/s per instance, which makes rules on different metrics comparable: Memory is 20 % at
 * rest and gains 0.6 % for each request/s, so 80 % stands for 100 requests/s.
 */
#include "sandbox/check/policy_check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "sandbox/policy/policy_validation.h"

namespace sandbox {
namespace {

using nlohmann::json;

// Fixed so that which dates are over does not depend on the day of the run: May 2025 lies behind
// it, December 2025 ahead.
constexpr int64_t kNow = 1748736000000;  // 2025-06-01 00:00 UTC

// A rule whose missing members take quiet values: a five-minute window,
// breach and cool-downs, steps of one.
json rule(json members) {
  json full = {
      {"metricType", "Throughput"}, {"statWindow", 300},           {"breachDuration", 300},
      {"lowerThreshold", 30},       {"upperThreshold", 100},       {"instanceStepCountDown", 1},
      {"instanceStepCountUp", 1},   {"stepDownCoolDownSecs", 300}, {"stepUpCoolDownSecs", 300}};
  // rule({}) passes a null value, not an empty object, and update throws on null.
  if (!members.is_null()) full.update(members);
  return full;
}

// days is itself JSON text, such as ["1","3"], because repeatOn is a string in the policy. An
// empty zone leaves the entry in the time zone of the schedules as a whole.
json recurring(int64_t minCount, int64_t maxCount, const char* days, const char* start,
               const char* end, const char* zone = "") {
  return {{"type", "RECURRING"}, {"minInstCount", minCount}, {"maxInstCount", maxCount},
          {"repeatOn", days},    {"startTime", start},       {"endTime", end},
          {"timeZone", zone}};
}

// Runs from 00:00 on the first date to 12:00 on the last, so two entries sharing a boundary date
// overlap for half a day.
json date(int64_t minCount, int64_t maxCount, const char* startDate, const char* endDate) {
  return {{"type", "SPECIFICDATE"},   {"minInstCount", minCount},
          {"maxInstCount", maxCount}, {"startDate", startDate},
          {"startTime", "00:00"},     {"endDate", endDate},
          {"endTime", "12:00"},       {"timeZone", ""}};
}

json policyOf(int64_t minCount, int64_t maxCount, std::vector<json> rules,
              json schedules = nullptr) {
  json policy = {
      {"instanceMinCount", minCount}, {"instanceMaxCount", maxCount}, {"policyTriggers", rules}};
  if (!schedules.is_null()) policy["schedules"] = schedules;
  return policy;
}

std::vector<Finding> check(const json& policy) {
  // Findings for a policy that validation refuses would mean little, so a refusal is reported with
  // the policy's text. ASSERT cannot be used here, as it needs a function returning void.
  EXPECT_EQ(ValidatePolicy(policy), std::nullopt) << policy.dump();
  return CheckPolicy(ReadScalingPolicy(policy), MetricModel{}, kNow);
}

// Joins kind and subject, for example "rule-flaps policyTriggers[0]". Order and duplicates are
// kept, so the cases also fix the order in which findings appear.
std::vector<std::string> kinds(const std::vector<Finding>& findings) {
  std::vector<std::string> list;
  for (const Finding& finding : findings) list.push_back(finding.kind + " " + finding.subject);
  return list;
}

TEST(PolicyCheckTest, FindsTheTourPoliciesRulesUndoingEachOther) {
  std::ifstream file(std::string(AS_SOURCE_DIR) +
                     "/tests/sandbox/simulate/golden/tour_policy.json");
  std::ostringstream text;
  text << file.rdbuf();
  const std::vector<Finding> findings = check(json::parse(text.str()));
  ASSERT_EQ(kinds(findings),
            (std::vector<std::string>{"rules-undo-each-other policyTriggers[0], policyTriggers[1]",
                                      "schedule-over schedules.specificDate[0]"}));
  // At 2 instances 250 requests/s make 125 each, and Memory is 20 + 0.6 × 125 = 95 %. At 3 they
  // make 83.3 each, below the 100 of the Throughput rule.
  EXPECT_EQ(findings[0].message,
            "Memory > 80 % at ≥ 100 requests/s per instance meets Throughput < 100 requests/s: "
            "these rules will undo each other. Under a steady 250 requests/s: at 2 instances "
            "(125 requests/s each) Memory is 95 %, above 80 %, so policyTriggers[0] scales out "
            "to 3; at 3 instances (83.3 requests/s each) Throughput is 83.3 requests/s, below "
            "100 requests/s, so policyTriggers[1] scales in to 2; and round again.");
  // Both times are given in the schedule's zone, where 00:00 UTC is 05:30.
  EXPECT_EQ(findings[1].message,
            "schedules.specificDate[0] ended at 2024-12-27 00:00 (Asia/Kolkata), before now "
            "(2025-06-01 05:30): it will never be in force.");
}

TEST(PolicyCheckTest, RulesThatFlapAloneOrTogether) {
  struct Case {
    const char* name;
    json policy;
    std::vector<std::string> kinds;
  };
  // Scaling in multiplies the load per instance by old count over new. With a lower threshold of
  // 100, going from 2 to 1 gives 200, past 150; above a minimum of 2 the largest jump is 3 to 2,
  // giving 150, under 160. Memory converts first: 55 % is (55 - 20) / 0.6 = 58.3 requests/s.
  // Scaling out from 1 to 2 halves 100 to 50, below 60, while 3 to 4 leaves 75. The weekend
  // schedule lowers the minimum to 1 and so brings the step from 1 to 2 back.
  const Case cases[] = {
      {"quiet", policyOf(2, 10, {rule({})}), {}},
      {"2/1 × 100 ≥ 150",
       policyOf(1, 10, {rule({{"lowerThreshold", 100}, {"upperThreshold", 150}})}),
       {"rule-flaps policyTriggers[0]"}},
      {"the same rule above its minimum of 2: 3/2 × 100 < 160",
       policyOf(2, 10, {rule({{"lowerThreshold", 100}, {"upperThreshold", 160}})}),
       {}},
      {"a percentage step: 4/2 × 60 ≥ 100",
       policyOf(2, 10,
                {rule({{"lowerThreshold", 60},
                       {"instanceStepCountDown", 50},
                       {"scaleInAdjustment", "changePercentage"}})}),
       {"rule-flaps policyTriggers[0]"}},
      {"Memory in loads: 2/1 × 58.3 ≥ 100",
       policyOf(1, 10,
                {rule({{"metricType", "Memory"}, {"lowerThreshold", 55}, {"upperThreshold", 80}})}),
       {"rule-flaps policyTriggers[0]"}},
      {"bands that overlap",
       policyOf(1, 10,
                {rule({{"metricType", "Memory"}, {"upperThreshold", 70}}),
                 rule({{"lowerThreshold", 120}, {"upperThreshold", 500}})}),
       {"rules-undo-each-other policyTriggers[0], policyTriggers[1]"}},
      {"a gap the scale-out step crosses: 100 / 2 < 60",
       policyOf(1, 10,
                {rule({{"metricType", "Memory"}, {"upperThreshold", 80}}),
                 rule({{"lowerThreshold", 60}, {"upperThreshold", 500}})}),
       {"rules-undo-each-other policyTriggers[0], policyTriggers[1]"}},
      {"the same gap from 3 instances up: 100 × 3/4 > 60",
       policyOf(3, 10,
                {rule({{"metricType", "Memory"}, {"upperThreshold", 80}}),
                 rule({{"lowerThreshold", 60}, {"upperThreshold", 500}})}),
       {}},
      {"a schedule lets it happen",
       policyOf(3, 10,
                {rule({{"metricType", "Memory"}, {"upperThreshold", 80}}),
                 rule({{"lowerThreshold", 60}, {"upperThreshold", 500}})},
                {{"timezone", "(GMT +00:00) Europe/London"},
                 {"recurringSchedule", {recurring(1, 4, R"(["6","7"])", "00:00", "23:59")}}}),
       {"rules-undo-each-other policyTriggers[0], policyTriggers[1]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(kinds(check(c.policy)), c.kinds);
  }
}

TEST(PolicyCheckTest, ThresholdsLimitsAndTimings) {
  struct Case {
    const char* name;
    json policy;
    std::vector<std::string> kinds;
  };
  // Modelled Memory stays between 20 % and 100 %, so neither an upper threshold of 100 nor a lower
  // one of 15 is crossed. Cool-downs of 60 and 120 s are both under the 300 s window and give one
  // finding for each direction, with the same subject.
  const Case cases[] = {
      {"Memory never above 100 %, never below its 20 % at rest",
       policyOf(
           1, 10,
           {rule({{"metricType", "Memory"}, {"lowerThreshold", 15}, {"upperThreshold", 100}})}),
       {"never-scales-out policyTriggers[0]", "never-scales-in policyTriggers[0]"}},
      {"ResponseTime: an idle instance answers in 50 ms",
       policyOf(
           1, 10,
           {rule(
               {{"metricType", "ResponseTime"}, {"lowerThreshold", 40}, {"upperThreshold", 400}})}),
       {"never-scales-in policyTriggers[0]"}},
      {"min = max", policyOf(3, 3, {rule({})}), {"fixed-count instanceMinCount, instanceMaxCount"}},
      {"cool-downs shorter than the window",
       policyOf(2, 10, {rule({{"stepUpCoolDownSecs", 60}, {"stepDownCoolDownSecs", 120}})}),
       {"cool-down-shorter-than-window policyTriggers[0]",
        "cool-down-shorter-than-window policyTriggers[0]"}},
      {"2 to 50 one at a time: 600 s + 47 × 300 s",
       policyOf(2, 50, {rule({})}),
       {"slow-to-scale-out policyTriggers[0]"}},
      {"2 to 50 by 100 %: 600 s + 5 × 300 s",
       policyOf(2, 50,
                {rule({{"instanceStepCountUp", 100}, {"scaleOutAdjustment", "changePercentage"}})}),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(kinds(check(c.policy)), c.kinds);
  }
  const std::vector<Finding> slow = check(policyOf(2, 50, {rule({})}));
  // 48 actions are 50 - 2, one instance at a time. The first comes after 300 + 300 s and the other
  // 47 follow 300 s apart: 600 + 14100 = 14700 s, or 4h 5m.
  EXPECT_EQ(slow[0].message,
            "Scaling out from instanceMinCount 2 to instanceMaxCount 50 takes 4h 5m of steady "
            "overload at best: policyTriggers[0] (Throughput) first acts after its statWindow and "
            "breachDuration (600 s), then 48 actions in all, one per stepUpCoolDownSecs (300 s).");
}

TEST(PolicyCheckTest, Schedules) {
  const char* weekdays = R"(["1","2","3","4","5"])";
  // Entries share the Berlin zone unless they name their own. The dates default to an empty array,
  // for cases about recurring entries alone.
  auto schedules = [](json recurringList, json dates = json::array()) {
    return json{{"timezone", "(GMT +01:00) Europe/Berlin"},
                {"recurringSchedule", recurringList},
                {"specificDate", dates}};
  };
  struct Case {
    const char* name;
    json schedules;
    std::vector<std::string> kinds;
  };
  // An end equal to the next start is no overlap, as at 12:00. London's 07:30 to 08:30 is 08:30 to
  // 09:30 in Berlin, inside 08:00 to 10:00. Limits of 2 to 10 equal those of the policy built in
  // the loop, so that schedule changes nothing. The first date entry ended before kNow; the other
  // two meet from 00:00 to 12:00 on 2025-12-26.
  const Case cases[] = {
      {"one after the other",
       schedules({recurring(3, 6, weekdays, "08:00", "12:00"),
                  recurring(4, 8, weekdays, "12:00", "18:00")}),
       {}},
      {"overnight, ending at 23:59 and starting at 00:00",
       schedules({recurring(3, 6, weekdays, "22:00", "23:59"),
                  recurring(4, 8, weekdays, "00:00", "02:00")}),
       {}},
      {"overlapping on Mondays",
       schedules({recurring(3, 6, R"(["1","3"])", "08:00", "12:00"),
                  recurring(4, 8, R"(["1"])", "11:00", "18:00")}),
       {"overlapping-schedules schedules.recurringSchedule[0], schedules.recurringSchedule[1]"}},
      {"overlapping across zones",
       schedules({recurring(3, 6, weekdays, "08:00", "10:00"),
                  recurring(4, 8, weekdays, "07:30", "08:30", "(GMT +00:00) Europe/London")}),
       {"overlapping-schedules schedules.recurringSchedule[0], schedules.recurringSchedule[1]"}},
      {"a fixed count, the policy's own limits",
       schedules({recurring(4, 4, weekdays, "08:00", "12:00"),
                  recurring(2, 10, R"(["6"])", "08:00", "12:00")}),
       {"same-limits schedules.recurringSchedule[1]",
        "fixed-count schedules.recurringSchedule[0]"}},
      {"dates: one over, two overlapping",
       schedules(json::array(),
                 {date(3, 6, "2025-05-01", "2025-05-02"), date(3, 6, "2025-12-24", "2025-12-26"),
                  date(4, 8, "2025-12-26", "2025-12-27")}),
       {"schedule-over schedules.specificDate[0]",
        "overlapping-schedules schedules.specificDate[1], schedules.specificDate[2]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(kinds(check(policyOf(2, 10, {rule({})}, c.schedules))), c.kinds);
  }
  const std::vector<Finding> monday =
      check(policyOf(2, 10, {rule({})},
                     schedules({recurring(3, 6, R"(["1","3"])", "08:00", "12:00"),
                                recurring(4, 8, R"(["1","3"])", "11:00", "18:00")})));
  // The pair gives one finding although it overlaps on two days.
  ASSERT_EQ(monday.size(), 1u);
  // The hour from 11:00 to 12:00 on Monday and again on Wednesday makes the 2h 0m, and the text
  // names the first. The entry listed first wins the overlap, hence its limits of 3 to 6.
  EXPECT_EQ(monday[0].message,
            "schedules.recurringSchedule[0] and schedules.recurringSchedule[1] overlap on Mon "
            "11:00–12:00 (Europe/Berlin), 2h 0m a week in all: only schedules.recurringSchedule[0] "
            "is in force then, with 3 to 6 instances.");
}

}  // namespace
}  // namespace sandbox
