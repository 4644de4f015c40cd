#pragma once

#include <string>

#include "as/plugin/commands/command_support.h"
#include "sdk/common/error.h"

namespace cli {
class CommandInvocation;
}

namespace as::plugin::commands {

// policy-attach: sends the policy file named by -p ("-" for standard input)
// to the auto-scaling service for one application of the targeted space. The
// file must hold one JSON object; its content is the service's to judge.
class AttachCommand : public PolicyCommand {
 public:
  using PolicyCommand::PolicyCommand;
  sdk::common::Status Run(const cli::CommandInvocation& invocation);

 private:
  // Reads and decodes the file before any request, so a bad file is
  // reported even for an application that does not exist.
  sdk::common::Status sendJSONFile(const std::string& fileName, const std::string& appName);
};

}  // namespace as::plugin::commands
