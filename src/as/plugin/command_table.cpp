#include "as/plugin/command_table.h"

#include <string>
#include <string_view>
#include <utility>

#include "as/plugin/command_rows.h"
#include "as/plugin/commands/attach_command.h"
#include "as/plugin/commands/create/create_command.h"
#include "as/plugin/commands/detach_command.h"
#include "as/plugin/commands/history_command.h"
#include "as/plugin/commands/show_command.h"
#include "as/plugin/commands/status_command.h"
#include "as/plugin/handle_error.h"
#include "as/plugin/i18n/i18n.h"
#include "sdk/common/error.h"
#include "sdk/tarvenn/terminal/ui.h"

namespace as::plugin {

namespace {

using sdk::plugin::PluginContext;
using sdk::tarvenn::terminal::UI;

template <class CommandType>
cli::Action runs(UI& ui, PluginContext& context) {
  return [&ui, &context](const cli::CommandInvocation& invocation) {
    CommandType command(ui, context);
    return handleError(command.Run(invocation), ui, invocation);
  };
}

// A row without a command class: a failure, never a pretended success.
cli::Action notAvailable(UI& ui, std::string_view name) {
  return [&ui, name](const cli::CommandInvocation& invocation) {
    return handleError(sdk::common::Error("The command '" + std::string(name) +
                                          "' is not available in this build."),
                       ui, invocation);
  };
}

cli::Action actionFor(std::string_view name, UI& ui, PluginContext& context) {
  if (name == "policy-show") return runs<commands::ShowCommand>(ui, context);
  if (name == "policy-attach") return runs<commands::AttachCommand>(ui, context);
  if (name == "policy-create") return runs<commands::create::CreateCommand>(ui, context);
  if (name == "policy-detach") return runs<commands::DetachCommand>(ui, context);
  if (name == "policy-enable") return runs<commands::EnableCommand>(ui, context);
  if (name == "policy-disable") return runs<commands::DisableCommand>(ui, context);
  if (name == "history-show") return runs<commands::HistoryShowCommand>(ui, context);
  return notAvailable(ui, name);
}

}  // namespace

std::vector<cli::Command> NewCommandTable(UI& ui, PluginContext& context) {
  using i18n::T;
  std::vector<cli::Command> table;
  for (const CommandRow& row : CommandRows()) {
    cli::Command command;
    command.name = std::string(row.name);
    command.usage = std::string(row.usage);
    command.description = T(row.descriptionId);
    for (const FlagRow& flag : row.flags) {
      command.flags.push_back(flag.takesValue
                                  ? cli::StringFlag(std::string(flag.name), T(flag.usageId))
                                  : cli::BoolFlag(std::string(flag.name), T(flag.usageId)));
    }
    command.action = actionFor(row.name, ui, context);
    table.push_back(std::move(command));
  }
  return table;
}

cli::App NewApp(UI& ui, PluginContext& context) {
  cli::App app;
  app.name = std::string(kPluginName);
  app.usage = i18n::T(kUsageId);
  app.version = "0.2.8";
  app.commands = NewCommandTable(ui, context);
  return app;
}

}  // namespace as::plugin
