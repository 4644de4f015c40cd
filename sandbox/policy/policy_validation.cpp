/*
 * Decides whether a parsed policy is acceptable and words the first fault it meets. ValidatePolicy
 * checks the instance counts, then hands each trigger to checkTrigger and the schedules block to
 * checkSchedules, which build on small checks for one member each. A check returns a message on
 * failure and nothing on success, and callers pass a message straight up, so the order of the
 * checks decides which fault is reported. Paths are handed down as a prefix ending in a dot, so
 * that a message can name the exact member. The time and date parsers and the nesting check work
 * on plain text and can be called on their own.
 */
#include "sandbox/policy/policy_validation.h"

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "sandbox/common/visible_text.h"
#include "sandbox/policy/default_values.h"
#include "sandbox/policy/zone_names.h"

namespace sandbox {
namespace {

using nlohmann::json;
using Fault = std::optional<std::string>;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads member `key` of `object` as an integer within `bounds`.
Fault checkInteger(const json& object, const std::string& path, const std::string& key,
                   const Bounds& bounds, int64_t* out = nullptr) {
  // The path is either empty or ends in a dot, so path + key reads as
  // "policyTriggers[0].statWindow". A null member counts as missing.
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return path + key + " is missing.";
  // A number written with a fraction is refused even when it is whole, such as 2.0, because the
  // parser stores it as floating point.
  if (!it->is_number_integer()) return path + key + " must be an integer.";
  // Values above INT64_MAX are held as unsigned, and get<int64_t> would turn them negative, so
  // they are refused before the conversion.
  if (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) {
    return path + key + " is too large.";
  }
  int64_t value = it->get<int64_t>();
  // With both bounds set the message names the whole range. The two tests below then serve the
  // cases with a single bound.
  if (bounds.lowest && bounds.highest && (value < *bounds.lowest || value > *bounds.highest)) {
    return path + key + " must be between " + std::to_string(*bounds.lowest) + " and " +
           std::to_string(*bounds.highest) + ".";
  }
  if (bounds.lowest && value < *bounds.lowest) {
    return path + key + " must be at least " + std::to_string(*bounds.lowest) + ".";
  }
  if (bounds.highest && value > *bounds.highest) {
    return path + key + " must be at most " + std::to_string(*bounds.highest) + ".";
  }
  // The output is written only once all checks have passed. Callers that need no more than the
  // check leave out the pointer.
  if (out != nullptr) *out = value;
  return std::nullopt;
}

Fault checkText(const json& object, const std::string& path, const std::string& key,
                std::string* out) {
  // An empty text passes here, so a caller that cannot use one must test for it.
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return path + key + " is missing.";
  if (!it->is_string()) return path + key + " must be a text.";
  *out = it->get<std::string>();
  return std::nullopt;
}

// A list member that may be absent or null; `present` tells which.
Fault checkOptionalList(const json& object, const std::string& path, const std::string& key,
                        const json** list) {
  *list = nullptr;
  // Absent and null leave the pointer null, while an empty array gives a pointer to an empty list.
  // Callers therefore test for both. The pointer refers into the object and is valid only as long
  // as that is.
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (!it->is_array()) return path + key + " must be a list.";
  *list = &*it;
  return std::nullopt;
}

std::string constraintOf(const json& constraints, const std::string& key) {
  // A key that the table does not hold yields no fields to read, so ParseBounds then sets no
  // limits.
  return constraints.value(key, std::string());
}

Fault checkAdjustment(const json& trigger, const std::string& path, const std::string& key,
                      bool* percentage) {
  *percentage = false;
  // Absent, null and empty all mean changeCapacity, which is why the flag is cleared before any
  // test.
  auto it = trigger.find(key);
  if (it == trigger.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) return path + key + " must be changeCapacity or changePercentage.";
  const std::string value = it->get<std::string>();
  if (value == "changePercentage") {
    *percentage = true;
  } else if (value != "changeCapacity" && !value.empty()) {
    return path + key + " must be changeCapacity or changePercentage.";
  }
  return std::nullopt;
}

Fault checkTrigger(const json& trigger, const std::string& path, int64_t maxCount) {
  // Cuts the trailing dot off the prefix, so the message says "policyTriggers[0] must be an
  // object."
  if (!trigger.is_object()) return path.substr(0, path.size() - 1) + " must be an object.";
  const json& constraints = DefaultValues()["policyTriggers"][0];
  std::string metricType;
  if (Fault fault = checkText(trigger, path, "metricType", &metricType)) return fault;
  // This must come before the thresholds lookup below, which relies on the key being in the table.
  if (!IsKnownMetricType(metricType)) {
    return path + "metricType '" + Visible(metricType, 100) + "' is not a known metric type.";
  }
  // For Memory the strings allow a lower threshold from 1 to 100 and an upper one of at most 100.
  // For Throughput the upper one has no limit of its own.
  const json& thresholds = constraints["thresholds"][metricType];
  int64_t lower = 0;
  int64_t upper = 0;
  if (Fault fault = checkInteger(trigger, path, "lowerThreshold",
                                 ParseBounds(constraintOf(thresholds, "lowerThreshold")), &lower)) {
    return fault;
  }
  if (Fault fault = checkInteger(trigger, path, "upperThreshold",
                                 ParseBounds(constraintOf(thresholds, "upperThreshold")), &upper)) {
    return fault;
  }
  // Equal thresholds are refused too. This also gives the upper threshold a floor where its string
  // has none: with a lower threshold of at least 1 it must be 2 or more.
  if (upper <= lower) return path + "upperThreshold must be greater than lowerThreshold.";

  const Bounds percent{1, 100};
  // The caller has already checked that maxCount is at least 1, so this range is not empty.
  const Bounds instances{1, maxCount};
  bool inPercentage = false;
  bool outPercentage = false;
  // The adjustments are read before the steps because they decide the unit, and so the range, of
  // each step.
  if (Fault fault = checkAdjustment(trigger, path, "scaleInAdjustment", &inPercentage))
    return fault;
  if (Fault fault = checkAdjustment(trigger, path, "scaleOutAdjustment", &outPercentage)) {
    return fault;
  }
  if (Fault fault = checkInteger(trigger, path, "instanceStepCountDown",
                                 inPercentage ? percent : instances)) {
    return fault;
  }
  // Growth by percentage may exceed 100, so 200 passes here, whereas a step down of 200 percent is
  // refused. In instances neither step may exceed maxCount.
  if (Fault fault = checkInteger(trigger, path, "instanceStepCountUp",
                                 outPercentage ? Bounds{1, std::nullopt} : instances)) {
    return fault;
  }
  // These keys sit directly in the table's trigger entry and not under a metric type.
  // "300,60,3600,seconds" lets statWindow run from 60 to 3600.
  for (const char* key :
       {"statWindow", "breachDuration", "stepDownCoolDownSecs", "stepUpCoolDownSecs"}) {
    if (Fault fault =
            checkInteger(trigger, path, key, ParseBounds(constraintOf(constraints, key)))) {
      return fault;
    }
  }
  return std::nullopt;
}

Fault checkInstanceLimits(const json& entry, const std::string& path) {
  int64_t minimum = 0;
  int64_t maximum = 0;
  // A schedule's limits are compared with each other and not with the policy's own instance
  // counts. Equal limits are allowed.
  if (Fault fault = checkInteger(entry, path, "minInstCount", {1, std::nullopt}, &minimum)) {
    return fault;
  }
  if (Fault fault = checkInteger(entry, path, "maxInstCount", {1, std::nullopt}, &maximum)) {
    return fault;
  }
  if (maximum < minimum) {
    return path + "maxInstCount must be greater than or equal to minInstCount.";
  }
  return std::nullopt;
}

Fault checkTimeMember(const json& entry, const std::string& path, const std::string& key,
                      int* minute) {
  std::string text;
  // The text must be present before it is parsed, so a missing member and a malformed one get
  // different messages.
  if (Fault fault = checkText(entry, path, key, &text)) return fault;
  std::optional<int> parsed = ParseTimeOfDay(text);
  if (!parsed) return path + key + " must be a time of day in the form hh:mm.";
  *minute = *parsed;
  return std::nullopt;
}

Fault checkDateMember(const json& entry, const std::string& path, const std::string& key,
                      int64_t* day) {
  std::string text;
  if (Fault fault = checkText(entry, path, key, &text)) return fault;
  // The day number may be negative for dates before 1970, so success is judged by the optional and
  // not by its value.
  std::optional<int64_t> parsed = ParseDate(text);
  if (!parsed) return path + key + " must be a date in the form YYYY-MM-DD.";
  *day = *parsed;
  return std::nullopt;
}

Fault checkRepeatOn(const json& entry, const std::string& path) {
  std::string text;
  if (Fault fault = checkText(entry, path, "repeatOn", &text)) return fault;
  const std::string fault =
      path + "repeatOn must hold a JSON list of the days \"1\" to \"7\" as texts.";
  // The member is a text that itself contains JSON, such as ["1","3"], and so needs a second
  // parse. With exceptions turned off, bad JSON comes back as a discarded value.
  json days = json::parse(text, nullptr, false);
  if (days.is_discarded() || !days.is_array() || days.empty() || days.size() > 7) return fault;
  for (const json& day : days) {
    if (!day.is_string()) return fault;
    const std::string value = day.get<std::string>();
    // Days are texts, so the number 1 is refused, as are "0", "8" and "01". A repeated day passes
    // as long as the list has at most seven entries.
    if (value.size() != 1 || value[0] < '1' || value[0] > '7') return fault;
  }
  return std::nullopt;
}

// A time-zone label the engine can place in time: see ResolveZoneName.
Fault checkZone(const std::string& label, const std::string& path, const std::string& key) {
  if (ResolveZoneName(label)) return std::nullopt;
  return path + key + " '" + Visible(label, 100) +
         "' is not a known time zone: the name must be an IANA zone, letter case as in tzdata.";
}

// A schedule's own time zone: absent, null or empty for the block's.
Fault checkOwnZone(const json& entry, const std::string& path) {
  auto it = entry.find("timeZone");
  if (it == entry.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) return path + "timeZone must be a text.";
  const std::string label = it->get<std::string>();
  // An empty label is not looked up, since the block's zone then applies.
  return label.empty() ? std::nullopt : checkZone(label, path, "timeZone");
}

Fault checkSchedules(const json& schedules) {
  if (!schedules.is_object()) return "schedules must be an object.";
  std::string timezone;
  // The block's zone is required even if each schedule names its own, because it is the fallback
  // for those that do not.
  if (Fault fault = checkText(schedules, "schedules.", "timezone", &timezone)) return fault;
  if (timezone.empty()) return "schedules.timezone must not be empty.";
  if (Fault fault = checkZone(timezone, "schedules.", "timezone")) return fault;
  const json* recurring = nullptr;
  const json* specific = nullptr;
  if (Fault fault = checkOptionalList(schedules, "schedules.", "recurringSchedule", &recurring)) {
    return fault;
  }
  if (Fault fault = checkOptionalList(schedules, "schedules.", "specificDate", &specific)) {
    return fault;
  }
  // A list that is absent, null or empty counts as holding nothing, and one entry in either list
  // is enough.
  if ((recurring == nullptr || recurring->empty()) && (specific == nullptr || specific->empty())) {
    return "schedules must hold at least one recurring schedule or one specific date.";
  }
  for (std::size_t i = 0; recurring != nullptr && i < recurring->size(); ++i) {
    const json& entry = (*recurring)[i];
    const std::string path = "schedules.recurringSchedule[" + std::to_string(i) + "].";
    if (!entry.is_object()) return path.substr(0, path.size() - 1) + " must be an object.";
    if (Fault fault = checkInstanceLimits(entry, path)) return fault;
    if (Fault fault = checkRepeatOn(entry, path)) return fault;
    int start = 0;
    int end = 0;
    if (Fault fault = checkTimeMember(entry, path, "startTime", &start)) return fault;
    if (Fault fault = checkTimeMember(entry, path, "endTime", &end)) return fault;
    // A recurring window lies within one day: 22:00 to 06:00 gives 1320 and 360 and is refused.
    // Covering a night takes two entries.
    if (end <= start) return path + "endTime must be after startTime.";
    if (Fault fault = checkOwnZone(entry, path)) return fault;
  }
  for (std::size_t i = 0; specific != nullptr && i < specific->size(); ++i) {
    const json& entry = (*specific)[i];
    const std::string path = "schedules.specificDate[" + std::to_string(i) + "].";
    if (!entry.is_object()) return path.substr(0, path.size() - 1) + " must be an object.";
    if (Fault fault = checkInstanceLimits(entry, path)) return fault;
    int64_t startDay = 0;
    int64_t endDay = 0;
    int startTime = 0;
    int endTime = 0;
    if (Fault fault = checkDateMember(entry, path, "startDate", &startDay)) return fault;
    if (Fault fault = checkTimeMember(entry, path, "startTime", &startTime)) return fault;
    if (Fault fault = checkDateMember(entry, path, "endDate", &endDay)) return fault;
    if (Fault fault = checkTimeMember(entry, path, "endTime", &endTime)) return fault;
    // Days and minutes are joined into one count so that a window may cross midnight. From day 1
    // at 22:00 to day 2 at 06:00 is 2760 to 3240, which passes although the end's time of day is
    // earlier.
    if (endDay * 1440 + endTime <= startDay * 1440 + startTime) {
      return path + "endDate and endTime must be after startDate and startTime.";
    }
    if (Fault fault = checkOwnZone(entry, path)) return fault;
  }
  return std::nullopt;
}

}  // namespace

bool NestsDeeperThan(const std::string& text, std::size_t limit) {
  std::size_t depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      // Skips the character after a backslash, so an escaped quote does not end the string and
      // brackets behind it stay uncounted.
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // The limit itself is allowed: with a limit of 2, "[[]]" passes and "[[[" stops at the third
      // bracket.
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

std::optional<int> ParseTimeOfDay(const std::string& text) {
  std::size_t colon = text.find(':');
  // A missing colon gives npos, which fails this test as well.
  if (colon != 1 && colon != 2) return std::nullopt;
  if (text.size() != colon + 3) return std::nullopt;
  // With digits alone in every other place, std::stoi can neither throw nor accept a sign or a
  // space. A second colon is refused here too.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i != colon && !isDigit(text[i])) return std::nullopt;
  }
  int hour = std::stoi(text.substr(0, colon));
  int minute = std::stoi(text.substr(colon + 1));
  if (hour > 23 || minute > 59) return std::nullopt;
  // "7:05" gives 7 * 60 + 5 = 425. The greatest result is 1439, for 23:59.
  return hour * 60 + minute;
}

std::optional<int64_t> ParseDate(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  // The digit test comes before the conversions, which would otherwise throw on letters.
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!isDigit(text[i])) return std::nullopt;
  }
  std::chrono::year_month_day date{
      std::chrono::year(std::stoi(text.substr(0, 4))),
      std::chrono::month(static_cast<unsigned>(std::stoul(text.substr(5, 2)))),
      std::chrono::day(static_cast<unsigned>(std::stoul(text.substr(8, 2))))};
  // Month and day are checked against the calendar only here, so 2023-02-29 is refused and
  // 2024-02-29 passes.
  if (!date.ok()) return std::nullopt;
  // 1970-01-02 gives 1 and 1969-12-31 gives -1.
  return std::chrono::sys_days(date).time_since_epoch().count();
}

std::optional<std::string> ValidatePolicy(const json& policy) {
  if (!policy.is_object()) return "The policy must be a JSON object.";
  int64_t minCount = 0;
  int64_t maxCount = 0;
  // The counts come first because checkTrigger uses maxCount as the limit for steps counted in
  // instances.
  if (Fault fault = checkInteger(policy, "", "instanceMinCount", {1, std::nullopt}, &minCount)) {
    return fault;
  }
  if (Fault fault = checkInteger(policy, "", "instanceMaxCount", {1, std::nullopt}, &maxCount)) {
    return fault;
  }
  if (maxCount < minCount) {
    return "instanceMaxCount must be greater than or equal to instanceMinCount.";
  }
  const json* triggers = nullptr;
  if (Fault fault = checkOptionalList(policy, "", "policyTriggers", &triggers)) return fault;
  for (std::size_t i = 0; triggers != nullptr && i < triggers->size(); ++i) {
    const std::string path = "policyTriggers[" + std::to_string(i) + "].";
    if (Fault fault = checkTrigger((*triggers)[i], path, maxCount)) return fault;
  }
  auto schedules = policy.find("schedules");
  // A null block counts as absent, but one of any other type goes to checkSchedules and is refused
  // there if it is not an object.
  const bool hasSchedules = schedules != policy.end() && !schedules->is_null();
  if (hasSchedules) {
    if (Fault fault = checkSchedules(*schedules)) return fault;
  }
  // hasSchedules is enough here, since checkSchedules has already refused a block without entries.
  if ((triggers == nullptr || triggers->empty()) && !hasSchedules) {
    return "The policy must hold at least one scaling rule or one schedule.";
  }
  return std::nullopt;
}

}  // namespace sandbox
