#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cli {

// What a flag holds: a truth value that is off unless given, or one text that
// defaults to the empty text.
enum class FlagKind { kBool, kString };

// One command-line flag. `name` may list several names separated by ", "
// ("help, h"); each is accepted with one or two dashes.
struct Flag {
  std::string name;
  std::string usage;
  FlagKind kind = FlagKind::kBool;
};

Flag BoolFlag(std::string name, std::string usage);
Flag StringFlag(std::string name, std::string usage);

// The names of a flag, in the order written, without blanks.
std::vector<std::string> FlagNames(const Flag& flag);

// The help line of a flag before alignment: each name with "-" (one letter)
// or "--" (longer), followed by " value" for a text flag, joined by ", ",
// then a tab and the usage text. Examples: "--json\tPrint ...",
// "-p value\tName of ...", "--help, -h\tshow help".
std::string FlagHelpLine(const Flag& flag);

}  // namespace cli
