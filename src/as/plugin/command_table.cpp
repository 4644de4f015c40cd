#include "as/plugin/command_table.h"

#include <string>
#include <utility>

#include "as/plugin/command_rows.h"
#include "as/plugin/i18n/i18n.h"
#include "sdk/tarvenn/terminal/ui.h"

namespace as::plugin {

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
      command.flags.push_back(flag.takesValue
                                  ? cli::StringFlag(std::string(flag.name), T(flag.usageId))
                                  : cli::BoolFlag(std::string(flag.name), T(flag.usageId)));
    }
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
