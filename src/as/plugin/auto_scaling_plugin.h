#pragma once

#include <string>
#include <vector>

#include "sdk/plugin/plugin_metadata.h"
#include "sdk/plugin/start.h"

namespace as::plugin {

// The plug-in: its metadata and its command dispatcher.
class AutoScalingPlugin final : public sdk::plugin::Plugin {
 public:
  // Name "auto-scaling", version 0.2.8, the namespace "as" and the seven
  // commands; descriptions translated through the plug-in's T at the call,
  // usage lines not.
  sdk::plugin::PluginMetadata GetMetadata() override;

  // Checks login and target (a "FAILED" block and status 1 when either is
  // missing), installs the trace printer, then hands "auto-scaling" and
  // `args` to the command-line parser over the command table, whose status
  // it returns.
  int Run(sdk::plugin::PluginContext& context, const std::vector<std::string>& args) override;
};

}  // namespace as::plugin
