/*
 * Makes up a list of scaling records from numbers mixed out of each record's index, with no stored
 * state. A first pass runs from the newest record back and sets times, status and cause. A second
 * runs from the oldest forward and sets the instance counts, which depend on the status and
 * threshold type chosen by the first.
 */
#include "sandbox/server/synthetic_history.h"

#include <algorithm>
#include <array>
#include <string>

#include "sandbox/common/mix_bits.h"

namespace sandbox {
namespace {

constexpr int64_t kSecond = 1000;
constexpr int64_t kMinute = 60 * kSecond;
constexpr int64_t kMaxInstances = 10;

struct Metric {
  const char* name;
  int64_t lower;
  int64_t upper;
};

constexpr std::array<Metric, 4> kMetrics = {{{"Memory", 30, 80},
                                             {"Throughput", 100, 500},
                                             {"ResponseTime", 100, 400},
                                             {"JVMHeapUsage", 40, 85}}};

}  // namespace

std::vector<HistoryRecord> SyntheticHistory(int64_t count, int64_t nowMillis) {
  // A negative count gives an empty list; cast without the clamp it would become a huge size.
  std::vector<HistoryRecord> records(static_cast<std::size_t>(std::max<int64_t>(count, 0)));
  const std::string timezone = "(GMT +01:00) Europe/London";
  // Built from the newest back, so that the newest ends before the clock;
  // the instance counts are then chained from the oldest forward.
  int64_t start = nowMillis - 2 * kMinute;
  for (std::size_t i = 0; i < records.size(); ++i) {
    // The fields below read this one number at different shifts, so a record depends only on its
    // index and the clock.
    const uint64_t random = MixBits(i);
    HistoryRecord& record = records[i];
    record.startTime = start - start % kSecond;
    record.endTime = record.startTime + (5 + static_cast<int64_t>(random % 86)) * kSecond;
    record.timezone = timezone;
    const bool failed = (random >> 8) % 12 == 0;
    record.status = failed ? "FAILED" : "COMPLETED";
    if (failed) record.errorCode = (random >> 12) % 2 ? "AS0507E" : "AS0504E";
    const uint64_t kind = (random >> 16) % 100;
    if (kind < 70) {
      const Metric& metric = kMetrics[(random >> 24) % kMetrics.size()];
      const bool upper = (random >> 28) % 2 == 0;
      record.trigger = {120 + static_cast<int64_t>((random >> 32) % 5) * 120, metric.name,
                        upper ? metric.upper : metric.lower, upper ? "upper" : "lower",
                        "MonitorEvent"};
    } else if (kind < 78) {
      record.trigger.triggerType = "PolicyChange";
    } else {
      record.scheduleType = kind < 90 ? "RECURRING" : "SPECIFICDATE";
    }
    // The next older action starts at least 2 minutes earlier and lasts at most 90 s, so no two
    // overlap.
    start -= (2 + static_cast<int64_t>((random >> 40) % 19)) * kMinute;
  }

  int64_t instances = 2;
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    HistoryRecord& record = *it;
    const uint64_t random = MixBits(static_cast<uint64_t>(it - records.rbegin()) ^ 0x5bd1e995);
    const int64_t step = 1 + static_cast<int64_t>(random % 3);
    int64_t target = instances;
    // From 9 with a step of 3, upper gives min(10, 12) = 10; a count already at 10 stays there.
    if (record.trigger.thresholdType == "upper") {
      target = std::min(kMaxInstances, instances + step);
    } else if (record.trigger.thresholdType == "lower") {
      target = std::max<int64_t>(1, instances - step);
    } else {
      // Limits and schedules move the count to a new bound either way.
      target = (random >> 8) % 2 ? std::min(kMaxInstances, instances + step)
                                 : std::max<int64_t>(1, instances - step);
    }
    // A failed action drops its target, so the next record starts from the same count.
    record.instancesBefore = instances;
    record.instancesAfter = record.status == "FAILED" ? instances : target;
    instances = record.instancesAfter;
  }
  return records;
}

}  // namespace sandbox
