/*
 * Holds the default values and limits for policies as one JSON table and answers questions from
 * it. ParseBounds turns a constraint string of the table into numeric limits, and
 * IsKnownMetricType searches the table's metric lists. The table is parsed on first use and then
 * shared by every caller as a const reference.
 */
#include "sandbox/policy/default_values.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "sandbox/common/command_line.h"

namespace sandbox {

const nlohmann::json& DefaultValues() {
  // A metric type listed in AppType-Metric-Mapping also needs an entry under thresholds:
  // checkTrigger looks it up there with a const operator[], which cannot add a missing key.
  static const nlohmann::json values = nlohmann::json::parse(R"({
    "policyTriggers": [{
      "statWindow": "300,60,3600,seconds",
      "breachDuration": "600,60,3600,seconds",
      "instanceStepCountDown": "1,1,x,instance(s)/percent",
      "instanceStepCountUp": "1,1,x,instance(s)/percent",
      "stepDownCoolDownSecs": "600,60,3600,seconds",
      "stepUpCoolDownSecs": "600,60,3600,seconds",
      "thresholds": {
        "Memory": {"lowerThreshold": "30,1,100,%", "upperThreshold": "80,x,100,%"},
        "JVMHeapUsage": {"lowerThreshold": "30,1,100,%", "upperThreshold": "80,x,100,%"},
        "Throughput": {"lowerThreshold": "100,1,x", "upperThreshold": "500,x,x"},
        "ResponseTime": {"lowerThreshold": "100,1,x,ms", "upperThreshold": "1000,x,x,ms"}
      },
      "scaleInAdjustment": "changeCapacity,changePercentage",
      "scaleOutAdjustment": "changeCapacity,changePercentage"
    }],
    "AppType-Metric-Mapping": {
      "Java": ["Memory", "JVMHeapUsage", "Throughput", "ResponseTime"],
      "NodeJS": ["Memory", "Throughput", "ResponseTime"],
      "default": ["Memory", "Throughput", "ResponseTime"]
    }
  })");
  return values;
}

Bounds ParseBounds(std::string_view constraint) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    std::size_t comma = constraint.find(',', start);
    // For the last field comma is npos, and substr cuts the oversized count at the end of the
    // text.
    fields.push_back(constraint.substr(start, comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  Bounds bounds;
  // "30,1,100,%" gives 1 and 100, while "100,1,x" gives 1 and no highest. A shorter string leaves
  // both unset.
  if (fields.size() >= 3) {
    bounds.lowest = ParseInteger(fields[1]);
    bounds.highest = ParseInteger(fields[2]);
  }
  return bounds;
}

bool IsKnownMetricType(std::string_view metricType) {
  for (const auto& [type, metrics] : DefaultValues()["AppType-Metric-Mapping"].items()) {
    for (const auto& metric : metrics) {
      if (metric.get<std::string>() == metricType) return true;
    }
  }
  return false;
}

}  // namespace sandbox
