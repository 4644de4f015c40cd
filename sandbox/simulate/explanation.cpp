/*
 * Describes simulation steps for a reader, one at a time, and collects the result in text_.
 * Explain counts the step and hands it to writeText, which adds a block of lines, or to writeJson,
 * which adds one line with a JSON object; the constructor's json flag decides. Both pair each rule
 * of the step with the policy's rule at the same index, so the steps must come from that same
 * policy. The helpers turn enums, units and times into words and are shared where both forms
 * agree.
 */
#include "sandbox/simulate/explanation.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "sandbox/common/timestamp.h"
#include "sandbox/common/visible_text.h"
#include "sandbox/engine/workload.h"

namespace sandbox {
namespace {

using nlohmann::ordered_json;

std::string ruleName(std::size_t index) { return "policyTriggers[" + std::to_string(index) + "]"; }

// A value of a metric with its unit: "80 %", "500 requests/s", "1000 ms".
std::string withUnit(const std::string& metricType, const std::string& number) {
  // Throughput leaves the switch for the return below, which is also what any other value gets.
  switch (MetricKindOf(metricType)) {
    case MetricKind::kMemory:
    case MetricKind::kJvmHeapUsage:
      return number + " %";
    case MetricKind::kResponseTime:
      return number + " ms";
    case MetricKind::kThroughput:
      break;
  }
  return number + " requests/s";
}

// Two digits, rounded: 80.004 reads "80.00", so a value just above a threshold of 80 can look
// equal to it. The JSON form keeps the full number.
std::string decimal(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// 3 gives "+3", -2 gives "-2" with the sign from to_string, and 0 has no sign.
std::string signedCount(int64_t value) { return (value > 0 ? "+" : "") + std::to_string(value); }

// Fixed names for the JSON form. The switch has no default, so a compiler can warn when an
// enumerator is added without a name.
const char* readingName(RuleReading reading) {
  switch (reading) {
    case RuleReading::kNoDemand:
      return "noDemand";
    case RuleReading::kFilling:
      return "filling";
    case RuleReading::kWithin:
      return "within";
    case RuleReading::kAbove:
      return "above";
    case RuleReading::kBelow:
      return "below";
  }
  return "";
}

const char* outcomeName(RuleOutcome outcome) {
  switch (outcome) {
    case RuleOutcome::kNone:
      return "none";
    case RuleOutcome::kActs:
      return "acts";
    case RuleOutcome::kOutdone:
      return "outdone";
    case RuleOutcome::kAtLimit:
      return "atLimit";
    case RuleOutcome::kCoolingDown:
      return "coolingDown";
    case RuleOutcome::kHeldByUpward:
      return "heldByUpwardBreach";
    case RuleOutcome::kWaiting:
      return "waiting";
  }
  return "";
}

// Why nothing could start at a step that waits.
std::string waitReason(const StepExplanation& step) {
  // The first cause that holds is named: a step both paused and busy reports the pause. The last
  // return is the fallback and relies on the caller knowing that something waits.
  if (step.paused) return "the policy is paused";
  if (step.busy) return "an action is in progress";
  return "the limits are enforced first";
}

// The count a step's action aims at, which a failed action never reaches.
int64_t targetOf(const StepExplanation& step) {
  // Needs step.record, so it is called only when the step has an action. A rule adds its signed
  // step, as in 4 + -1 = 3; otherwise the count is moved into the limits, so 1 under limits 2 to 5
  // aims at 2.
  const int64_t before = step.record->instancesBefore;
  if (step.action == StepAction::kRule) return before + step.rules[step.rule].stepGiven;
  return std::clamp(before, step.limits.minCount, step.limits.maxCount);
}

int64_t secondsOf(int64_t millis) { return millis / 1000; }

// An end time of 0 means the action has not ended, and gives 0 seconds rather than a negative
// span.
int64_t actionSeconds(const HistoryRecord& record) {
  return record.endTime == 0 ? 0 : secondsOf(record.endTime - record.startTime);
}

}  // namespace

std::string LimitOriginName(const LimitsInForce& limits) {
  switch (limits.origin) {
    case LimitOrigin::kRecurringSchedule:
      return "schedules.recurringSchedule[" + std::to_string(limits.index) + "]";
    case LimitOrigin::kSpecificDate:
      return "schedules.specificDate[" + std::to_string(limits.index) + "]";
    case LimitOrigin::kPolicy:
      break;
  }
  return "the policy";
}

ExplanationWriter::ExplanationWriter(const ScalingPolicy& policy, ZoneClock& clock, bool json)
    : policy_(policy), clock_(clock), json_(json) {}

void ExplanationWriter::Explain(const StepExplanation& step) {
  ++steps_;
  if (json_) {
    writeJson(step);
  } else {
    writeText(step);
  }
}

void ExplanationWriter::writeText(const StepExplanation& step) {
  const int64_t seconds = secondsOf(step.timeMillis);
  // The offset is looked up for this very time, so steps on either side of a clock change each
  // show their own local time.
  std::string out = FormatLocal(seconds, clock_.OffsetSeconds(seconds), true) + "  ";
  const HistoryRecord* record = step.record;
  if (step.action == StepAction::kNone) {
    out += "no action";
    // Asked only for a paused or busy step, since for an idle one waitReason would fall through to
    // the limits.
    if (step.paused || step.busy) out += ": " + waitReason(step);
  } else {
    // Shows the count aimed at, not the one reached: a failed move can read "2 -> 4" and end with
    // "the count stays 2".
    const std::string counts =
        std::to_string(record->instancesBefore) + " -> " + std::to_string(targetOf(step));
    if (step.action == StepAction::kRule) {
      out += std::string(step.out ? "scale out " : "scale in ") + counts + " by " +
             ruleName(step.rule) + " " + Visible(policy_.rules[step.rule].metricType, 40);
    } else {
      out += "scale " + counts + " into the limits in force (" +
             (record->scheduleType.empty() ? std::string("PolicyChange") : record->scheduleType) +
             ")";
    }
    if (record->status == "COMPLETED") {
      out += ", COMPLETED in " + std::to_string(actionSeconds(*record)) + " s";
    } else if (record->status == "FAILED") {
      out += ", FAILED after " + std::to_string(actionSeconds(*record)) + " s with " +
             record->errorCode + ", " + std::string(ErrorCodeMeaning(record->errorCode)) +
             "; the count stays " + std::to_string(record->instancesBefore);
    } else {
      // Any status other than the two above counts as unfinished.
      out += ", still in progress when the simulation ends";
    }
  }
  out += "\n  limits " + std::to_string(step.limits.minCount) + " to " +
         std::to_string(step.limits.maxCount) + " from " + LimitOriginName(step.limits) + "\n";
  out += "  cool-down left " + std::to_string(secondsOf(step.coolDownLeftMillis)) +
         " s, scale-in cool-down left " +
         std::to_string(secondsOf(step.scaleInCoolDownLeftMillis)) + " s\n";
  for (std::size_t i = 0; i < step.rules.size(); ++i) {
    const RuleExplanation& rule = step.rules[i];
    const ScalingRule& policyRule = policy_.rules[i];
    const std::string& metric = policyRule.metricType;
    out += "  " + ruleName(i) + " " + Visible(metric, 40) + ": ";
    // Built ahead for the readings that have an average; the first two cases below use neither
    // text.
    const std::string average = "average " + withUnit(metric, decimal(rule.average)) + " over " +
                                std::to_string(policyRule.statWindowSeconds) + " s, ";
    const std::string lasted = " for " + std::to_string(secondsOf(rule.breachMillis)) +
                               " s (breachDuration " +
                               std::to_string(policyRule.breachDurationSeconds) + " s)";
    switch (rule.reading) {
      case RuleReading::kNoDemand:
        out += "never observed, the workload has no demand for it";
        break;
      case RuleReading::kFilling:
        out += "no average before its first full window of " +
               std::to_string(policyRule.statWindowSeconds) + " s";
        break;
      case RuleReading::kWithin:
        out += average + "within " + withUnit(metric, std::to_string(policyRule.lowerThreshold)) +
               " to " + withUnit(metric, std::to_string(policyRule.upperThreshold));
        break;
      case RuleReading::kAbove:
        out += average + "above the upper threshold " +
               withUnit(metric, std::to_string(policyRule.upperThreshold)) + lasted;
        break;
      case RuleReading::kBelow:
        out += average + "below the lower threshold " +
               withUnit(metric, std::to_string(policyRule.lowerThreshold)) + lasted;
        break;
    }
    // These two outcomes show no step. Otherwise a rule that asks for 3 more and is given 1 under
    // a policy maximum of 10 reads "asks +3, given +1 (clamped to the maximum 10 of the policy)".
    if (rule.outcome != RuleOutcome::kNone && rule.outcome != RuleOutcome::kWaiting) {
      out += "; asks " + signedCount(rule.stepAsked) + ", given " + signedCount(rule.stepGiven);
      if (rule.stepGiven != rule.stepAsked) {
        // The sign of the step asked for tells which limit cut it.
        out += rule.stepAsked > 0
                   ? " (clamped to the maximum " + std::to_string(step.limits.maxCount)
                   : " (clamped to the minimum " + std::to_string(step.limits.minCount);
        out += " of " + LimitOriginName(step.limits) + ")";
      }
    }
    switch (rule.outcome) {
      case RuleOutcome::kNone:
        break;
      case RuleOutcome::kActs:
        out += "; acts";
        break;
      case RuleOutcome::kOutdone:
        out += "; outdone by " + ruleName(step.rule);
        break;
      case RuleOutcome::kAtLimit:
        out += "; nothing to do within the limits";
        break;
      case RuleOutcome::kCoolingDown:
        out += "; held by the cool-down";
        break;
      case RuleOutcome::kHeldByUpward:
        out += "; held while " + ruleName(step.upwardRule) + " is above its upper threshold";
        break;
      case RuleOutcome::kWaiting:
        out += "; waits: " + waitReason(step);
        break;
    }
    out += "\n";
  }
  // The block already ends in a newline, so this one leaves a blank line between steps.
  text_ += out + "\n";
}

void ExplanationWriter::writeJson(const StepExplanation& step) {
  const int64_t seconds = secondsOf(step.timeMillis);
  ordered_json line;
  line["time"] = step.timeMillis;
  line["local"] = FormatLocal(seconds, clock_.OffsetSeconds(seconds), true);
  line["instances"] = step.instances;
  line["paused"] = step.paused;
  line["busy"] = step.busy;
  // The policy's own limits are marked "policy" here, not "the policy" as in the text form.
  line["limits"] = {
      {"min", step.limits.minCount},
      {"max", step.limits.maxCount},
      {"from", step.limits.origin == LimitOrigin::kPolicy ? std::string("policy")
                                                          : LimitOriginName(step.limits)}};
  line["coolDownLeftSeconds"] = secondsOf(step.coolDownLeftMillis);
  line["scaleInCoolDownLeftSeconds"] = secondsOf(step.scaleInCoolDownLeftMillis);
  line["rules"] = ordered_json::array();
  for (std::size_t i = 0; i < step.rules.size(); ++i) {
    const RuleExplanation& rule = step.rules[i];
    const ScalingRule& policyRule = policy_.rules[i];
    ordered_json entry = {{"rule", ruleName(i)},
                          {"metric", policyRule.metricType},
                          {"reading", readingName(rule.reading)}};
    // Without demand or a full window there is no average, so the member is null instead of a
    // number that looks measured.
    const bool averaged = rule.reading == RuleReading::kWithin ||
                          rule.reading == RuleReading::kAbove ||
                          rule.reading == RuleReading::kBelow;
    entry["average"] = averaged ? ordered_json(rule.average) : ordered_json();
    entry["statWindow"] = policyRule.statWindowSeconds;
    entry["lowerThreshold"] = policyRule.lowerThreshold;
    entry["upperThreshold"] = policyRule.upperThreshold;
    entry["breachSeconds"] = secondsOf(rule.breachMillis);
    entry["breachDuration"] = policyRule.breachDurationSeconds;
    entry["stepAsked"] = rule.stepAsked;
    entry["stepGiven"] = rule.stepGiven;
    entry["outcome"] = outcomeName(rule.outcome);
    line["rules"].push_back(std::move(entry));
  }
  if (step.action == StepAction::kNone) {
    // The member is present in every line, and null when no action started.
    line["action"] = nullptr;
  } else {
    const HistoryRecord& record = *step.record;
    ordered_json action;
    if (step.action == StepAction::kRule) {
      action = {
          {"kind", "rule"}, {"rule", ruleName(step.rule)}, {"direction", step.out ? "out" : "in"}};
    } else {
      action = {{"kind", "limits"},
                {"reason",
                 record.scheduleType.empty() ? std::string("PolicyChange") : record.scheduleType}};
    }
    // The target is computed as in the text form, so for a failed action it can differ from
    // instancesAfter.
    action["instancesBefore"] = record.instancesBefore;
    action["target"] = targetOf(step);
    action["instancesAfter"] = record.instancesAfter;
    action["status"] = record.status;
    action["seconds"] = actionSeconds(record);
    action["errorCode"] = record.errorCode;
    action["meaning"] = std::string(ErrorCodeMeaning(record.errorCode));
    line["action"] = std::move(action);
  }
  // The -1 keeps the object on one line, so each line can be parsed by itself. The replace handler
  // swaps invalid UTF-8 for U+FFFD, where the default would throw.
  text_ += line.dump(-1, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace sandbox
