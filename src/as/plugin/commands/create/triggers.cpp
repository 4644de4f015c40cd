/*
 * Asks for the scaling rules of a policy and stores them in the draft as "policyTriggers".
 * setPolicyTriggers reads the service's default values, has one application type chosen for all
 * the rules, and calls getPolicyTrigger until the user wants no further rule. The questions of a
 * rule are driven by constraint strings of the form default, bottom, top and unit. Some of these
 * are rewritten from earlier answers before getIntegerInput gets them, which fixes the order of
 * the questions. Pick-lists go through chooseIndex, and the first error ends the dialogue without
 * touching the draft.
 */
#include "as/plugin/commands/create/triggers.h"

#include <string>
#include <utility>
#include <vector>

#include "as/plugin/commands/create/constraint.h"
#include "as/plugin/commands/create/questions.h"
#include "as/plugin/i18n/i18n.h"
#include "sdk/common/json/value.h"
#include "sdk/tarvenn/terminal/ui.h"
#include "sdk/tarvenn/terminal/visible_text.h"

namespace as::plugin::commands::create {

namespace {

using sdk::common::Error;
using sdk::common::Result;
using sdk::common::Status;
using sdk::common::json::Value;
using sdk::tarvenn::terminal::UI;
using sdk::tarvenn::terminal::VisibleText;
namespace i18n = as::plugin::i18n;

// These two texts are stored in the rule as they stand, and getPolicyTrigger compares with the
// second to choose between percent and instances.
constexpr std::string_view kChangeCapacity = "changeCapacity";
constexpr std::string_view kChangePercentage = "changePercentage";

// Puts split fields back into one constraint string after a field was changed: "80", "31" and
// "100" give "80,31,100".
std::string joinFields(const std::vector<std::string>& fields) {
  std::string text;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) text += ',';
    text += fields[i];
  }
  return text;
}

// Shows `heading` and the numbered `labels`, then asks `question` until the
// answer is one of the shown indexes; the list is shown again after a bad
// answer. `labels` must not be empty. Labels that come from the service
// (application types, metric names) have their control characters escaped
// for the terminal; the chosen value itself is kept as the service sent it.
Result<std::size_t> chooseIndex(UI& ui, std::string_view heading,
                                const std::vector<std::string>& labels, std::string_view question) {
  // Signed, to compare directly with the parsed answer. Without labels it would be -1 and no index
  // could fit, so the loop would not end; the callers rule that out beforehand.
  const auto last = static_cast<std::int64_t>(labels.size()) - 1;
  while (true) {
    ui.Say(i18n::T(heading));
    for (std::size_t i = 0; i < labels.size(); ++i)
      ui.Say("[%d] %s", static_cast<std::int64_t>(i), VisibleText(labels[i]));
    Result<std::string> answer = askText(ui, i18n::T(question));
    if (!answer) return std::unexpected(std::move(answer.error()));
    std::optional<std::int64_t> index = parseDecimal(*answer);
    // The accepted index is a position in `labels`, which callers use to index their own lists.
    if (index && *index >= 0 && *index <= last) return static_cast<std::size_t>(*index);
    ui.Say(i18n::T(
        "Incorrect input. The index must be between 0 and {{.MetricCount}}. Please try again.",
        {{"MetricCount", last}}));
  }
}

// The label is for display alone; getApplicationType returns the type itself. A type not named
// here is shown under its own name, and of the fixed labels just the one for "default" is
// translated.
std::string applicationTypeLabel(const std::string& type) {
  if (type == "Java") return "VELMORA FOR JAVA";
  if (type == "NodeJS") return "TORVEX FOR NODE.JS ";
  if (type == "default") return i18n::T("Other Application");
  return type;
}

using models::MetricsByAppType;

Result<std::string> getApplicationType(UI& ui, const MetricsByAppType& mapping) {
  if (mapping.empty()) {
    // The three texts about empty defaults have no catalogue entry.
    return std::unexpected(Error("Invalid default values from server side: no application types."));
  }
  // The two lists run in parallel, so the index chosen among the labels picks the type at the same
  // position.
  std::vector<std::string> types;
  std::vector<std::string> labels;
  for (const auto& [type, metrics] : mapping) {  // ascending byte order
    types.push_back(type);
    labels.push_back(applicationTypeLabel(type));
  }
  Result<std::size_t> index = chooseIndex(ui, "\nPlease specify your application runtime:", labels,
                                          "Choose one of the application types above:");
  if (!index) return std::unexpected(std::move(index.error()));
  return types[*index];
}

Result<std::string> getInstanceMetricType(UI& ui, const std::string& type,
                                          const MetricsByAppType& mapping) {
  // A type without a list of its own (missing or null) offers the metrics
  // of "default"; an empty list offers none.
  auto found = mapping.find(type);
  if (found == mapping.end() || !found->second) found = mapping.find("default");
  // Tested again after the fallback, because "default" may be missing or null too. An empty list
  // is refused here, as chooseIndex needs at least one label.
  if (found == mapping.end() || !found->second || found->second->empty()) {
    return std::unexpected(
        Error("Invalid default values from server side: no metric types for application type " +
              VisibleText(type) + "."));
  }
  const std::vector<std::string>& metrics = *found->second;
  Result<std::size_t> index = chooseIndex(ui, "\nPlease select a metric type:", metrics,
                                          "Choose one of the metric types above:");
  if (!index) return std::unexpected(std::move(index.error()));
  return metrics[*index];
}

Result<std::string> getAdjustment(UI& ui, std::string_view heading) {
  // The order is tied to the return below, where index 0 means capacity and index 1 percentage.
  static const std::vector<std::string> kLabels = {"Change by Capacity", "Change by Percentage"};
  Result<std::size_t> index =
      chooseIndex(ui, heading, kLabels, "Choose one of the adjustment types above:");
  if (!index) return std::unexpected(std::move(index.error()));
  return std::string(*index == 0 ? kChangeCapacity : kChangePercentage);
}

// The instances (or percentage) to remove or add per scaling. A maximum of
// one leaves nothing to ask for an instance count.
Result<std::int64_t> getStepCount(UI& ui, std::int64_t max, bool percentage,
                                  std::string_view instanceQuestion,
                                  std::string_view percentageQuestion,
                                  std::string_view percentageConstraint,
                                  const std::string& constraintString) {
  // Percentages are settled first, so they are asked even when the maximum is one.
  if (percentage) return getIntegerInput(ui, percentageQuestion, percentageConstraint);
  // With a maximum of 1, an open top would become 0 in stepCountConstraint and no positive step
  // would fit, so the count is 1 without a question.
  if (max <= 1) return 1;
  return getIntegerInput(ui, instanceQuestion, stepCountConstraint(max, constraintString));
}

// Asks one scaling rule and returns it as a map-built object.
Result<Value::Object> getPolicyTrigger(UI& ui, const models::ValueConstraint& constraints,
                                       const std::string& appType, const MetricsByAppType& mapping,
                                       std::int64_t max) {
  Value::Object rule;
  Result<std::string> metric = getInstanceMetricType(ui, appType, mapping);
  if (!metric) return std::unexpected(std::move(metric.error()));
  rule["metricType"] = *metric;

  // Fallbacks for a metric without thresholds of its own. The lower one offers 30 within 1 to 100;
  // the "x" in the upper one is a bottom that getUpperThreshold fills in from the lower answer.
  std::string lowerConstraint = "30,1,100";
  std::string upperConstraint = "80,x,100";
  if (constraints.Thresholds) {
    auto found = constraints.Thresholds->find(*metric);
    if (found != constraints.Thresholds->end()) {
      lowerConstraint = found->second.LowerThreshold;
      upperConstraint = found->second.UpperThreshold;
    }
  }
  // Asked before the upper threshold, whose default and bottom depend on this answer.
  Result<std::int64_t> lower =
      getIntegerInput(ui, "Lower threshold to trigger scaling in", lowerConstraint);
  if (!lower) return std::unexpected(std::move(lower.error()));
  rule["lowerThreshold"] = *lower;
  Result<std::int64_t> upper = getUpperThreshold(ui, *lower, upperConstraint);
  if (!upper) return std::unexpected(std::move(upper.error()));
  rule["upperThreshold"] = *upper;

  // Scaling in, then scaling out: the adjustment type when the service
  // offers one, then the step count in instances or percent.
  struct Step {
    // The reference members point into `constraints`, so a Step must not outlive that object; the
    // table lives within this call.
    const std::string& adjustmentOffered;
    std::string_view adjustmentHeading;
    std::string_view adjustmentKey;
    std::string_view instanceQuestion;
    std::string_view percentageQuestion;
    // A default of -1 means that an empty answer is refused. Scaling in is limited to 100 percent,
    // while the -1 as top for scaling out sets no upper limit.
    std::string_view percentageConstraint;
    const std::string& instanceConstraint;
    std::string_view countKey;
  };
  const Step steps[] = {
      {constraints.ScaleInAdjustment, "\nPlease specify your adjustment in type:",
       "scaleInAdjustment", "Number of instance to reduce per scaling in",
       "Number of instance percentage to reduce per scaling in", "-1,1,100,percent",
       constraints.InstanceStepCountDown, "instanceStepCountDown"},
      {constraints.ScaleOutAdjustment, "\nPlease specify your adjustment out type:",
       "scaleOutAdjustment", "Number of instance to increase per scaling out",
       "Number of instance percentage to increase per scaling out", "-1,1,-1,percent",
       constraints.InstanceStepCountUp, "instanceStepCountUp"},
  };
  for (const Step& step : steps) {
    bool percentage = false;
    // When no adjustment is offered, the rule gets no adjustment key and the count is asked in
    // instances.
    if (!step.adjustmentOffered.empty()) {
      Result<std::string> adjustment = getAdjustment(ui, step.adjustmentHeading);
      if (!adjustment) return std::unexpected(std::move(adjustment.error()));
      // This answer decides both the wording and the bounds of the count question that follows.
      percentage = *adjustment == kChangePercentage;
      rule[std::string(step.adjustmentKey)] = *adjustment;
    }
    Result<std::int64_t> count =
        getStepCount(ui, max, percentage, step.instanceQuestion, step.percentageQuestion,
                     step.percentageConstraint, step.instanceConstraint);
    if (!count) return std::unexpected(std::move(count.error()));
    rule[std::string(step.countKey)] = *count;
  }

  struct Timing {
    std::string_view key;
    std::string_view question;
    const std::string& constraint;
  };
  const Timing timings[] = {
      {"statWindow", "Statistic window in seconds", constraints.StatWindow},
      {"breachDuration", "Breach duration in seconds", constraints.BreachDuration},
      {"stepDownCoolDownSecs", "Cooldown period in seconds for scaling in",
       constraints.StepDownCoolDownSecs},
      {"stepUpCoolDownSecs", "Cooldown period in seconds for scaling out",
       constraints.StepUpCoolDownSecs},
  };
  // All four go through the same question with the service's constraint; the key is the member
  // name in the rule.
  for (const Timing& timing : timings) {
    Result<std::int64_t> value = getIntegerInput(ui, timing.question, timing.constraint);
    if (!value) return std::unexpected(std::move(value.error()));
    rule[std::string(timing.key)] = *value;
  }
  return rule;
}

}  // namespace

std::string stepCountConstraint(std::int64_t max, std::string_view constraintString) {
  // With a maximum of 5, "1,1,x,instance(s)/percent" becomes "1,1,4,instance(s)". The count starts
  // at 1 or more, so max - 1 is the largest step that can lie between two allowed counts.
  std::vector<std::string> fields = splitFields(constraintString);
  // Only an unbounded top takes the maximum; an "x" in the default or the
  // bottom keeps its meaning.
  if (fields.size() >= 3 && fields[2] == "x") fields[2] = std::to_string(max - 1);
  std::string text = joinFields(fields);
  constexpr std::string_view kMixedUnit = "instance(s)/percent";
  // Instance questions alone use this string, as percentages bring their own constraint, so the
  // mixed unit is narrowed to instances.
  if (std::size_t at = text.find(kMixedUnit); at != std::string::npos) {
    text.replace(at, kMixedUnit.size(), "instance(s)");
  }
  return text;
}

// Raises the bottom above `lower` and drops a default that is no longer above it. With "80,x,100",
// a lower threshold of 30 gives "80,31,100", 85 gives "x,86,100", and 100 gives "x,100,100".
Result<std::int64_t> getUpperThreshold(UI& ui, std::int64_t lower,
                                       std::string_view constraintString) {
  std::vector<std::string> fields = splitFields(constraintString);
  // The steps below index three fields, so a shorter string ends in a thrown Abort instead of an
  // error result.
  if (fields.size() < 3) throw sdk::common::Abort("Invalid value constraints from server side.");
  // A default that is no number counts as 0 here. Without this step an empty answer could return a
  // default at or below the lower threshold, because getIntegerInput does not check defaults
  // against the bounds.
  if (lower >= parseDecimal(fields[0]).value_or(0)) fields[0] = std::string("x");
  std::optional<std::int64_t> bottom = parseDecimal(fields[1]);
  // The service's bottom is kept when it is already stricter: a bottom of 50 with a lower
  // threshold of 30 stays 50.
  std::int64_t newBottom = bottom && *bottom > lower ? *bottom : lower + 1;
  // A top below the new bottom leaves the top as the only answer.
  if (std::optional<std::int64_t> top = parseDecimal(fields[2]); top && *top < newBottom) {
    newBottom = *top;
  }
  fields[1] = std::to_string(newBottom);
  return getIntegerInput(ui, "Upper threshold to trigger scaling out", joinFields(fields));
}

Status setPolicyTriggers(UI& ui, const DefaultValuesSource& readDefaults, PolicyDraft& policy,
                         std::int64_t max) {
  ui.Say(i18n::T("Creating policy triggers..."));
  Result<models::DefaultValues> defaults = readDefaults();
  if (!defaults) return std::move(defaults.error());
  // Makes sure that front() below has an element; a missing list and an empty one get the same
  // error.
  if (!defaults->ValueConstraints || defaults->ValueConstraints->empty()) {
    return Error("Invalid default values from server side: no constraints for policy triggers.");
  }
  // The first entry serves all rules. It is a reference into `defaults`, which has to stay alive
  // until the last rule is built.
  const models::ValueConstraint& constraints = defaults->ValueConstraints->front();
  // A missing mapping becomes an empty one, which getApplicationType reports as an error.
  const MetricsByAppType mapping = defaults->AppTypeMetricMapping.value_or(MetricsByAppType{});

  Result<std::string> appType = getApplicationType(ui, mapping);
  if (!appType) return std::move(appType.error());

  // Rules collect here and enter the policy after the last one, so an error in a later rule
  // discards the earlier ones too. The loop builds a rule before asking about another, so the list
  // has at least one.
  Value::Array rules;
  while (true) {
    Result<Value::Object> rule = getPolicyTrigger(ui, constraints, *appType, mapping, max);
    if (!rule) return std::move(rule.error());
    rules.emplace_back(std::move(*rule));
    Result<bool> another =
        confirm(ui, i18n::T("Do you want to add another policy trigger?(y/n, default: n)"));
    if (!another) return std::move(another.error());
    if (!*another) break;
  }
  policy.members["policyTriggers"] = std::move(rules);
  return std::nullopt;
}

}  // namespace as::plugin::commands::create
