#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "as/plugin/commands/command_support.h"
#include "as/plugin/commands/history_time.h"
#include "as/plugin/models/history.h"
#include "sdk/common/error.h"

namespace cli {
class CommandInvocation;
}
namespace sdk::tarvenn::terminal {
class UI;
}

namespace as::plugin::commands {

// history-show: the scaling actions of one application, optionally within
// --start-time and --end-time, as a six-column table or (--json) as the
// service's history document. Both time flags are checked before any request.
class HistoryShowCommand : public PolicyCommand {
 public:
  using PolicyCommand::PolicyCommand;

  sdk::common::Status Run(const cli::CommandInvocation& invocation);
};

// The instant of the time flag `name` ("start-time"), or nothing when the
// flag was not given. A given value (also an empty one) is upper-cased and
// must satisfy parseTime; the error is parseTime's.
sdk::common::Result<std::optional<HistoryInstant>> processTimeFlag(
    std::string_view name, const cli::CommandInvocation& invocation);

// Prints `history` on `ui`: the translated "There is no scaling history
// record." when it has no records, otherwise the table of them.
void translateHistory(const models::HistoryResponse& history, sdk::tarvenn::terminal::UI& ui);

}  // namespace as::plugin::commands
