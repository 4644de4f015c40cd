#pragma once

#include <string>
#include <string_view>

#include "as/plugin/commands/create/policy_draft.h"
#include "as/plugin/commands/create/triggers.h"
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

namespace as::plugin::commands::create {

// policy-create: asks the instance limits, the scaling rules and the
// schedules, then saves the policy document to the file the user names or
// prints it. Nothing is written when a question fails. Takes no arguments or
// flags and ignores any.
class CreateCommand {
 public:
  CreateCommand(sdk::tarvenn::terminal::UI& ui, sdk::plugin::PluginContext& context);

  sdk::common::Status Run(const cli::CommandInvocation& invocation);

 private:
  sdk::tarvenn::terminal::UI& ui_;
  sdk::plugin::PluginContext& context_;
};

// The whole dialogue of policy-create, with the scaling rules' defaults read
// from `readDefaults`.
sdk::common::Status createPolicy(sdk::tarvenn::terminal::UI& ui,
                                 const DefaultValuesSource& readDefaults);

// The policy document: tab-indented, the map-built members in key order, no
// line break at the end.
std::string encodePolicy(const PolicyDraft& policy);

// `path` with a leading "~" ("~" alone, "~/..." or "~\...") replaced by the
// user's home directory; other paths unchanged. "~user" fails with "cannot
// expand user-specific home dir".
sdk::common::Result<std::string> expandHome(std::string_view path);

}  // namespace as::plugin::commands::create
