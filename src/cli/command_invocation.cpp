/*
 * Splits the texts after a command's name into positional arguments and flag values, and packs
 * both into the object the command's action reads.
 */
#include "cli/command_invocation.h"

#include <utility>

namespace cli {

CommandInvocation::CommandInvocation(std::string commandName, std::vector<std::string> args,
                                     FlagSet flags)
    : commandName_(std::move(commandName)), args_(std::move(args)), flags_(std::move(flags)) {}

sdk::common::Result<CommandInvocation> ParseInvocation(std::string commandName,
                                                       std::vector<Flag> flags,
                                                       std::span<const std::string> args) {
  // For {"app1", "--json", "x", "--all"} this stops at 1: "app1" is kept, the flag parser takes
  // "--json" and stops at "x", and the arguments become "app1", "x", "--all".
  std::size_t firstFlag = 0;
  while (firstFlag < args.size() &&
         (args[firstFlag].empty() || args[firstFlag][0] != '-' || args[firstFlag] == "-")) {
    ++firstFlag;
  }
  std::vector<std::string> positional(args.begin(),
                                      args.begin() + static_cast<std::ptrdiff_t>(firstFlag));
  FlagSet flagSet(std::move(flags));
  auto rest = flagSet.Parse(args.subspan(firstFlag));
  if (!rest) return std::unexpected(rest.error());
  positional.insert(positional.end(), rest->begin(), rest->end());
  // The flag set is moved only now, after Parse has filled in its values.
  return CommandInvocation(std::move(commandName), std::move(positional), std::move(flagSet));
}

}  // namespace cli
