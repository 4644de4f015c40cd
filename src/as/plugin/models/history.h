#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/common/json/element_stream.h"
#include "sdk/common/json/record.h"

namespace as::plugin::models {

// What caused a dynamic scaling action. A history record always carries one,
// so it is written as an object even when the service sent none.
struct Trigger {
  std::int64_t BreachDuration = 0;
  std::string Metrics;
  std::int64_t Threshold = 0;
  std::string ThresholdType;
  std::string TriggerType;

  static constexpr std::string_view kJsonName = "Trigger";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("breachDuration", self.BreachDuration);
    fields("metrics", self.Metrics);
    fields("threshold", self.Threshold);
    fields("thresholdType", self.ThresholdType);
    fields("triggerType", self.TriggerType);
  }
};

// One scaling action; times are milliseconds since 1970-01-01 00:00 UTC.
struct HistoryRecord {
  std::int64_t StartTime = 0;
  std::int64_t EndTime = 0;
  std::string Status;
  std::string ErrorCode;
  std::int64_t InstancesBefore = 0;
  std::int64_t InstancesAfter = 0;
  std::string ScheduleType;
  std::string Timezone;
  models::Trigger Trigger;

  static constexpr std::string_view kJsonName = "HistoryRecord";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("startTime", self.StartTime);
    fields("endTime", self.EndTime);
    fields("status", self.Status);
    fields("errorCode", self.ErrorCode);
    fields("instancesBefore", self.InstancesBefore);
    fields("instancesAfter", self.InstancesAfter);
    fields("scheduleType", self.ScheduleType);
    fields("timezone", self.Timezone);
    fields("trigger", self.Trigger);
  }
};

// One page of scaling history, as received and as `history-show --json`
// prints it. `Records` is how the page holds its records (below).
template <class Records>
struct BasicHistoryResponse {
  Records Data;
  std::int64_t Timestamp = 0;

  static constexpr std::string_view kJsonName = "HistoryResponse";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("data", self.Data);
    fields("timestamp", self.Timestamp);
  }
};

// The records held (Data absent or null stays nullopt and is written as
// null).
using HistoryResponse = BasicHistoryResponse<std::optional<std::vector<HistoryRecord>>>;

// The records passed one at a time, for histories too long to hold (see
// HistoryPage).
using HistoryStream = BasicHistoryResponse<sdk::common::json::ElementStream<HistoryRecord>>;

}  // namespace as::plugin::models
