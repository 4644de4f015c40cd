/*
 * Evaluates the metric model in both directions, from load to reported value and from a value back
 * to the load that causes it. The methods that take a metric's name first turn it into a kind; the
 * forward ones then pass it to the inline overloads. One table of constants serves parsing,
 * listing and describing, so all three agree on keys and order.
 */
#include "sandbox/engine/metric_model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace sandbox {
namespace {

constexpr double kMostPercent = MetricModel::kMostPercent;
constexpr double kSlowestResponse = MetricModel::kSlowestResponse;
constexpr double kFullQueue = MetricModel::kFullQueue;

// One constant of the model as --model names it, with its range.
struct Constant {
  const char* key;
  // A pointer to member, so the same table can read a const model and write to a mutable one.
  double MetricModel::*field;
  double lowest;
  double highest;
  // False where zero must be kept out, as with the per-request slopes and the capacity, which the
  // formulas divide by.
  bool lowestIncluded;
};

const Constant kConstants[] = {
    {"memory-at-rest", &MetricModel::memoryAtRest, 0, 100, true},
    {"memory-per-request", &MetricModel::memoryPerRequest, 0, 100, false},
    {"heap-at-rest", &MetricModel::heapAtRest, 0, 100, true},
    {"heap-per-request", &MetricModel::heapPerRequest, 0, 100, false},
    {"response-at-rest", &MetricModel::responseAtRest, 0, 10000, false},
    {"capacity", &MetricModel::capacity, 0, 1e9, false},
};

// "%g" keeps six significant digits and drops trailing zeros: 20 prints as "20", 0.6 as "0.6".
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

MetricKind MetricKindOf(std::string_view metricType) {
  if (metricType == "Memory") return MetricKind::kMemory;
  if (metricType == "JVMHeapUsage") return MetricKind::kJvmHeapUsage;
  if (metricType == "ResponseTime") return MetricKind::kResponseTime;
  return MetricKind::kThroughput;
}

double MetricModel::AtLoad(std::string_view metricType, double load) const {
  return AtLoad(MetricKindOf(metricType), load);
}

double MetricModel::Observe(std::string_view metricType, double demand, int64_t instances) const {
  return Observe(MetricKindOf(metricType), demand, instances);
}

std::optional<double> MetricModel::Ceiling(std::string_view metricType) const {
  switch (MetricKindOf(metricType)) {
    case MetricKind::kMemory:
    case MetricKind::kJvmHeapUsage:
      return kMostPercent;
    case MetricKind::kResponseTime:
      // The smaller of the two caps in AtLoad: 50 ms at rest gives 50 / 0.005 = 10000, equal to
      // the fixed cap, while 10 ms at rest gives 2000.
      return std::min(kSlowestResponse, responseAtRest / kFullQueue);
    case MetricKind::kThroughput:
      break;
  }
  return std::nullopt;
}

double MetricModel::AtRest(std::string_view metricType) const { return AtLoad(metricType, 0); }

double MetricModel::LoadAt(std::string_view metricType, double value) const {
  // Keeps the load from going negative, and leaves only values above the one at rest for the
  // inverse formulas below.
  if (value <= AtRest(metricType)) return 0;
  // Without this cap a value that is never reported would give a load beyond the one where the
  // metric levels off. With the defaults, Memory at 150 counts as 100, a load of (100 - 20) / 0.6,
  // about 133.
  if (std::optional<double> ceiling = Ceiling(metricType)) value = std::min(value, *ceiling);
  switch (MetricKindOf(metricType)) {
    case MetricKind::kMemory:
      return (value - memoryAtRest) / memoryPerRequest;
    case MetricKind::kJvmHeapUsage:
      return (value - heapAtRest) / heapPerRequest;
    case MetricKind::kResponseTime:
      // AtLoad's queue formula solved for the load: with the defaults, 100 ms gives 250 × (1 - 50
      // / 100) = 125.
      return capacity * (1 - responseAtRest / value);
    case MetricKind::kThroughput:
      break;
  }
  return value;
}

std::vector<std::pair<std::string, double>> MetricModel::Constants() const {
  std::vector<std::pair<std::string, double>> constants;
  for (const Constant& constant : kConstants) {
    constants.emplace_back(constant.key, this->*constant.field);
  }
  return constants;
}

std::string MetricModel::Describe() const {
  std::string out;
  for (const auto& [key, value] : Constants()) {
    out += (out.empty() ? "" : ",") + key + "=" + number(value);
  }
  return out;
}

std::string_view MetricUnit(std::string_view metricType) {
  switch (MetricKindOf(metricType)) {
    case MetricKind::kMemory:
    case MetricKind::kJvmHeapUsage:
      return " %";
    case MetricKind::kResponseTime:
      return " ms";
    case MetricKind::kThroughput:
      break;
  }
  return " requests/s";
}

// Pairs are applied in order as they pass, so a repeated key takes its last value, and a refused
// pair leaves the earlier ones already set in `model`.
std::optional<std::string> SetMetricModel(MetricModel& model, std::string_view text) {
  std::vector<std::string_view> pairs;
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    // Without a further comma the count is huge and substr stops at the end of the text. Empty
    // text still gives one empty pair, which is refused below for lacking "=".
    pairs.push_back(text.substr(start, comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  for (std::string_view pair : pairs) {
    const std::size_t equals = pair.find('=');
    const std::string_view key = pair.substr(0, equals);
    const Constant* constant = nullptr;
    for (const Constant& candidate : kConstants) {
      if (key == candidate.key) constant = &candidate;
    }
    if (equals == std::string_view::npos || constant == nullptr) {
      std::string keys;
      for (const Constant& candidate : kConstants) {
        keys += std::string(keys.empty() ? "" : ", ") + candidate.key;
      }
      return "takes KEY=VALUE pairs with the keys " + keys;
    }
    const std::string_view valueText = pair.substr(equals + 1);
    double value = 0;
    const auto [end, error] =
        std::from_chars(valueText.data(), valueText.data() + valueText.size(), value);
    const bool aboveLowest =
        constant->lowestIncluded ? value >= constant->lowest : value > constant->lowest;
    // from_chars stops at the first character it cannot use, so the end is compared to refuse
    // "20x"; it also reads "inf" and "nan", which isfinite refuses.
    if (valueText.empty() || error != std::errc() || end != valueText.data() + valueText.size() ||
        !std::isfinite(value) || !aboveLowest || value > constant->highest) {
      // The wording follows the lower bound: "from 0 to 100" when it is included, "above 0 up to
      // 100" when it is not.
      return "needs " + std::string(constant->key) + " to be a number " +
             (constant->lowestIncluded ? "from " : "above ") + number(constant->lowest) +
             (constant->lowestIncluded ? " to " : " up to ") + number(constant->highest);
    }
    model.*(constant->field) = value;
  }
  return std::nullopt;
}

}  // namespace sandbox
