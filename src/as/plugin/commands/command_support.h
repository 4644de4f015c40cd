#pragma once

// What the policy commands share: the application argument, the lookup of
// the application in the targeted space. Every error carries the complete text the user reads.

#include <string>
#include <string_view>

#include "sdk/common/error.h"

namespace cli {
class CommandInvocation;
}
namespace sdk::plugin {
class PluginContext;
}
namespace sdk::tarvenn::terminal {
class UI;
}

namespace as::plugin::commands {

// The two values a policy command holds, both shared with the rest of the
// run (they must outlive the command). Each command adds
//   sdk::common::Status Run(const cli::CommandInvocation& invocation);
// whose error is the complete text of the failure; nothing reaches the
// output before an error is returned.
class PolicyCommand {
 public:
  PolicyCommand(sdk::tarvenn::terminal::UI& ui, sdk::plugin::PluginContext& context)
      : ui_(ui), context_(context) {}

 protected:
  sdk::tarvenn::terminal::UI& ui_;
  sdk::plugin::PluginContext& context_;
};

// The first positional argument (further ones are ignored), or the error
// "Please specify the app name." when there is none.
sdk::common::Result<std::string> appNameArgument(const cli::CommandInvocation& invocation);

// The application name as messages show it: its control characters escaped
// (VisibleText), in the entity-name colour.
std::string shownAppName(std::string_view appName);

// The GUID of the application called `appName` in the targeted space. Fails
// with the lookup's own error text, or with "Cannot find application '...'."
// (the shown name) when the space has no such application.
sdk::common::Result<std::string> findAppGuid(sdk::plugin::PluginContext& context,
                                             std::string_view appName);

}  // namespace as::plugin::commands
