#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/common/json/record.h"

namespace as::plugin::models {

// Every text below is a constraint: "default,min,max[,unit]", where min and
// max may be "x" for no bound (for example "30,1,100" or "80,x,100").
struct Threshold {
  std::string LowerThreshold;
  std::string UpperThreshold;

  static constexpr std::string_view kJsonName = "Threshold";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("lowerThreshold", self.LowerThreshold);
    fields("upperThreshold", self.UpperThreshold);
  }
};

struct ValueConstraint {
  std::string StatWindow;
  std::string BreachDuration;
  std::string InstanceStepCountDown;
  std::string InstanceStepCountUp;
  std::string StepDownCoolDownSecs;
  std::string StepUpCoolDownSecs;
  std::optional<std::map<std::string, Threshold>> Thresholds;  // by metric type
  std::string ScaleInAdjustment;
  std::string ScaleOutAdjustment;

  static constexpr std::string_view kJsonName = "ValueConstraint";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("statWindow", self.StatWindow);
    fields("breachDuration", self.BreachDuration);
    fields("instanceStepCountDown", self.InstanceStepCountDown);
    fields("instanceStepCountUp", self.InstanceStepCountUp);
    fields("stepDownCoolDownSecs", self.StepDownCoolDownSecs);
    fields("stepUpCoolDownSecs", self.StepUpCoolDownSecs);
    fields("thresholds", self.Thresholds);
    fields("scaleInAdjustment", self.ScaleInAdjustment);
    fields("scaleOutAdjustment", self.ScaleOutAdjustment);
  }
};

// Application runtime type -> metric types offered for it. A type whose
// list is null holds no list of its own (nullopt), unlike one with [].
using MetricsByAppType = std::map<std::string, std::optional<std::vector<std::string>>>;

// The service's defaults and bounds for `policy-create`. Absent or null
// members stay nullopt.
struct DefaultValues {
  std::optional<std::vector<ValueConstraint>> ValueConstraints;
  std::optional<MetricsByAppType> AppTypeMetricMapping;

  static constexpr std::string_view kJsonName = "DefaultValues";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("policyTriggers", self.ValueConstraints);
    fields("AppType-Metric-Mapping", self.AppTypeMetricMapping);
  }
};

}  // namespace as::plugin::models
