/*
 * Describes the auto-scaling commands to the host and runs them. GetMetadata turns the command
 * table into translated metadata; Run checks the login, then the targeted space, sets up tracing
 * and leaves the choice of command to the parser that NewApp builds. Either check failing ends the
 * run before a logger is installed or a command is started.
 */
#include "as/plugin/auto_scaling_plugin.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "as/plugin/command_table.h"
#include "as/plugin/i18n/i18n.h"
#include "as/plugin/i18n/migration_link.h"
#include "cli/app.h"
#include "sdk/plugin/cf_context.h"
#include "sdk/plugin/plugin_context.h"
#include "sdk/tarvenn/env.h"
#include "sdk/tarvenn/terminal/ui.h"
#include "sdk/tarvenn/trace/logger.h"

namespace as::plugin {

using i18n::T;

sdk::plugin::PluginMetadata AutoScalingPlugin::GetMetadata() {
  sdk::plugin::PluginMetadata metadata;
  metadata.Name = std::string(kPluginName);
  metadata.Version = kPluginVersion;
  metadata.Namespaces = std::vector<sdk::plugin::Namespace>{{
      .ParentName = "",
      .Name = std::string(kNamespace),
      .Aliases = std::nullopt,
      .Description = T(i18n::NamespaceDescriptionId()),
      .Stage = std::string(sdk::plugin::kStageDeprecated),
  }};

  std::vector<sdk::plugin::Command> commands;
  for (const CommandRow& row : CommandRows()) {
    sdk::plugin::Command command;
    command.Namespace = std::string(kNamespace);
    command.Name = std::string(row.name);
    command.Description = T(row.descriptionId);
    command.Usage = std::string(row.usage);
    command.Stage = std::string(sdk::plugin::kStageDeprecated);
    // Flags is assigned only for rows that have some; for the others, such as policy-create, it
    // keeps its default.
    if (!row.flags.empty()) {
      // HasValue stays false also for the flags that take a value: that is
      // what the host has always been told.
      std::vector<sdk::plugin::Flag> flags;
      for (const FlagRow& flag : row.flags) {
        flags.push_back({.Name = std::string(flag.name),
                         .Description = T(flag.usageId),
                         .HasValue = false,
                         .Hidden = false});
      }
      command.Flags = std::move(flags);
    }
    commands.push_back(std::move(command));
  }
  metadata.Commands = std::move(commands);
  return metadata;
}

int AutoScalingPlugin::Run(sdk::plugin::PluginContext& context,
                           const std::vector<std::string>& args) {
  sdk::tarvenn::terminal::UI ui = sdk::tarvenn::terminal::NewStdUI();

  // A missing login or target is a failure: status 1, so that scripts see it.
  if (!context.IsLoggedIn()) {
    ui.Failed(T("Please log in before operating auto-scaling policy."));
    return 1;
  }
  if (!context.CF().HasTargetedSpace()) {
    ui.Failed(T("Please target a space first."));
    return 1;
  }

  // The environment's setting wins, and the context's counts only when that one is empty. The
  // logger must be installed before app.Run, or requests sent by a command would miss it.
  std::string traceSetting = sdk::tarvenn::EnvTrace.Get();
  if (traceSetting.empty()) traceSetting = context.Trace();
  sdk::tarvenn::trace::SetLogger(sdk::tarvenn::trace::NewLogger(traceSetting));

  const cli::App app = NewApp(ui, context);
  // The parser expects the program name in front, as in argv: "policy-show", "myapp" is passed on
  // as "auto-scaling", "policy-show", "myapp".
  std::vector<std::string> arguments{std::string(kPluginName)};
  arguments.insert(arguments.end(), args.begin(), args.end());
  return app.Run(arguments);
}

}  // namespace as::plugin
