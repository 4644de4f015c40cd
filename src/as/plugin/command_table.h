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

// The seven commands of CommandRows() for the parser, in table order:
// names, usage lines, descriptions and flag usages translated now through
// the plug-in's T, and each row's action, sharing `ui` and `context` (both
// must outlive the commands).
std::vector<cli::Command> NewCommandTable(sdk::tarvenn::terminal::UI& ui,
                                          sdk::plugin::PluginContext& context);

// The application record: program name "auto-scaling", the translated
// one-line usage, kPluginVersion and NewCommandTable's commands; help and
// messages go to the process-wide standard writers.
cli::App NewApp(sdk::tarvenn::terminal::UI& ui, sdk::plugin::PluginContext& context);

}  // namespace as::plugin
