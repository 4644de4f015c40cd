#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sandbox {

// The metrics the sandbox models.
enum class MetricKind { kThroughput, kMemory, kJvmHeapUsage, kResponseTime };

// The kind of `metricType`; other names read as Throughput.
MetricKind MetricKindOf(std::string_view metricType);

// How an instance's metrics follow the demand it serves: the one model of
// the engine, the policy check and the workload files' observed values.
// With the load per instance L = demand / instances (requests per second):
//   Throughput    L;
//   Memory        memoryAtRest + memoryPerRequest × L, at most 100 %;
//   JVMHeapUsage  heapAtRest + heapPerRequest × L, at most 100 %;
//   ResponseTime  responseAtRest / (1 - L / capacity): a queue that grows
//                 without bound as an instance nears `capacity`, at most
//                 10000 ms (and at most 200 × responseAtRest).
// Other names read as Throughput. Every value rises with L, so a threshold
// of a metric is one load per instance (LoadAt).
struct MetricModel {
  static constexpr double kMostPercent = 100;
  static constexpr double kSlowestResponse = 10000;  // ms
  static constexpr double kFullQueue = 0.005;        // the least share of capacity left free

  double memoryAtRest = 20;       // %
  double memoryPerRequest = 0.6;  // % per request per second
  double heapAtRest = 30;         // %
  double heapPerRequest = 0.5;    // % per request per second
  double responseAtRest = 50;     // ms
  double capacity = 250;          // requests per second per instance

  // What one instance reports for `metricType` when `demand` is shared
  // evenly over `instances` (at least one).
  double Observe(std::string_view metricType, double demand, int64_t instances) const;
  // Defined here, for the engine's step: it runs for every rule at every
  // step, a call costs more than the formula.
  double Observe(MetricKind kind, double demand, int64_t instances) const {
    return AtLoad(kind, demand / static_cast<double>(instances < 1 ? 1 : instances));
  }
  // What one instance reports at the load `load` per instance.
  double AtLoad(std::string_view metricType, double load) const;
  double AtLoad(MetricKind kind, double load) const {
    switch (kind) {
      case MetricKind::kMemory:
        return std::min(kMostPercent, memoryAtRest + memoryPerRequest * load);
      case MetricKind::kJvmHeapUsage:
        return std::min(kMostPercent, heapAtRest + heapPerRequest * load);
      case MetricKind::kResponseTime:
        return std::min(kSlowestResponse,
                        responseAtRest / std::max(kFullQueue, 1 - load / capacity));
      case MetricKind::kThroughput:
        break;
    }
    return load;
  }
  // The load per instance at which `metricType` reaches `value` on its way
  // up: the metric is above `value` exactly at higher loads, when `value` is
  // below the Ceiling. 0 for a value at or below the value at rest; the load
  // at which the metric reaches its ceiling for a value at or above it.
  double LoadAt(std::string_view metricType, double value) const;
  // The highest value the model lets `metricType` report; none for
  // Throughput, which has no ceiling.
  std::optional<double> Ceiling(std::string_view metricType) const;
  // The value at rest: 0 for Throughput.
  double AtRest(std::string_view metricType) const;

  // Every constant under the name --model gives it, in a fixed order.
  std::vector<std::pair<std::string, double>> Constants() const;
  // "memory-at-rest=20,memory-per-request=0.6,...": every constant, as
  // --model takes them.
  std::string Describe() const;
};

// The unit a metric's values are written with: "%", " ms" or
// " requests/s" (with its blank, to follow a number).
std::string_view MetricUnit(std::string_view metricType);

// Reads --model's text: KEY=VALUE pairs separated by commas, the keys of
// Describe(). Each value is a number within its key's range. Returns the
// reason a pair is refused, a phrase naming the pair.
std::optional<std::string> SetMetricModel(MetricModel& model, std::string_view text);

}  // namespace sandbox
