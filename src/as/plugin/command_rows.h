#pragma once

#include <span>
#include <string_view>

#include "as/plugin/handle_error.h"
#include "cli/command.h"
#include "cli/command_invocation.h"
#include "sdk/plugin/plugin_metadata.h"

namespace sdk::plugin {
class PluginContext;
}
namespace sdk::tarvenn::terminal {
class UI;
}

namespace as::plugin {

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

// The action that runs the command class CommandType: it makes the command
// object with (ui, context), calls Run(invocation) and passes the result to
// handleError. CommandType has
//   CommandType(sdk::tarvenn::terminal::UI& ui, sdk::plugin::PluginContext& context);
//   sdk::common::Status Run(const cli::CommandInvocation& invocation);
template <class CommandType>
cli::Action RunCommand(sdk::tarvenn::terminal::UI& ui, sdk::plugin::PluginContext& context) {
  return [&ui, &context](const cli::CommandInvocation& invocation) {
    CommandType command(ui, context);
    return handleError(command.Run(invocation), ui, invocation);
  };
}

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

// The plug-in's name, version and one-line usage (a message id).
inline constexpr std::string_view kPluginName = "auto-scaling";
inline constexpr sdk::plugin::VersionType kPluginVersion{0, 2, 8};
inline constexpr std::string_view kNamespace = "as";
inline constexpr std::string_view kUsageId = "Manage Orvane Cloud auto-scaling service";

}  // namespace as::plugin
