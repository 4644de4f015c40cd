#pragma once

#include <string>
#include <string_view>

#include "as/plugin/commands/command_support.h"
#include "as/plugin/models/policy.h"
#include "sdk/common/error.h"

namespace cli {
class CommandInvocation;
}
namespace sdk::tarvenn::terminal {
class UI;
}

namespace as::plugin::commands {

// policy-show: prints the policy of one application of the targeted space,
// as sentences or, with --json, as the tab-indented document.
class ShowCommand : public PolicyCommand {
 public:
  using PolicyCommand::PolicyCommand;
  sdk::common::Status Run(const cli::CommandInvocation& invocation);
};

// Prints `policy` as sentences: state, instance limits, then the scaling
// rules with their schedules, or the note that there is no rule (and then
// no schedules either).
void printPolicy(sdk::tarvenn::terminal::UI& ui, const models::Policy& policy);

// The days of a recurring schedule's `repeatOn` text (a JSON list of "1" to
// "7"), as translated abbreviations joined by ", " (by "、" in Chinese and
// Japanese). Never fails: text that is not such a list gives no days, other
// elements are skipped.
std::string weekDays(std::string_view repeatOn);

}  // namespace as::plugin::commands
