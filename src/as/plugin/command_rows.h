#pragma once

#include <span>
#include <string_view>

namespace as::plugin {

// One flag of a command row. `usageId` is the English text, translated
// where it is shown.
struct FlagRow {
  std::string_view name;
  std::string_view usageId;
  bool takesValue;  // a text flag on the command line; a bool flag otherwise
};

// One of the plug-in's commands, as both the metadata and the command-line
// parser describe it. `usage` is shown untranslated; `descriptionId` is
// translated where it is shown.
struct CommandRow {
  std::string_view name;
  std::string_view usage;
  std::string_view descriptionId;
  std::span<const FlagRow> flags;
};

// The seven commands, in the order the host and the help list them.
std::span<const CommandRow> CommandRows();

// The plug-in's name, version and one-line usage (a message id).
inline constexpr std::string_view kPluginName = "auto-scaling";
inline constexpr std::string_view kNamespace = "as";
inline constexpr std::string_view kUsageId = "Manage Orvane Cloud auto-scaling service";

}  // namespace as::plugin
