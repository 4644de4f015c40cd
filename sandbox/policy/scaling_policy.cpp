/*
 * Copies a policy from JSON into the plain structures the scaling engine works with, converting
 * times to minutes and weekday lists to bit masks. ReadScalingPolicy fills the rules first, then
 * the recurring and dated windows, and gives each window its own time-zone label. It reports no
 * errors: the small readers replace a missing or mistyped member with zero, an empty text or an
 * empty list, so it depends on ValidatePolicy having accepted the policy beforehand.
 */
#include "sandbox/policy/scaling_policy.h"

#include <nlohmann/json.hpp>

#include "sandbox/policy/policy_validation.h"

namespace sandbox {
namespace {

using nlohmann::json;

// This is 1439, the greatest value ParseTimeOfDay returns.
constexpr int kLastMinute = 23 * 60 + 59;

int64_t integerOf(const json& object, const char* key) {
  auto it = object.find(key);
  // The fallback is 0 even where the structure's own default is 1, as for the steps.
  return it != object.end() && it->is_number_integer() ? it->get<int64_t>() : 0;
}

std::string textOf(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

const json& listOf(const json& object, const char* key) {
  // The function returns a reference, so the fallback list must outlive the call. A list that is
  // found belongs to the caller's JSON.
  static const json empty = json::array();
  auto it = object.find(key);
  return it != object.end() && it->is_array() ? *it : empty;
}

std::string trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  // Only spaces are trimmed, not tabs. The last position exists because a non-space was found
  // above.
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

unsigned weekdaysOf(const std::string& repeatOn) {
  unsigned days = 0;
  const json list = json::parse(repeatOn, nullptr, false);
  // Text that is not valid JSON arrives here as a discarded value, which is not an array either.
  if (!list.is_array()) return 0;
  for (const json& day : list) {
    if (day.is_string() && day.get<std::string>().size() == 1) {
      const int number = day.get<std::string>()[0] - '0';
      // ["1","3"] sets bits 1 and 3, which is 2 + 8 = 10. Bit 0 stays unused, and a repeated day
      // changes nothing.
      if (number >= 1 && number <= 7) days |= 1u << number;
    }
  }
  return days;
}

// An end time as a minute of the day: 23:59 is midnight, the day's end.
int endMinuteOf(const std::string& text) {
  const int minute = ParseTimeOfDay(text).value_or(0);
  return minute == kLastMinute ? kLastMinute + 1 : minute;
}

std::string zoneOf(const json& schedule, const std::string& blockLabel) {
  const std::string own = textOf(schedule, "timeZone");
  return own.empty() ? blockLabel : own;
}

}  // namespace

std::string ZoneNameOfLabel(const std::string& label) {
  std::string name = trim(label);
  // Searching backwards from position 0 makes this a test for the prefix alone.
  if (name.rfind("(GMT", 0) == 0) {
    const std::size_t close = name.find(')');
    // A "(GMT" without its closing bracket leaves no name, so the label falls back to UTC below.
    name = close == std::string::npos ? "" : trim(name.substr(close + 1));
  }
  // The literal text "null" is treated like an empty label.
  return name.empty() || name == "null" ? "UTC" : name;
}

ScalingPolicy ReadScalingPolicy(const json& policy) {
  ScalingPolicy result;
  result.minCount = integerOf(policy, "instanceMinCount");
  result.maxCount = integerOf(policy, "instanceMaxCount");
  for (const json& trigger : listOf(policy, "policyTriggers")) {
    ScalingRule rule;
    rule.metricType = textOf(trigger, "metricType");
    rule.statWindowSeconds = integerOf(trigger, "statWindow");
    rule.breachDurationSeconds = integerOf(trigger, "breachDuration");
    rule.lowerThreshold = integerOf(trigger, "lowerThreshold");
    rule.upperThreshold = integerOf(trigger, "upperThreshold");
    rule.stepDown = integerOf(trigger, "instanceStepCountDown");
    rule.stepUp = integerOf(trigger, "instanceStepCountUp");
    rule.coolDownDownSeconds = integerOf(trigger, "stepDownCoolDownSecs");
    rule.coolDownUpSeconds = integerOf(trigger, "stepUpCoolDownSecs");
    // Any other text, or none, means the step counts instances.
    rule.scaleInPercentage = textOf(trigger, "scaleInAdjustment") == "changePercentage";
    rule.scaleOutPercentage = textOf(trigger, "scaleOutAdjustment") == "changePercentage";
    result.rules.push_back(rule);
  }
  auto schedules = policy.find("schedules");
  // Without a schedules object the window lists stay empty and hasSchedules stays false.
  if (schedules == policy.end() || !schedules->is_object()) return result;
  result.hasSchedules = true;
  // This must be read before the windows, which take it as their fallback zone.
  result.timezoneLabel = textOf(*schedules, "timezone");
  for (const json& entry : listOf(*schedules, "recurringSchedule")) {
    RecurringWindow window;
    window.minCount = integerOf(entry, "minInstCount");
    window.maxCount = integerOf(entry, "maxInstCount");
    window.weekdays = weekdaysOf(textOf(entry, "repeatOn"));
    window.startMinute = ParseTimeOfDay(textOf(entry, "startTime")).value_or(0);
    window.endMinute = endMinuteOf(textOf(entry, "endTime"));
    window.zoneLabel = zoneOf(entry, result.timezoneLabel);
    result.recurring.push_back(window);
  }
  for (const json& entry : listOf(*schedules, "specificDate")) {
    DateWindow window;
    window.minCount = integerOf(entry, "minInstCount");
    window.maxCount = integerOf(entry, "maxInstCount");
    window.startMinute = ParseDate(textOf(entry, "startDate")).value_or(0) * 1440 +
                         ParseTimeOfDay(textOf(entry, "startTime")).value_or(0);
    // An end of 1970-01-02 at 23:59 gives 1440 + 1440 = 2880, the first minute of 1970-01-03.
    window.endMinute = ParseDate(textOf(entry, "endDate")).value_or(0) * 1440 +
                       endMinuteOf(textOf(entry, "endTime"));
    window.zoneLabel = zoneOf(entry, result.timezoneLabel);
    result.dates.push_back(window);
  }
  return result;
}

}  // namespace sandbox
