#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace sandbox {

// One dynamic scaling rule of a policy, read for the scaling engine.
struct ScalingRule {
  std::string metricType;
  int64_t statWindowSeconds = 0;
  int64_t breachDurationSeconds = 0;
  int64_t lowerThreshold = 0;
  int64_t upperThreshold = 0;
  int64_t stepDown = 1;  // instances, or percent when scaleInPercentage
  int64_t stepUp = 1;    // instances, or percent when scaleOutPercentage
  int64_t coolDownDownSeconds = 0;
  int64_t coolDownUpSeconds = 0;
  bool scaleInPercentage = false;
  bool scaleOutPercentage = false;
};

// A recurring schedule: on its weekdays (bit d for day d, 1 = Monday ...
// 7 = Sunday), from startMinute to endMinute of the local day. An end time
// is the first minute no longer in force, except 23:59, which reaches
// midnight (endMinute 1440): a time of day cannot say 24:00, and "until
// 23:59" means until the day ends.
struct RecurringWindow {
  int64_t minCount = 0;
  int64_t maxCount = 0;
  unsigned weekdays = 0;
  int startMinute = 0;
  int endMinute = 0;
  std::string zoneLabel;  // the time-zone label in force for it
};

// A specific-date schedule, from and to a local date and time, both as
// minutes since 1970-01-01 00:00 of the local calendar; an end time of 23:59
// reaches midnight, as a recurring schedule's does.
struct DateWindow {
  int64_t minCount = 0;
  int64_t maxCount = 0;
  int64_t startMinute = 0;
  int64_t endMinute = 0;
  std::string zoneLabel;
};

// A policy as the scaling engine reads it.
struct ScalingPolicy {
  int64_t minCount = 1;
  int64_t maxCount = 1;
  std::vector<ScalingRule> rules;
  bool hasSchedules = false;
  std::string timezoneLabel;  // "(GMT +01:00) Europe/London", as written
  std::vector<RecurringWindow> recurring;
  std::vector<DateWindow> dates;
};

// Reads a policy that ValidatePolicy accepted. A schedule's own timeZone,
// when not empty, replaces the zone of the schedules block.
ScalingPolicy ReadScalingPolicy(const nlohmann::json& policy);

// The IANA zone name inside a time-zone label: "Europe/London" from
// "(GMT +01:00) Europe/London", the trimmed text for a label without the
// "(GMT ...)" part, "UTC" for an empty label.
std::string ZoneNameOfLabel(const std::string& label);

}  // namespace sandbox
