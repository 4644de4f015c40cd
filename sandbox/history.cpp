/*
 * Derives scaling records by plain arithmetic from a policy's JSON and an anchor time, using
 * neither a clock nor random numbers. GenerateHistory first tells one continuous story, in which
 * the running instance count passes from the limits through the rules. It then adds schedule
 * occurrences, which are computed apart from that count, and sorts everything together. The small
 * readers at the top replace a missing or mistyped field with a default, so the code after them
 * needs no checks of its own.
 */
#include "sandbox/history.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "sandbox/policy_validation.h"

namespace sandbox {
namespace {

using nlohmann::json;

constexpr int64_t kSecond = 1000;
constexpr int64_t kMinute = 60 * kSecond;
constexpr int64_t kDay = 24 * 60 * kMinute;

// A number stored as a string or as a float such as 2.0 is not an integer to the JSON library and
// gives the fallback too.
int64_t integerOf(const json& object, const char* key, int64_t fallback = 0) {
  auto it = object.find(key);
  return it != object.end() && it->is_number_integer() ? it->get<int64_t>() : fallback;
}

std::string textOf(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The reference points into `object` or to the shared empty array, so `object` must outlive its
// use.
const json& listOf(const json& object, const char* key) {
  static const json empty = json::array();
  auto it = object.find(key);
  return it != object.end() && it->is_array() ? *it : empty;
}

// Has the same keys as metricTrigger, so that records have one shape whatever caused them.
json emptyTrigger() {
  return {{"breachDuration", 0},
          {"metrics", ""},
          {"threshold", 0},
          {"thresholdType", ""},
          {"triggerType", ""}};
}

json record(int64_t start, int64_t end, const std::string& status, int64_t before, int64_t after,
            const std::string& scheduleType, const std::string& timezone, json trigger,
            const std::string& errorCode = "") {
  return {{"startTime", start},
          {"endTime", end},
          {"status", status},
          {"errorCode", errorCode},
          {"instancesBefore", before},
          {"instancesAfter", after},
          {"scheduleType", scheduleType},
          {"timezone", timezone},
          {"trigger", std::move(trigger)}};
}

// Instances added or removed by one step of a rule.
int64_t stepOf(const json& rule, const char* countKey, const char* adjustmentKey,
               int64_t instances) {
  int64_t step = std::max<int64_t>(1, integerOf(rule, countKey, 1));
  if (textOf(rule, adjustmentKey) == "changePercentage") {
    // Adding 99 before the division rounds up: 30 percent of 5 instances is (150 + 99) / 100 = 2.
    step = std::max<int64_t>(1, (instances * step + 99) / 100);
  }
  return step;
}

json metricTrigger(const json& rule, bool upper) {
  return {{"breachDuration", integerOf(rule, "breachDuration")},
          {"metrics", textOf(rule, "metricType")},
          {"threshold", integerOf(rule, upper ? "upperThreshold" : "lowerThreshold")},
          {"thresholdType", upper ? "upper" : "lower"},
          {"triggerType", "MonitorEvent"}};
}

// The latest start of a recurring schedule before `anchor`, in UTC
// milliseconds; none when its days or time do not read.
std::optional<int64_t> latestOccurrence(const json& schedule, int offsetMinutes, int64_t anchor) {
  std::optional<int> startMinute = ParseTimeOfDay(textOf(schedule, "startTime"));
  // repeatOn is a string that itself holds a JSON array. With exceptions turned off, text that
  // does not parse gives a discarded value, which fails the is_array check below.
  json days = json::parse(textOf(schedule, "repeatOn"), nullptr, false);
  if (!startMinute || !days.is_array()) return std::nullopt;
  const int64_t localAnchor = anchor + offsetMinutes * kMinute;
  // Division truncates toward zero, so times before 1970 need the shifted form to round down: -1
  // ms falls on day -1, not day 0.
  const int64_t localDay = localAnchor >= 0 ? localAnchor / kDay : (localAnchor - kDay + 1) / kDay;
  // Eight days are tried, because a schedule for today's weekday alone whose start is still to
  // come last ran 7 days back. Going backwards makes the first match the latest one.
  for (int64_t back = 0; back <= 7; ++back) {
    const int64_t day = localDay - back;
    // 1970-01-01 was a Thursday, day 4 when Monday is 1.
    const int64_t weekday = ((day % 7 + 7) % 7 + 3) % 7 + 1;
    bool repeats = false;
    for (const json& entry : days) {
      // Days are matched as strings, "1" for Monday to "7" for Sunday; a bare number in the list
      // matches nothing.
      if (entry.is_string() && entry.get<std::string>() == std::to_string(weekday)) repeats = true;
    }
    const int64_t localStart = day * kDay + *startMinute * kMinute;
    // The comparison is made in local time and is strict, so a start exactly at the anchor gives
    // way to an earlier day. The result is shifted back to UTC.
    if (repeats && localStart < localAnchor) return localStart - offsetMinutes * kMinute;
  }
  return std::nullopt;
}

}  // namespace

// Reads the six characters after "GMT ", with the sign taken separately: "-03:30" parses as 210
// minutes and returns -210. A label that is not a string, is too short or does not parse gives 0.
int TimezoneOffsetMinutes(const json& label) {
  if (!label.is_string()) return 0;
  const std::string text = label.get<std::string>();
  std::size_t at = text.find("GMT ");
  if (at == std::string::npos || text.size() < at + 10) return 0;
  const std::string offset = text.substr(at + 4, 6);  // "+05:30"
  if ((offset[0] != '+' && offset[0] != '-') || offset[3] != ':') return 0;
  std::optional<int> minutes = ParseTimeOfDay(offset.substr(1));
  if (!minutes) return 0;
  return offset[0] == '-' ? -*minutes : *minutes;
}

json GenerateHistory(const json& policy, int64_t anchorMillis) {
  // Drops the part below a whole minute: 125000 becomes 120000.
  const int64_t anchor = anchorMillis - anchorMillis % kMinute;
  const int64_t minCount = std::max<int64_t>(1, integerOf(policy, "instanceMinCount", 1));
  // Raising the maximum to at least the minimum keeps the range valid for the clamping below, even
  // when a limit is absent.
  const int64_t maxCount = std::max(minCount, integerOf(policy, "instanceMaxCount", minCount));
  const json& rules = listOf(policy, "policyTriggers");
  auto schedulesIt = policy.find("schedules");
  const json schedules =
      schedulesIt != policy.end() && schedulesIt->is_object() ? *schedulesIt : json::object();
  const std::string timezone = schedules.contains("timezone") ? textOf(schedules, "timezone") : "";
  // Records from the limits and rules show "UTC" when the policy names no zone; schedule records
  // keep the empty text.
  const std::string recordZone = timezone.empty() ? "UTC" : timezone;

  std::vector<json> records;
  // The story starts three hours before the anchor, with the instance count
  // outside the new limits.
  int64_t at = anchor - 3 * 60 * kMinute;
  json limits = emptyTrigger();
  limits["triggerType"] = "PolicyChange";
  // With a minimum of 2 the first record goes up from 1 to 2. A minimum of 1 leaves no room below,
  // so with a maximum of 5 it goes down from 6 to 5.
  int64_t instances = minCount > 1 ? minCount : maxCount;
  records.push_back(record(at, at + 45 * kSecond, "COMPLETED",
                           minCount > 1 ? minCount - 1 : maxCount + 1, instances, "", recordZone,
                           limits));

  for (std::size_t i = 0; i < rules.size(); ++i) {
    const json& rule = rules[i];
    at += 20 * kMinute;
    // The count is capped at the maximum: 4 instances with a step of 2 and a maximum of 5 become
    // 5. At the cap, before and after are equal. Each rule continues from the count the previous
    // one left.
    int64_t after = std::min(
        maxCount, instances + stepOf(rule, "instanceStepCountUp", "scaleOutAdjustment", instances));
    records.push_back(record(at, at + (30 + 15 * static_cast<int64_t>(i)) * kSecond, "COMPLETED",
                             instances, after, "", recordZone, metricTrigger(rule, true)));
    instances = after;
    at += 20 * kMinute;
    after = std::max(minCount, instances - stepOf(rule, "instanceStepCountDown",
                                                  "scaleInAdjustment", instances));
    records.push_back(record(at, at + (20 + 10 * static_cast<int64_t>(i)) * kSecond, "COMPLETED",
                             instances, after, "", recordZone, metricTrigger(rule, false)));
    instances = after;
  }
  if (!rules.empty()) {
    at += 20 * kMinute;
    // A failed action changes nothing, so the record in progress below starts from the same count.
    records.push_back(record(at, at + 5 * kSecond, "FAILED", instances, instances, "", recordZone,
                             metricTrigger(rules[0], true), "CF-AppMemoryQuotaExceeded"));
    const json& rule = rules[0];
    const int64_t target = std::min(
        maxCount, instances + stepOf(rule, "instanceStepCountUp", "scaleOutAdjustment", instances));
    records.push_back(record(anchor - kMinute, 0, "REALIZING", instances, target, "", recordZone,
                             metricTrigger(rule, true)));
  }

  // `schedules` is an object by construction, which value() requires. Without a timezone the null
  // default gives offset 0.
  const int offset = TimezoneOffsetMinutes(schedules.value("timezone", json()));
  for (const json& schedule : listOf(schedules, "recurringSchedule")) {
    if (std::optional<int64_t> start = latestOccurrence(schedule, offset, anchor)) {
      // Schedule records start from minCount and not from the running count, since they may lie
      // days before the story above.
      records.push_back(record(*start, *start + 40 * kSecond, "COMPLETED", minCount,
                               integerOf(schedule, "minInstCount", minCount), "RECURRING", timezone,
                               emptyTrigger()));
    }
  }
  for (const json& schedule : listOf(schedules, "specificDate")) {
    std::optional<int64_t> day = ParseDate(textOf(schedule, "startDate"));
    std::optional<int> minute = ParseTimeOfDay(textOf(schedule, "startTime"));
    if (!day || !minute) continue;
    // Local time minus the offset is UTC: 08:00 at +05:30 is 480 - 330 = 150 minutes, or 02:30.
    const int64_t start = *day * kDay + (*minute - offset) * kMinute;
    if (start >= anchor) continue;
    records.push_back(record(start, start + 50 * kSecond, "COMPLETED", minCount,
                             integerOf(schedule, "minInstCount", minCount), "SPECIFICDATE",
                             timezone, emptyTrigger()));
  }

  // The records were gathered group by group, so this sort is what interleaves them by time. Being
  // stable, it keeps records with equal starts in the order they were added.
  std::stable_sort(records.begin(), records.end(), [](const json& a, const json& b) {
    return a["startTime"].get<int64_t>() > b["startTime"].get<int64_t>();
  });
  return json(records);
}

}  // namespace sandbox
