/*
 * Runs a command line in two parsing passes and lays out the help texts. The first pass reads the
 * application flags and stops at the command name; the second reads what follows that name against
 * the command's own flags. Only when both succeed and neither asks for help or the version does
 * the command's action run. The help command is built on demand as an ordinary command, so lookup
 * and listing treat it like the others.
 */
#include "cli/app.h"

#include <span>
#include <utility>

#include "cli/flag_set.h"
#include "cli/program.h"
#include "cli/tab_writer.h"
#include "sdk/tarvenn/terminal/visible_text.h"

namespace cli {

namespace {

Flag helpFlag() { return BoolFlag("help, h", "show help"); }
Flag versionFlag() { return BoolFlag("version, v", "print the version"); }

// The separator goes in only once something has been joined, so {"help", "h"} gives "help, h" and
// an empty list gives an empty text.
std::string join(const std::vector<std::string>& texts, std::string_view separator) {
  std::string joined;
  for (const std::string& text : texts) {
    if (!joined.empty()) joined += separator;
    joined += text;
  }
  return joined;
}

// The user's command text is shown escaped, never obeyed by the terminal.
std::string noHelpTopic(std::string_view name) {
  return "No help topic for '" + sdk::tarvenn::terminal::VisibleText(name) + "'\n";
}

// The result points into `commands`, so that list must outlive it unchanged. The first match wins
// when names repeat.
const Command* findCommand(const std::vector<Command>& commands, std::string_view name) {
  for (const Command& command : commands) {
    if (command.HasName(name)) return &command;
  }
  return nullptr;
}

}  // namespace

std::vector<Command> App::AllCommands() const {
  std::vector<Command> all = commands;
  Command help;
  help.name = "help";
  help.aliases = {"h"};
  help.usage = "Shows a list of commands or help for one command";
  help.argsUsage = "[command]";
  // Captures this App by pointer, so the returned commands must not be used after it is gone or
  // moved. AllCommands is called again only when the action runs, not while the list is built, so
  // the recursion ends.
  help.action = [this](const CommandInvocation& invocation) {
    if (invocation.Args().empty()) {
      print(AppHelp());
      return kExitSuccess;
    }
    const std::string& topic = invocation.Args().front();
    const std::vector<Command> known = AllCommands();
    if (const Command* command = findCommand(known, topic)) {
      print(CommandHelp(*command));
      return kExitSuccess;
    }
    printError(noHelpTopic(topic));
    return kExitUnknownCommand;
  };
  // Added last, so an application command that is itself named "help" or "h" is found first.
  all.push_back(std::move(help));
  return all;
}

int App::Run(const std::vector<std::string>& arguments) const {
  std::span<const std::string> rest(arguments);
  // The check keeps an empty list away from subspan(1), which needs at least one element; it then
  // counts as no command.
  if (!rest.empty()) rest = rest.subspan(1);

  FlagSet appFlags({helpFlag(), versionFlag()});
  // For {"prog", "show", "-h"} parsing stops at "show" and leaves {"show", "-h"}, so that -h
  // belongs to the command and not to the application.
  auto left = appFlags.Parse(rest);
  if (!left) {
    print("Incorrect Usage. " + left.error().Message() + "\n\n" + AppHelp());
    return kExitUsageError;
  }
  if (appFlags.Bool("help")) {
    print(AppHelp());
    return kExitSuccess;
  }
  if (appFlags.Bool("version")) {
    print(name + " version " + version + "\n");
    return kExitSuccess;
  }

  // Kept in a local because `command` points into it until the action has returned.
  const std::vector<Command> all = AllCommands();
  const std::string commandName = left->empty() ? std::string() : left->front();
  const Command* command = left->empty() ? findCommand(all, "help") : findCommand(all, commandName);
  if (command == nullptr) {
    printError(noHelpTopic(commandName));
    return kExitUnknownCommand;
  }

  std::vector<Flag> flags = command->flags;
  // Added to a copy of the flags, so -h is accepted while CommandHelp, which lists command.flags,
  // does not show it.
  flags.push_back(helpFlag());
  const std::span<const std::string> tail = left->empty()
                                                ? std::span<const std::string>()
                                                : std::span<const std::string>(*left).subspan(1);
  auto invocation = ParseInvocation(command->name, std::move(flags), tail);
  if (!invocation) {
    print("Incorrect Usage: " + invocation.error().Message() + "\n\n" + CommandHelp(*command));
    return kExitUsageError;
  }
  // Tested before the action, so a command asked for help does none of its work.
  if (invocation->Bool("help")) {
    print(CommandHelp(*command));
    return kExitSuccess;
  }
  // Calling an empty std::function would throw, so a command without an action just succeeds.
  return command->action ? command->action(*invocation) : kExitSuccess;
}

void App::print(std::string_view text) const {
  (out != nullptr ? *out : sdk::tarvenn::terminal::StdoutWriter()).Write(text);
}

void App::printError(std::string_view text) const {
  (err != nullptr ? *err : sdk::tarvenn::terminal::StderrWriter()).Write(text);
}

std::string App::AppHelp() const {
  const std::string program = helpName.empty() ? ProgramFileName() : helpName;
  std::string text = "NAME:\n   " + name;
  if (!usage.empty()) text += " - " + usage;
  text +=
      "\n\nUSAGE:\n   " + program + " [global options] command [command options] [arguments...]\n";
  if (!version.empty()) text += "\nVERSION:\n   " + version + "\n";
  text += "\nCOMMANDS:";
  for (const Command& command : AllCommands()) {
    // The tab ends the name column; AlignTabs lays the columns out once the whole text is built.
    text += "\n     " + join(command.Names(), ", ") + "\t" + command.usage;
  }
  text += "\n\nGLOBAL OPTIONS:\n   " + FlagHelpLine(helpFlag()) + "\n   " +
          FlagHelpLine(versionFlag()) + "\n";
  return AlignTabs(text);
}

std::string App::CommandHelp(const Command& command) const {
  const std::string program = helpName.empty() ? ProgramFileName() : helpName;
  const std::string commandHelpName = program + " " + command.name;
  std::string text =
      "NAME:\n   " + commandHelpName + " - " + command.usage + "\n\nUSAGE:\n   " + commandHelpName;
  if (!command.flags.empty()) text += " [command options]";
  text += " " + (command.argsUsage.empty() ? std::string("[arguments...]") : command.argsUsage);
  if (!command.description.empty()) text += "\n\nDESCRIPTION:\n   " + command.description;
  if (!command.flags.empty()) {
    text += "\n\nOPTIONS:\n   ";
    // Each flag line ends by starting the next one with its indent, the first indent coming from
    // the heading.
    for (const Flag& flag : command.flags) text += FlagHelpLine(flag) + "\n   ";
  }
  text += "\n";
  return AlignTabs(text);
}

}  // namespace cli
