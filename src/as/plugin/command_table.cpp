/*
 * Describes the plug-in's commands once, as constant rows, and turns those rows into the records
 * the command-line parser works with. NewApp fills in the program's own data and calls
 * NewCommandTable, which walks CommandRows(), copies and translates the texts and asks each row's
 * factory for an action. Nothing of a command runs at that point: its object is made when its
 * action is called. The actions all refer to the same ui and context, so both must stay alive as
 * long as the app is used.
 */
#include "as/plugin/command_table.h"

#include <string>
#include <utility>

#include "as/plugin/commands/attach_command.h"
#include "as/plugin/commands/create/create_command.h"
#include "as/plugin/commands/detach_command.h"
#include "as/plugin/commands/history_command.h"
#include "as/plugin/commands/show_command.h"
#include "as/plugin/commands/status_command.h"
#include "as/plugin/handle_error.h"
#include "as/plugin/i18n/i18n.h"
#include "cli/command_invocation.h"
#include "sdk/tarvenn/terminal/ui.h"

namespace as::plugin {

namespace {

// The action that runs the command class CommandType: it makes the command
// object with (ui, context), calls Run(invocation) and passes the result to
// handleError. CommandType has
//   CommandType(sdk::tarvenn::terminal::UI& ui, sdk::plugin::PluginContext& context);
//   sdk::common::Status Run(const cli::CommandInvocation& invocation);
template <class CommandType>
cli::Action RunCommand(sdk::tarvenn::terminal::UI& ui, sdk::plugin::PluginContext& context) {
  return [&ui, &context](const cli::CommandInvocation& invocation) {
    // A new object for each call, so no member state passes from one run to the next. The captured
    // references name the caller's objects and stay valid after RunCommand has returned.
    CommandType command(ui, context);
    return handleError(command.Run(invocation), ui, invocation);
  };
}

// Needs static storage: kRows keeps a span over this array, not a copy of its entries.
constexpr FlagRow kShowFlags[] = {
    {"json", "Print the policy in JSON format", false},
};

constexpr FlagRow kAttachFlags[] = {
    {"p", "Name of the policy file. The file must be a JSON file", true},
};

constexpr FlagRow kHistoryFlags[] = {
    {"start-time",
     "Timestamp of the beginning of query date range. Supported formats are "
     "yyyy-MM-ddTHH:mm:ss+/-hhmm, yyyy-MM-ddTHH:mm:ssZ",
     true},
    {"end-time",
     "Timestamp of the end of query date range. Supported formats are "
     "yyyy-MM-ddTHH:mm:ss+/-hhmm, yyyy-MM-ddTHH:mm:ssZ",
     true},
    {"json", "Print the history in JSON format", false},
};

// An empty {} in the flags place gives an empty span, so the loop over the flags adds nothing for
// that command. The row order here is the order of the parser's table.
constexpr CommandRow kRows[] = {
    {"policy-show", "tarvenn as policy-show <APP_NAME> [--json]",
     "Display the auto-scaling policy of an application", kShowFlags,
     &RunCommand<commands::ShowCommand>},
    {"policy-attach", "tarvenn as policy-attach <APP_NAME> -p <file_name>",
     "Attach an auto-scaling policy to an application", kAttachFlags,
     &RunCommand<commands::AttachCommand>},
    {"policy-create",
     "tarvenn as policy-create",
     "Generate an auto-scaling policy file",
     {},
     &RunCommand<commands::create::CreateCommand>},
    {"policy-detach",
     "tarvenn as policy-detach <APP_NAME>",
     "Detach the auto-scaling policy of an application",
     {},
     &RunCommand<commands::DetachCommand>},
    {"policy-enable",
     "tarvenn as policy-enable <APP_NAME>",
     "Enable the auto-scaling policy of an application",
     {},
     &RunCommand<commands::EnableCommand>},
    {"policy-disable",
     "tarvenn as policy-disable <APP_NAME>",
     "Disable the auto-scaling policy of an application",
     {},
     &RunCommand<commands::DisableCommand>},
    {"history-show",
     "tarvenn as history-show <APP_NAME> [--start-time=<timestamp>] [--end-time=<timestamp>] "
     "[--json]",
     "Query the auto-scaling history of an application", kHistoryFlags,
     &RunCommand<commands::HistoryShowCommand>},
};

}  // namespace

std::span<const CommandRow> CommandRows() { return kRows; }

std::vector<cli::Command> NewCommandTable(sdk::tarvenn::terminal::UI& ui,
                                          sdk::plugin::PluginContext& context) {
  using i18n::T;
  std::vector<cli::Command> table;
  for (const CommandRow& row : CommandRows()) {
    cli::Command command;
    command.name = std::string(row.name);
    command.usage = std::string(row.usage);
    command.description = T(row.descriptionId);
    for (const FlagRow& flag : row.flags) {
      // The entry "p" of policy-attach has takesValue true and becomes a text flag; "json" has
      // false and becomes a bool flag.
      command.flags.push_back(flag.takesValue
                                  ? cli::StringFlag(std::string(flag.name), T(flag.usageId))
                                  : cli::BoolFlag(std::string(flag.name), T(flag.usageId)));
    }
    // This calls the factory, not the command: it only stores the two references in a callable.
    command.action = row.action(ui, context);
    table.push_back(std::move(command));
  }
  return table;
}

cli::App NewApp(sdk::tarvenn::terminal::UI& ui, sdk::plugin::PluginContext& context) {
  cli::App app;
  app.name = std::string(kPluginName);
  app.usage = i18n::T(kUsageId);
  app.version = kPluginVersion.String();
  app.commands = NewCommandTable(ui, context);
  return app;
}

}  // namespace as::plugin
