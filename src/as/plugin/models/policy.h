#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/common/json/record.h"
#include "sdk/common/json/value.h"

namespace as::plugin::models {

// The auto-scaling policy of one application, as the service sends it and as
// `policy-show --json` prints it. Plain data: nothing here checks the values.
//
// Reading and writing go through the JSON record helpers:
//   Result<Policy> policy = sdk::common::json::DecodeFirst<Policy>(body);
//   std::string text = sdk::common::json::Encode(policy, Indent::kTab);
// Lists and the schedules block that were absent or null stay std::nullopt
// and are written as null; present empty lists are written as [].

// One weekly schedule. RepeatOn is itself compact JSON: a list of one-digit
// day strings ("1" to "7") kept as text.
struct RecurringSchedule {
  std::string Type;
  std::int64_t MinInstCount = 0;
  std::int64_t MaxInstCount = 0;
  std::string RepeatOn;
  std::string StartTime;
  std::string EndTime;
  std::string TimeZone;

  static constexpr std::string_view kJsonName = "RecurringSchedule";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("type", self.Type);
    fields("minInstCount", self.MinInstCount);
    fields("maxInstCount", self.MaxInstCount);
    fields("repeatOn", self.RepeatOn);
    fields("startTime", self.StartTime);
    fields("endTime", self.EndTime);
    fields("timeZone", self.TimeZone);
  }
};

// One date range with its own instance limits.
struct SpecificDate {
  std::string Type;
  std::int64_t MinInstCount = 0;
  std::int64_t MaxInstCount = 0;
  std::string StartDate;
  std::string StartTime;
  std::string EndDate;
  std::string EndTime;
  std::string TimeZone;

  static constexpr std::string_view kJsonName = "SpecificDate";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("type", self.Type);
    fields("minInstCount", self.MinInstCount);
    fields("maxInstCount", self.MaxInstCount);
    fields("startDate", self.StartDate);
    fields("startTime", self.StartTime);
    fields("endDate", self.EndDate);
    fields("endTime", self.EndTime);
    fields("timeZone", self.TimeZone);
  }
};

struct Schedules {
  std::string Timezone;
  std::optional<std::vector<models::RecurringSchedule>> RecurringSchedule;
  std::optional<std::vector<models::SpecificDate>> SpecificDate;

  static constexpr std::string_view kJsonName = "Schedules";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("timezone", self.Timezone);
    fields("recurringSchedule", self.RecurringSchedule);
    fields("specificDate", self.SpecificDate);
  }
};

// One dynamic scaling rule. The two adjustment fields are the only ones left
// out of written JSON when empty; empty reads as "changeCapacity".
struct PolicyTrigger {
  std::string MetricType;
  std::int64_t StatWindow = 0;
  std::int64_t BreachDuration = 0;
  std::int64_t LowerThreshold = 0;
  std::int64_t UpperThreshold = 0;
  std::int64_t InstanceStepCountDown = 0;
  std::int64_t InstanceStepCountUp = 0;
  std::int64_t StepDownCoolDownSecs = 0;
  std::int64_t StepUpCoolDownSecs = 0;
  std::string ScaleInAdjustment;
  std::string ScaleOutAdjustment;

  static constexpr std::string_view kJsonName = "PolicyTrigger";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    using sdk::common::json::FieldOption;
    fields("metricType", self.MetricType);
    fields("statWindow", self.StatWindow);
    fields("breachDuration", self.BreachDuration);
    fields("lowerThreshold", self.LowerThreshold);
    fields("upperThreshold", self.UpperThreshold);
    fields("instanceStepCountDown", self.InstanceStepCountDown);
    fields("instanceStepCountUp", self.InstanceStepCountUp);
    fields("stepDownCoolDownSecs", self.StepDownCoolDownSecs);
    fields("stepUpCoolDownSecs", self.StepUpCoolDownSecs);
    fields("scaleInAdjustment", self.ScaleInAdjustment, FieldOption::kOmitEmpty);
    fields("scaleOutAdjustment", self.ScaleOutAdjustment, FieldOption::kOmitEmpty);
  }
};

struct Policy {
  std::string PolicyState;
  std::string PolicyId;
  std::int64_t InstanceMinCount = 0;
  std::int64_t InstanceMaxCount = 0;
  std::optional<std::vector<PolicyTrigger>> PolicyTriggers;
  std::optional<models::Schedules> Schedules;  // absent when missing or null

  static constexpr std::string_view kJsonName = "Policy";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("policyState", self.PolicyState);
    fields("policyId", self.PolicyId);
    fields("instanceMinCount", self.InstanceMinCount);
    fields("instanceMaxCount", self.InstanceMaxCount);
    fields("policyTriggers", self.PolicyTriggers);
    fields("schedules", self.Schedules);
  }
};

// The policy file of `policy-attach`: one JSON object read generically and
// sent back as it is (members sorted by key, numbers that are not 64-bit
// integers through double precision), or nullopt for a file holding null.
//   Decode<PolicyDocument>(text) fails with kDecode for text that is not
//   JSON, has trailing text, or holds anything but an object or null;
//   Encode(document) gives the compact request body.
using PolicyDocument = std::optional<sdk::common::json::Value::Object>;

}  // namespace as::plugin::models
