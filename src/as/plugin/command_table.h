#pragma once

#include <vector>

#include "cli/app.h"
#include "cli/command.h"

namespace sdk::plugin {
class PluginContext;
}
namespace sdk::tarvenn::terminal {
class UI;
}

namespace as::plugin {

// The seven commands for the parser, in table order: names, usage lines,
// descriptions and flag usages translated now through the plug-in's T, and
// actions that share `ui` and `context` (both must outlive the commands).
//
// Each action makes its command object with (ui, context), calls
// Run(invocation) and passes the result to handleError. A command object is
// a class in as::plugin::commands with
//   CommandType(sdk::tarvenn::terminal::UI& ui, sdk::plugin::PluginContext& context);
//   sdk::common::Status Run(const cli::CommandInvocation& invocation);
// declared in the header named below.
//   policy-show     ShowCommand          as/plugin/commands/show_command.h
//   policy-attach   AttachCommand        as/plugin/commands/attach_command.h
//   policy-create   CreateCommand        as/plugin/commands/create/create_command.h
//   policy-detach   DetachCommand        as/plugin/commands/detach_command.h
//   policy-enable   EnableCommand        as/plugin/commands/status_command.h
//   policy-disable  DisableCommand       as/plugin/commands/status_command.h
//   history-show    HistoryShowCommand   as/plugin/commands/history_command.h
std::vector<cli::Command> NewCommandTable(sdk::tarvenn::terminal::UI& ui,
                                          sdk::plugin::PluginContext& context);

// The application record: program name "auto-scaling", the translated
// one-line usage, version 0.2.8 and NewCommandTable's commands; help and
// messages go to the process-wide standard writers.
cli::App NewApp(sdk::tarvenn::terminal::UI& ui, sdk::plugin::PluginContext& context);

}  // namespace as::plugin
