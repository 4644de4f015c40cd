/*
 * Describes the plug-in to the host: its name, version, one namespace and one command per entry of
 * CommandRows(). Descriptions pass through T, while names and usage texts are copied untranslated.
 */
#include <optional>
#include <string>
#include <vector>

#include "as/plugin/auto_scaling_plugin.h"
#include "as/plugin/command_rows.h"
#include "as/plugin/i18n/i18n.h"
#include "as/plugin/i18n/migration_link.h"

namespace as::plugin {

// Translation happens during the call, so InitT has to run earlier for the host's configured
// locale to apply; otherwise T binds itself to the operating system's.
sdk::plugin::PluginMetadata AutoScalingPlugin::GetMetadata() {
  using i18n::T;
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
    // A row without flags leaves command.Flags at its default instead of assigning an empty list.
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
    // `command` is moved from here, which is harmless because each pass builds a new one.
    commands.push_back(std::move(command));
  }
  metadata.Commands = std::move(commands);
  return metadata;
}

}  // namespace as::plugin
