#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cli/command_invocation.h"
#include "cli/flag.h"

namespace cli {

// Runs a command and returns the process exit status.
using Action = std::function<int(const CommandInvocation&)>;

// One command of an application. `usage` is the one-line text shown beside
// the name in the application help and after it in the command help;
// `argsUsage` replaces "[arguments...]" in the command help when not empty.
// `flags` are the command's own flags; the help flag is added by the parser.
struct Command {
  std::string name{};
  std::vector<std::string> aliases{};
  std::string usage{};
  std::string argsUsage{};
  std::string description{};
  std::vector<Flag> flags{};
  Action action{};

  // The name followed by the aliases.
  std::vector<std::string> Names() const;
  bool HasName(std::string_view text) const;
};

}  // namespace cli
