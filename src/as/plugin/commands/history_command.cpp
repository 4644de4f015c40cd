#include "as/plugin/commands/history_command.h"

#include <optional>

#include "as/plugin/api/autoscaling_repository.h"
#include "as/plugin/commands/command_support.h"
#include "as/plugin/commands/history_json.h"
#include "as/plugin/commands/history_table.h"
#include "as/plugin/i18n/i18n.h"
#include "as/plugin/models/history_page.h"
#include "cli/command_invocation.h"
#include "sdk/common/rest/client.h"
#include "sdk/tarvenn/terminal/ui.h"

namespace as::plugin::commands {

namespace {

using i18n::T;
using sdk::common::Error;
using sdk::common::Result;
using sdk::common::Status;

// The table of a page measured with `table`, or the sentence for a history
// without records.
void printHistory(const models::HistoryPage& page, HistoryTable& table,
                  sdk::tarvenn::terminal::UI& ui) {
  if (page.Size() == 0) {
    ui.Say(T("There is no scaling history record."));
    return;
  }
  table.Print(page, ui.Writer());
}

// The message around the history service's error, or around the decoding
// error of its answer.
Error queryError(const Error& error) {
  return Error(T("Error when trying to query auto-scaling policy. Error: {{.ErrorMessage}}",
                 {{"ErrorMessage", error.Message()}}));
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

  const bool json = invocation.Bool("json");
  // Read before any request, so that a bad setting costs none.
  const std::size_t maxCellWidth = json ? 0 : HistoryTable::MaxCellWidthSetting();

  const auto appGuid = findAppGuid(context_, *appName);
  if (!appGuid) return appGuid.error();

  auto page = api::NewAutoscalingRepository(context_)->ReadHistory(*appGuid, *start, *end);
  if (!page) return queryError(page.error());
  // The answer is read as it is checked: the table's columns are sized on
  // that first reading, which also keeps the rows of a short history, and
  // the JSON text of a short history is written then too; a long one is
  // read and formatted again when printed, so that it is never held twice.
  std::optional<HistoryTable> table;
  std::optional<HistoryJson> document;
  const Status read =
      json ? page->Read(document, HistoryJson::KeptTextLimit(page->TextBytes()))
           : page->Read(table, HistoryTable::KeptRowsLimit(page->TextBytes()), maxCellWidth);
  if (read) return queryError(sdk::common::rest::NewDecodeError(*read));

  ui_.Writer().TakeWriteError();  // the prompts' and messages' failures do not count
  if (json) {
    document->Print(*page, ui_.Writer());
  } else {
    printHistory(*page, *table, ui_);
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
  models::HistoryPage page = models::HistoryPage::FromResponse(history);
  std::optional<HistoryTable> table;
  page.Read(table);  // records already decoded: nothing to fail
  printHistory(page, *table, ui);
}

}  // namespace as::plugin::commands
