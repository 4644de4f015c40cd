/*
 * Lists a command's names, the main one first, and matches a text against them exactly, letter
 * case included.
 */
#include "cli/command.h"

namespace cli {

std::vector<std::string> Command::Names() const {
  std::vector<std::string> names{name};
  names.insert(names.end(), aliases.begin(), aliases.end());
  return names;
}

bool Command::HasName(std::string_view text) const {
  if (text == name) return true;
  for (const std::string& alias : aliases) {
    if (text == alias) return true;
  }
  return false;
}

}  // namespace cli
