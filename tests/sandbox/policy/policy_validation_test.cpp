/*
 * Feeds policies to ValidatePolicy and compares the optional text it returns: no value for an
 * accepted policy, otherwise the exact sentence that names the faulty member by its path. The
 * table test starts each case from a fresh validPolicy() and changes or removes one member through
 * a JSON pointer, so the expected answer belongs to that one change. A second test covers what
 * this scheme cannot reach: a policy that is no object and one without rules and schedules.
 */
#include "sandbox/policy/policy_validation.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace sandbox {
namespace {

using nlohmann::json;

// The accepted baseline. Many cases below are faults only relative to its numbers, so a change
// here moves their expectations too. It holds one trigger and one recurring schedule to give
// pointers such as /policyTriggers/0 a target, while the null specificDate counts as no dates.
// repeatOn is a text that itself contains a JSON list, hence the escaped quotes.
json validPolicy() {
  return json::parse(R"({
    "instanceMinCount": 2, "instanceMaxCount": 6,
    "policyTriggers": [{
      "metricType": "Memory", "statWindow": 300, "breachDuration": 600,
      "lowerThreshold": 30, "upperThreshold": 80, "instanceStepCountDown": 1,
      "instanceStepCountUp": 2, "stepDownCoolDownSecs": 600, "stepUpCoolDownSecs": 300}],
    "schedules": {
      "timezone": "(GMT +05:30) Asia/Kolkata",
      "recurringSchedule": [{"type": "RECURRING", "minInstCount": 3, "maxInstCount": 6,
        "repeatOn": "[\"1\",\"5\"]", "startTime": "8:00", "endTime": "18:00", "timeZone": ""}],
      "specificDate": null}
  })");
}

TEST(PolicyValidationTest, RefusesFaultsWithTheirReason) {
  struct Case {
    const char* name;
    json::json_pointer member;
    // The new value of the member; null means the member is removed instead.
    json value;
    // No value means that the changed policy must still be accepted.
    std::optional<std::string> fault;
  };
  // Several cases sit right at a limit of the baseline: upperThreshold 30 equals lowerThreshold 30
  // and is refused, and a step of 7 is one above instanceMaxCount 6. Times must be compared as
  // times: the accepted 8:00 to 18:00 would be reversed if compared as text. In the reversed date
  // range both days are equal, so 10:00 against 09:00 decides. Emptying recurringSchedule is a
  // fault because specificDate is null already.
  const Case cases[] = {
      {"valid", json::json_pointer("/unknownMember"), "kept", std::nullopt},
      {"zero minimum", json::json_pointer("/instanceMinCount"), 0,
       "instanceMinCount must be at least 1."},
      {"fractional count", json::json_pointer("/instanceMaxCount"), 2.5,
       "instanceMaxCount must be an integer."},
      {"maximum below minimum", json::json_pointer("/instanceMaxCount"), 1,
       "instanceMaxCount must be greater than or equal to instanceMinCount."},
      {"unknown metric", json::json_pointer("/policyTriggers/0/metricType"), "CPU",
       "policyTriggers[0].metricType 'CPU' is not a known metric type."},
      {"threshold over bound", json::json_pointer("/policyTriggers/0/upperThreshold"), 101,
       "policyTriggers[0].upperThreshold must be at most 100."},
      {"upper not above lower", json::json_pointer("/policyTriggers/0/upperThreshold"), 30,
       "policyTriggers[0].upperThreshold must be greater than lowerThreshold."},
      {"window out of range", json::json_pointer("/policyTriggers/0/statWindow"), 10,
       "policyTriggers[0].statWindow must be between 60 and 3600."},
      {"step above maximum", json::json_pointer("/policyTriggers/0/instanceStepCountUp"), 7,
       "policyTriggers[0].instanceStepCountUp must be between 1 and 6."},
      {"percentage step", json::json_pointer("/policyTriggers/0/scaleOutAdjustment"),
       "changePercentage", std::nullopt},
      {"unknown adjustment", json::json_pointer("/policyTriggers/0/scaleInAdjustment"), "half",
       "policyTriggers[0].scaleInAdjustment must be changeCapacity or changePercentage."},
      {"missing threshold", json::json_pointer("/policyTriggers/0/lowerThreshold"), nullptr,
       "policyTriggers[0].lowerThreshold is missing."},
      {"triggers not a list", json::json_pointer("/policyTriggers"), "none",
       "policyTriggers must be a list."},
      {"bad day", json::json_pointer("/schedules/recurringSchedule/0/repeatOn"), "[\"8\"]",
       "schedules.recurringSchedule[0].repeatOn must hold a JSON list of the days \"1\" to \"7\" "
       "as texts."},
      {"bad time", json::json_pointer("/schedules/recurringSchedule/0/endTime"), "24:00",
       "schedules.recurringSchedule[0].endTime must be a time of day in the form hh:mm."},
      {"end before start", json::json_pointer("/schedules/recurringSchedule/0/endTime"), "07:59",
       "schedules.recurringSchedule[0].endTime must be after startTime."},
      {"unknown zone", json::json_pointer("/schedules/timezone"), "(GMT +00:00) Europe/Londn",
       "schedules.timezone '(GMT +00:00) Europe/Londn' is not a known time zone: the name must "
       "be an IANA zone, letter case as in tzdata."},
      {"zone in the wrong case", json::json_pointer("/schedules/recurringSchedule/0/timeZone"),
       "europe/london",
       "schedules.recurringSchedule[0].timeZone 'europe/london' is not a known time zone: the "
       "name must be an IANA zone, letter case as in tzdata."},
      {"zone that is an offset", json::json_pointer("/schedules/timezone"), "(GMT +05:30)",
       "schedules.timezone '(GMT +05:30)' is not a known time zone: the name must be an IANA "
       "zone, letter case as in tzdata."},
      {"retired zone", json::json_pointer("/schedules/timezone"), "(GMT -07:00) US/Pacific-New",
       std::nullopt},
      {"own zone", json::json_pointer("/schedules/recurringSchedule/0/timeZone"),
       "(GMT +01:00) Europe/London", std::nullopt},
      {"own zone not a text", json::json_pointer("/schedules/recurringSchedule/0/timeZone"), 5,
       "schedules.recurringSchedule[0].timeZone must be a text."},
      {"no schedule entries", json::json_pointer("/schedules/recurringSchedule"), json::array(),
       "schedules must hold at least one recurring schedule or one specific date."},
      {"impossible date", json::json_pointer("/schedules/specificDate"),
       json::parse(R"([{"minInstCount": 1, "maxInstCount": 2, "startDate": "2023-02-29",
                        "startTime": "00:00", "endDate": "2023-03-01", "endTime": "00:00"}])"),
       "schedules.specificDate[0].startDate must be a date in the form YYYY-MM-DD."},
      {"date range reversed", json::json_pointer("/schedules/specificDate"),
       json::parse(R"([{"minInstCount": 1, "maxInstCount": 2, "startDate": "2024-05-01",
                        "startTime": "10:00", "endDate": "2024-05-01", "endTime": "09:00"}])"),
       "schedules.specificDate[0].endDate and endTime must be after startDate and startTime."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json policy = validPolicy();
    // Erasing needs the parent object and the last key: /policyTriggers/0/lowerThreshold splits
    // into /policyTriggers/0 and lowerThreshold. Assigning null would leave the member present,
    // which is a different input from a missing one.
    if (c.value.is_null()) {
      policy.at(c.member.parent_pointer()).erase(c.member.back());
    } else {
      // Indexing by pointer creates a member that is not there yet, which the cases for
      // unknownMember and the two adjustment members rely on.
      policy[c.member] = c.value;
    }
    EXPECT_EQ(ValidatePolicy(policy), c.fault);
  }
}

TEST(PolicyValidationTest, NeedsAnObjectWithARuleOrASchedule) {
  EXPECT_EQ(ValidatePolicy(json::array()), "The policy must be a JSON object.");
  // Equal counts of 1 satisfy the rule that the maximum is at least the minimum, so the fault left
  // is that there is nothing to scale by.
  EXPECT_EQ(ValidatePolicy(json::parse(R"({"instanceMinCount": 1, "instanceMaxCount": 1})")),
            "The policy must hold at least one scaling rule or one schedule.");
}

}  // namespace
}  // namespace sandbox
