#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sandbox {

// What caused a scaling action that a dynamic rule (or a change of the
// instance limits, triggerType "PolicyChange") took.
struct HistoryTrigger {
  int64_t breachDuration = 0;
  std::string metrics;
  int64_t threshold = 0;
  std::string thresholdType;  // "upper", "lower" or empty
  std::string triggerType;    // "MonitorEvent", "PolicyChange" or empty

  bool operator==(const HistoryTrigger&) const = default;
};

// One scaling action as the service's history reports it. Times are
// milliseconds since 1970; an endTime of 0 means the action has not ended.
struct HistoryRecord {
  int64_t startTime = 0;
  int64_t endTime = 0;
  std::string status;  // "COMPLETED", "FAILED" or "REALIZING"
  std::string errorCode;
  int64_t instancesBefore = 0;
  int64_t instancesAfter = 0;
  std::string scheduleType;  // "RECURRING", "SPECIFICDATE" or empty
  std::string timezone;
  HistoryTrigger trigger;

  bool operator==(const HistoryRecord&) const = default;
};

// Start times a history query keeps, both ends included; none is open.
struct HistoryRange {
  std::optional<int64_t> from;
  std::optional<int64_t> to;

  bool Contains(int64_t startTime) const {
    return (!from || startTime >= *from) && (!to || startTime <= *to);
  }
};

// Appends one record as compact JSON, members in the service's order.
void AppendHistoryRecordJson(std::string& out, const HistoryRecord& record);

// The service's history answer, {"data":[...],"timestamp":N}, as compact
// JSON: the records within `range`, in the order given.
std::string HistoryAnswerJson(const std::vector<HistoryRecord>& records, const HistoryRange& range,
                              int64_t timestamp);

}  // namespace sandbox
