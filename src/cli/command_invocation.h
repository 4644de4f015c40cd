#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/flag.h"
#include "cli/flag_set.h"
#include "sdk/common/error.h"

namespace cli {

// What the parser hands to a command: its name, the positional arguments
// left after flag parsing (in order), and the flag values.
class CommandInvocation {
 public:
  CommandInvocation(std::string commandName, std::vector<std::string> args, FlagSet flags);

  const std::string& CommandName() const { return commandName_; }
  const std::vector<std::string>& Args() const { return args_; }

  // The value of a bool flag; false when not given.
  bool Bool(std::string_view name) const { return flags_.Bool(name); }
  // The value of a text flag; empty when not given.
  std::string String(std::string_view name) const { return flags_.String(name); }
  // Whether the flag was given on the command line at all (also when given
  // with an empty value, as in --start-time=).
  bool IsSet(std::string_view name) const { return flags_.IsSet(name); }

 private:
  std::string commandName_;
  std::vector<std::string> args_;
  FlagSet flags_;
};

// Parses the texts after a command's name against its flags. The texts
// before the first one that begins with "-" ("-" alone does not count) are
// positional; from that one on, flags are parsed (FlagSet::Parse) until the
// first text that is neither a flag nor a flag's value, or "--"; the texts
// left over follow the earlier positional ones. The error is the flag error
// text, e.g. "flag needs an argument: -start-time".
sdk::common::Result<CommandInvocation> ParseInvocation(std::string commandName,
                                                       std::vector<Flag> flags,
                                                       std::span<const std::string> args);

}  // namespace cli
