#pragma once

#include "as/plugin/commands/command_support.h"
#include "sdk/common/error.h"

namespace cli {
class CommandInvocation;
}

namespace as::plugin::commands {

// policy-detach: removes the policy of one application of the targeted
// space. The current policy is not read first; the service decides.
class DetachCommand : public PolicyCommand {
 public:
  using PolicyCommand::PolicyCommand;
  sdk::common::Status Run(const cli::CommandInvocation& invocation);
};

}  // namespace as::plugin::commands
