/*
 * Builds flag descriptions and splits their name lists, which the help line and the flag parser's
 * name index both rely on.
 */
#include "cli/flag.h"

#include <utility>

namespace cli {

Flag BoolFlag(std::string name, std::string usage) {
  return Flag{std::move(name), std::move(usage), FlagKind::kBool};
}

Flag StringFlag(std::string name, std::string usage) {
  return Flag{std::move(name), std::move(usage), FlagKind::kString};
}

std::vector<std::string> FlagNames(const Flag& flag) {
  std::vector<std::string> names;
  std::string_view rest = flag.name;
  // For "help, h" the first comma is at 4, giving "help"; the rest " h" is trimmed to "h", and
  // finding no comma ends the loop. Empty pieces are skipped.
  while (true) {
    const std::size_t comma = rest.find(',');
    std::string_view piece = rest.substr(0, comma);
    while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
    while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
    if (!piece.empty()) names.emplace_back(piece);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return names;
}

std::string FlagHelpLine(const Flag& flag) {
  std::string line;
  for (const std::string& name : FlagNames(flag)) {
    if (!line.empty()) line += ", ";
    line += name.size() == 1 ? "-" : "--";
    line += name;
    // Added for every name, so a text flag "path, p" shows as "--path value, -p value".
    if (flag.kind == FlagKind::kString) line += " value";
  }
  line += '\t';
  line += flag.usage;
  return line;
}

}  // namespace cli
