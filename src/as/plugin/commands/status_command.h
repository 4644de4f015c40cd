#pragma once

#include "as/plugin/commands/command_support.h"
#include "sdk/common/error.h"

namespace as::plugin::commands {

// Switches the policy of the application named by the first positional
// argument on (`enable`) or off, then prints "OK" and the new state. The
// current state is not read first; the service decides.
sdk::common::Status enableOrDisable(bool enable, sdk::plugin::PluginContext& context,
                                    const cli::CommandInvocation& invocation,
                                    sdk::tarvenn::terminal::UI& ui);

// policy-enable.
class EnableCommand : public PolicyCommand {
 public:
  using PolicyCommand::PolicyCommand;
  sdk::common::Status Run(const cli::CommandInvocation& invocation) {
    return enableOrDisable(true, context_, invocation, ui_);
  }
};

// policy-disable.
class DisableCommand : public PolicyCommand {
 public:
  using PolicyCommand::PolicyCommand;
  sdk::common::Status Run(const cli::CommandInvocation& invocation) {
    return enableOrDisable(false, context_, invocation, ui_);
  }
};

}  // namespace as::plugin::commands
