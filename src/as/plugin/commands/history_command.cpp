#include "as/plugin/commands/history_command.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "as/plugin/api/autoscaling_repository.h"
#include "as/plugin/commands/command_support.h"
#include "as/plugin/commands/metrics.h"
#include "as/plugin/i18n/i18n.h"
#include "as/plugin/i18n/sentence.h"
#include "cli/command_invocation.h"
#include "sdk/common/json/encode.h"
#include "sdk/tarvenn/terminal/ui.h"

namespace as::plugin::commands {

namespace {

using i18n::T;
using sdk::common::Error;
using sdk::common::Result;
using sdk::common::Status;

// A 128-bit integer in decimal.
std::string decimal(__int128 value) {
  const bool negative = value < 0;
  unsigned __int128 magnitude =
      negative ? -static_cast<unsigned __int128>(value) : static_cast<unsigned __int128>(value);
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
    magnitude /= 10;
  } while (magnitude > 0);
  return negative ? "-" + digits : digits;
}

std::string getThresholdType(std::string_view thresholdType) {
  if (thresholdType == "lower") return T("is lower than");
  if (thresholdType == "upper") return T("is higher than");
  return "";
}

// The threshold is followed by its metric's unit, as the policy sentences
// write it, so that 80% memory does not read as 80 seconds. The four parts
// are joined as the language writes words: with blanks, or none in Chinese
// and Japanese.
std::string getTriggerEvent(const models::HistoryRecord& record) {
  const models::Trigger& trigger = record.Trigger;
  if (trigger.TriggerType == "PolicyChange") {
    return record.InstancesBefore < record.InstancesAfter
               ? T("Current instance number less than the minimum instance count.")
               : T("Current instance number greater than the maximum instance count.");
  }
  return i18n::EndSentence(i18n::JoinWords(
      {MetricLabel(trigger.Metrics), getThresholdType(trigger.ThresholdType),
       std::to_string(trigger.Threshold) + MetricUnit(trigger.Metrics),
       T("for {{.BreachDuration}} seconds", {{"BreachDuration", trigger.BreachDuration}})}));
}

std::string getRecurringScheduleEvent(std::int64_t startMilliseconds) {
  return T("Recurring schedule {{.Datetime}} triggered.",
           {{"Datetime", formatScheduleTime(startMilliseconds)}});
}

std::string getSpecificDateEvent(std::int64_t startMilliseconds) {
  return T("Specific date schedule {{.Datetime}} triggered.",
           {{"Datetime", formatScheduleTime(startMilliseconds)}});
}

// The flag message around a time flag's parse error.
Error flagError(std::string_view flagName, const Error& parseError) {
  return Error(T("Failed to process flag '{{.FlagName}}'. Error: {{.ErrorMessage}}",
                 {{"FlagName", std::string(flagName)}, {"ErrorMessage", parseError.Message()}}));
}

}  // namespace

Status HistoryShowCommand::Run(const cli::CommandInvocation& invocation) {
  const auto appName = appNameArgument(invocation);
  if (!appName) return appName.error();

  // Both flags are checked before anything is asked of the services.
  const auto start = processTimeFlag("start-time", invocation);
  if (!start) return flagError("--start-time", start.error());
  const auto end = processTimeFlag("end-time", invocation);
  if (!end) return flagError("--end-time", end.error());

  const auto appGuid = findAppGuid(context_, *appName);
  if (!appGuid) return appGuid.error();
  const auto history = api::NewAutoscalingRepository(context_)->GetHistory(*appGuid, *start, *end);
  if (!history) {
    return Error(T("Error when trying to query auto-scaling policy. Error: {{.ErrorMessage}}",
                   {{"ErrorMessage", history.error().Message()}}));
  }

  ui_.Writer().TakeWriteError();
  if (invocation.Bool("json")) {
    // Writing a record cannot fail, so there is no error to report here.
    ui_.Say(sdk::common::json::Encode(*history, sdk::common::json::Indent::kTab));
  } else {
    translateHistory(*history, ui_);
  }
  return sdk::tarvenn::terminal::CheckWritten(ui_.Writer());
}

Result<std::optional<HistoryInstant>> processTimeFlag(std::string_view name,
                                                      const cli::CommandInvocation& invocation) {
  if (!invocation.IsSet(name)) return std::nullopt;
  auto instant = parseTime(upperCase(invocation.String(name)));
  if (!instant) return std::unexpected(instant.error());
  return *instant;
}

void translateHistory(const models::HistoryResponse& history, sdk::tarvenn::terminal::UI& ui) {
  if (!history.Data || history.Data->empty()) {
    ui.Say(T("There is no scaling history record."));
    return;
  }
  auto table = ui.Table({T("Status"), T("Start Time"), T("Duration"), T("Event"), T("Description"),
                         T("Instances After")});
  for (const models::HistoryRecord& record : *history.Data) {
    table.Add({getStatus(record.Status), formatRFC1123Time(record.StartTime),
               getDuration(record.StartTime, record.EndTime), getEvent(record),
               getDescription(record.InstancesBefore, record.InstancesAfter),
               std::to_string(record.InstancesAfter)});
  }
  table.Print();
}

std::string getStatus(std::string_view status) {
  if (status == "FAILED") return T("Failed");
  if (status == "COMPLETED") return T("Completed");
  if (status == "REALIZING") return T("In Progress");
  return "";
}

std::string getEvent(const models::HistoryRecord& record) {
  if (record.ScheduleType.empty()) return getTriggerEvent(record);
  if (record.ScheduleType == "RECURRING") return getRecurringScheduleEvent(record.StartTime);
  if (record.ScheduleType == "SPECIFICDATE") return getSpecificDateEvent(record.StartTime);
  return "";
}

std::string getDescription(std::int64_t instancesBefore, std::int64_t instancesAfter) {
  // Wide enough that counts at the ends of the 64-bit range cannot overflow.
  const __int128 gap = static_cast<__int128>(instancesAfter) - instancesBefore;
  if (gap > 0) return T("Add {{.Gap}} instance(s).", {{"Gap", decimal(gap)}});
  if (gap < 0) return T("Remove {{.Gap}} instance(s).", {{"Gap", decimal(-gap)}});
  return "";
}

}  // namespace as::plugin::commands
