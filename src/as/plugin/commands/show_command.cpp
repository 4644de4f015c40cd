/*
 * Shows an application's auto-scaling policy, as sentences or as tab-indented JSON. Run resolves
 * the application's name to its GUID and fetches the policy, returning at the first step that
 * fails, before any of the policy is printed. For sentences, printPolicy writes the state and the
 * instance limits, then each rule through printRule and, only when there is at least one rule, the
 * schedules through printSchedules.
 */
#include "as/plugin/commands/show_command.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "as/plugin/api/autoscaling_repository.h"
#include "as/plugin/commands/command_support.h"
#include "as/plugin/commands/metrics.h"
#include "as/plugin/i18n/i18n.h"
#include "as/plugin/i18n/sentence.h"
#include "cli/command_invocation.h"
#include "sdk/common/json/encode.h"
#include "sdk/common/json/value.h"
#include "sdk/common/json/writer.h"
#include "sdk/tarvenn/terminal/ui.h"
#include "sdk/tarvenn/terminal/visible_text.h"

namespace as::plugin::commands {

namespace {

using i18n::T;
using sdk::common::Error;
using sdk::common::Result;
using sdk::common::Status;
using sdk::tarvenn::terminal::UI;
// Every text of the policy came from the service: shown, never obeyed.
using sdk::tarvenn::terminal::VisibleText;

// A step in instances, or in percent unless the adjustment says otherwise.
std::string step(std::int64_t count, const std::string& adjustment) {
  std::string text = std::to_string(count);
  // An empty adjustment counts as instances too: a count of 2 gives "2" for it and for
  // "changeCapacity", and "2%" for any other text.
  if (!adjustment.empty() && adjustment != "changeCapacity") text += "%";
  return text;
}

void printRule(UI& ui, std::int64_t index, const models::PolicyTrigger& rule) {
  // MetricLabel returns a type that no catalogue knows as it stands, so the label may be the
  // service's own text and goes through VisibleText. The unit is one of MetricUnit's fixed or
  // translated texts, or nothing.
  std::string label = VisibleText(MetricLabel(rule.MetricType));
  std::string unit = MetricUnit(rule.MetricType);
  ui.Say(T("\nScaling Rule {{.Index}}: {{.Type}} rule", {{"Index", index}, {"Type", label}}));
  ui.Say("  -" + T("Add {{.Step}} instance(s) if average {{.Metric}} exceeds "
                   "{{.Threshold}}{{.ThreshodType}} for {{.BreachDuration}} seconds.",
                   {{"Step", step(rule.InstanceStepCountUp, rule.ScaleOutAdjustment)},
                    {"Metric", label},
                    {"Threshold", rule.UpperThreshold},
                    {"ThreshodType", unit},
                    {"BreachDuration", rule.BreachDuration}}));
  ui.Say("  -" + T("Remove {{.Step}} instance(s) if average {{.Metric}} is below "
                   "{{.Threshold}}{{.ThreshodType}} for {{.BreachDuration}} seconds.",
                   {{"Step", step(rule.InstanceStepCountDown, rule.ScaleInAdjustment)},
                    {"Metric", label},
                    {"Threshold", rule.LowerThreshold},
                    {"ThreshodType", unit},
                    {"BreachDuration", rule.BreachDuration}}));
}

void printSchedules(UI& ui, const models::Schedules& schedules) {
  ui.Say("\n");
  // The text "null" counts as no zone, just like an empty one, and both are shown as UTC.
  const bool noZone = schedules.Timezone.empty() || schedules.Timezone == "null";
  ui.Say(T("Schedule(s) in {{.TimeZone}}:",
           {{"TimeZone", noZone ? std::string("UTC") : VisibleText(schedules.Timezone)}}));

  ui.Say("");
  ui.Say(T("Recurring Schedule(s)"));
  // A missing list and an empty one read the same to the user.
  if (!schedules.RecurringSchedule || schedules.RecurringSchedule->empty()) {
    ui.Say(T("There is no recurring schedules."));
  } else {
    for (const models::RecurringSchedule& schedule : *schedules.RecurringSchedule) {
      i18n::TemplateValues values = {{"MinCount", schedule.MinInstCount},
                                     {"MaxCount", schedule.MaxInstCount},
                                     {"StartTime", VisibleText(schedule.StartTime)},
                                     {"EndTime", VisibleText(schedule.EndTime)}};
      // The result is empty for an empty array, for text that is not a JSON array and when no
      // entry names a day.
      std::string days = weekDays(schedule.RepeatOn);
      // Without a day the sentence of the days would read "every ." (and
      // worse in languages that put the days first): it gets one of its own.
      if (days.empty()) {
        ui.Say("  -" + T("The number of application instances is limited from {{.MinCount}} to "
                         "{{.MaxCount}} during {{.StartTime}} ~ {{.EndTime}} on no day of the "
                         "week.",
                         values));
        continue;
      }
      // Added only now, because the sentence above has no place for the days; the text is moved
      // out and not used again in this pass.
      values.emplace("WeekDays", std::move(days));
      ui.Say("  -" + T("The number of application instances is limited from {{.MinCount}} to "
                       "{{.MaxCount}} during {{.StartTime}} ~ {{.EndTime}} every {{.WeekDays}}.",
                       values));
    }
  }

  ui.Say("");
  ui.Say(T("Specific Date(s)"));
  if (!schedules.SpecificDate || schedules.SpecificDate->empty()) {
    ui.Say(T("There is no specific date."));
  } else {
    for (const models::SpecificDate& date : *schedules.SpecificDate) {
      ui.Say("  -" + T("The number of the application instances is limited from {{.MinCount}} "
                       "to {{.MaxCount}} during {{.StartDate}}, {{.StartTime}} ~ {{.EndDate}}, "
                       "{{.EndTime}}.",
                       {{"MinCount", date.MinInstCount},
                        {"MaxCount", date.MaxInstCount},
                        {"StartDate", VisibleText(date.StartDate)},
                        {"StartTime", VisibleText(date.StartTime)},
                        {"EndDate", VisibleText(date.EndDate)},
                        {"EndTime", VisibleText(date.EndTime)}}));
    }
  }
}

}  // namespace

// Turns a JSON array of digit strings, "1" for Monday to "7" for Sunday, into one translated list.
// ["1","9","3"] yields the names for Mon and Wed, in the array's order: "9" is out of range and
// skipped, as a bare number 1 would be. A day given twice is listed twice.
std::string weekDays(std::string_view repeatOn) {
  static constexpr std::array<std::string_view, 7> kDays = {"Mon", "Tue", "Wed", "Thr",
                                                            "Fri", "Sat", "Sun"};
  Result<sdk::common::json::Value> days = sdk::common::json::Parse(repeatOn);
  if (!days || days->kind() != sdk::common::json::Value::Kind::kArray) return "";
  std::vector<std::string> names;
  for (const sdk::common::json::Value& day : days->AsArray()) {
    if (day.kind() != sdk::common::json::Value::Kind::kString) continue;
    const std::string& digit = day.AsString();
    if (digit.size() != 1 || digit[0] < '1' || digit[0] > '7') continue;
    // "1" maps to index 0. The array's entry is the message id given to T, so respelling a day
    // also changes which translation is looked up.
    names.push_back(T(kDays[digit[0] - '1']));
  }
  return i18n::JoinList(names);
}

void printPolicy(UI& ui, const models::Policy& policy) {
  ui.Say(T("The auto-scaling policy is now {{.Status}}.",
           {{"Status", VisibleText(policy.PolicyState)}}));
  ui.Say(
      T("The number of the application instances is limited from {{.MinCount}} to "
        "{{.MaxCount}}.",
        {{"MinCount", policy.InstanceMinCount}, {"MaxCount", policy.InstanceMaxCount}}));
  if (!policy.PolicyTriggers || policy.PolicyTriggers->empty()) {
    // Without a rule the schedules are not shown either.
    ui.Say(T("\nThere is no Scaling rule."));
    return;
  }
  // Rules are numbered from 1 in the order the policy lists them.
  std::int64_t index = 1;
  for (const models::PolicyTrigger& rule : *policy.PolicyTriggers) printRule(ui, index++, rule);
  if (policy.Schedules) printSchedules(ui, *policy.Schedules);
}

Status ShowCommand::Run(const cli::CommandInvocation& invocation) {
  Result<std::string> appName = appNameArgument(invocation);
  if (!appName) return appName.error();
  Result<std::string> appGuid = findAppGuid(context_, *appName);
  if (!appGuid) return appGuid.error();

  Result<models::Policy> policy = api::NewAutoscalingRepository(context_)->GetPolicy(*appGuid);
  if (!policy) {
    // The repository's message is wrapped in a sentence that names the application; errors of the
    // two lookups above are returned unchanged.
    return Error(
        T("Error when trying to get auto-scaling policy of application "
          "'{{.AppName}}'.\nError: {{.ErrorMessage}}",
          {{"AppName", shownAppName(*appName)}, {"ErrorMessage", policy.error().Message()}}));
  }

  // A write error still held from earlier output is taken and dropped here, so that the check at
  // the end concerns the policy's own output.
  ui_.Writer().TakeWriteError();
  // The JSON form hands the whole record to the encoder, so it does not stop early at a policy
  // without rules as printPolicy does.
  if (invocation.Bool("json")) {
    // Writing a record cannot fail, so the encoder has no error to report.
    ui_.Say(sdk::common::json::Encode(*policy, sdk::common::json::Indent::kTab));
  } else {
    printPolicy(ui_, *policy);
  }
  return sdk::tarvenn::terminal::CheckWritten(ui_.Writer());
}

}  // namespace as::plugin::commands
