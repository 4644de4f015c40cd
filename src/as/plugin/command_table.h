#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "cli/app.h"
#include "cli/command.h"
#include "sdk/plugin/plugin_metadata.h"

namespace sdk::plugin {
class PluginContext;
}
namespace sdk::tarvenn::terminal {
class UI;
}

namespace as::plugin {

// The plug-in's name, version and one-line usage (a message id).
inline constexpr std::string_view kPluginName = "auto-scaling";
inline constexpr sdk::plugin::VersionType kPluginVersion{0, 2, 8};
inline constexpr std::string_view kNamespace = "as";
inline constexpr std::string_view kUsageId = "Manage Orvane Cloud auto-scaling service";

// One flag of a command row. `usageId` is the English text, translated
// where it is shown.
struct FlagRow {
  std::string_view name;
  std::string_view usageId;
  bool takesValue;  // a text flag on the command line; a bool flag otherwise
};

// Makes the action of one command for the parser. `ui` and `context` must
// outlive the action.
using ActionFactory = cli::Action (*)(sdk::tarvenn::terminal::UI& ui,
                                      sdk::plugin::PluginContext& context);

// One of the plug-in's commands, as both the metadata and the command-line
// parser describe it, with the factory of its action. `usage` is shown
// untranslated; `descriptionId` is translated where it is shown.
struct CommandRow {
  std::string_view name;
  std::string_view usage;
  std::string_view descriptionId;
  std::span<const FlagRow> flags;
  ActionFactory action;
};

// The seven commands, in the order the host and the help list them.
std::span<const CommandRow> CommandRows();

// The commands of CommandRows() for the parser, in table order: names,
// usage lines, descriptions and flag usages translated now through the
// plug-in's T, and each row's action, sharing `ui` and `context` (both must
// outlive the commands).
std::vector<cli::Command> NewCommandTable(sdk::tarvenn::terminal::UI& ui,
                                          sdk::plugin::PluginContext& context);

// The application record: program name "auto-scaling", the translated
// one-line usage, kPluginVersion and NewCommandTable's commands; help and
// messages go to the process-wide standard writers.
cli::App NewApp(sdk::tarvenn::terminal::UI& ui, sdk::plugin::PluginContext& context);

}  // namespace as::plugin
