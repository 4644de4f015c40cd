#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "sdk/tarvenn/terminal/streams.h"

namespace cli {

// Exit statuses the parser itself decides.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitUsageError = 1;
inline constexpr int kExitUnknownCommand = 3;

// A command-line application: its settings, its commands and the two streams
// it prints help and messages to.
struct App {
  std::string name;      // shown in the help and the version line
  std::string helpName;  // program file name shown in the usage line
  std::string usage;     // one-line description
  std::string version;
  std::vector<Command> commands;
  // The process-wide standard writers when null.
  sdk::tarvenn::terminal::OutputStream* out = nullptr;
  sdk::tarvenn::terminal::OutputStream* err = nullptr;

  // Runs the application over `arguments`, whose first element is the
  // program name, and returns the exit status:
  // - application flags (-h/--help, -v/--version) come first; help prints
  //   the application help, version prints "<name> version <version>";
  // - an undefined application flag prints "Incorrect Usage. <error>", an
  //   empty line and the application help: status 1;
  // - no command prints the application help; `help` (alias `h`) prints the
  //   application help or, with a name, that command's help;
  // - a name that matches no command (also after `help`) prints "No help
  //   topic for '<name>'" on the error stream: status 3;
  // - a command's -h/--help prints its help; a flag error prints
  //   "Incorrect Usage: <error>", an empty line and the command's help:
  //   status 1; otherwise the command's action runs and its status is
  //   returned.
  // Help and usage messages go to `out`.
  int Run(const std::vector<std::string>& arguments) const;

  // The help texts, laid out.
  std::string AppHelp() const;
  std::string CommandHelp(const Command& command) const;

  // The commands, followed by the parser's own `help` command.
  std::vector<Command> AllCommands() const;

 private:
  void print(std::string_view text) const;
  void printError(std::string_view text) const;
};

}  // namespace cli
