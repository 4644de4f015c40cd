/*
 * Parses command-line flags and keeps their values for later queries. The constructor maps every
 * name of a flag to one index, and that index picks both the flag's description and its value
 * slot, so a value given under one name is read back under another. Parse fills the slots and
 * returns the texts it did not use; the getters read the slots, so they are of use after Parse.
 */
#include "cli/flag_set.h"

#include <cstdio>
#include <utility>

#include "sdk/tarvenn/terminal/visible_text.h"

namespace cli {

namespace {

using sdk::common::Error;

// A value as an error message shows it: in double quotes, with a double
// quote and a backslash escaped by a backslash, line feed, tab and carriage
// return as \n, \t and \r, every other control byte (below 0x20, and 0x7f)
// as \x and two lower-case hex digits, and all other bytes as they are.
std::string quote(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test below 0x20;
    // the unsigned copy prevents that.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        quoted += "\\\"";
        break;
      case '\\':
        quoted += "\\\\";
        break;
      case '\n':
        quoted += "\\n";
        break;
      case '\t':
        quoted += "\\t";
        break;
      case '\r':
        quoted += "\\r";
        break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          // Backslash, x, two hex digits and the closing null make five bytes.
          char escaped[5];
          std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
          quoted += escaped;
        } else {
          quoted += c;
        }
    }
  }
  quoted += '"';
  return quoted;
}

// Only these exact spellings count, so "yes" or "tRUE" fails; `value` is then left as it was.
bool parseBool(std::string_view text, bool& value) {
  for (const std::string_view yes : {"1", "t", "T", "TRUE", "true", "True"}) {
    if (text == yes) {
      value = true;
      return true;
    }
  }
  for (const std::string_view no : {"0", "f", "F", "FALSE", "false", "False"}) {
    if (text == no) {
      value = false;
      return true;
    }
  }
  return false;
}

}  // namespace

// values_ is sized from flags_, not from the parameter, which has been moved from by then; flags_
// must therefore be declared before values_.
FlagSet::FlagSet(std::vector<Flag> flags) : flags_(std::move(flags)), values_(flags_.size()) {
  for (std::size_t index = 0; index < flags_.size(); ++index) {
    for (std::string& name : FlagNames(flags_[index])) {
      indexByName_.emplace(std::move(name), index);
    }
  }
}

sdk::common::Result<std::vector<std::string>> FlagSet::Parse(std::span<const std::string> args) {
  std::size_t next = 0;
  while (next < args.size()) {
    const std::string& text = args[next];
    // An empty text, a lone "-" or a text without a dash ends the flags and stays in the
    // leftovers.
    if (text.size() < 2 || text[0] != '-') break;
    std::size_t dashes = 1;
    if (text[1] == '-') {
      dashes = 2;
      if (text.size() == 2) {  // "--" ends the flags
        ++next;
        break;
      }
    }
    std::string_view name = std::string_view(text).substr(dashes);
    // Refuses forms such as "---x" and "-=x", which have no usable name after the dashes.
    if (name.empty() || name[0] == '-' || name[0] == '=') {
      return std::unexpected(Error("bad flag syntax: " + text));
    }
    ++next;

    bool hasValue = false;
    std::string_view value;
    // Split at the first "=", so "--name=a=b" gives the value "a=b", and "--name=" gives an empty
    // value that still counts as given.
    if (const std::size_t equals = name.find('='); equals != std::string_view::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
      hasValue = true;
    }

    const auto found = indexByName_.find(name);
    if (found == indexByName_.end()) {
      // The flag is the user's text, shown escaped.
      return std::unexpected(
          Error("flag provided but not defined: -" + sdk::tarvenn::terminal::VisibleText(name)));
    }
    const Flag& flag = flags_[found->second];
    Value& slot = values_[found->second];

    if (flag.kind == FlagKind::kBool) {
      // A bare bool flag means true and never takes the next text: in "--json false" the "false"
      // is left over, while "--json=false" turns the flag off.
      bool parsed = true;
      if (hasValue && !parseBool(value, parsed)) {
        // quote leaves C1 controls as they are.
        return std::unexpected(Error("invalid boolean value " +
                                     sdk::tarvenn::terminal::VisibleText(quote(value)) + " for -" +
                                     std::string(name) + ": parse error"));
      }
      slot.boolean = parsed;
    } else {
      // The next text is taken whatever it looks like, so "-p --json" sets p to "--json".
      if (!hasValue && next < args.size()) {
        value = args[next++];
        hasValue = true;
      }
      if (!hasValue) {
        return std::unexpected(Error("flag needs an argument: -" + std::string(name)));
      }
      slot.text = std::string(value);
    }
    // A repeated flag overwrites its slot, so the last value wins.
    slot.set = true;
  }
  return std::vector<std::string>(args.begin() + static_cast<std::ptrdiff_t>(next), args.end());
}

// Null for a name no flag has; the getters then answer as if the flag had not been given, so a
// misspelt name raises no error.
const FlagSet::Value* FlagSet::find(std::string_view name) const {
  const auto found = indexByName_.find(name);
  return found == indexByName_.end() ? nullptr : &values_[found->second];
}

bool FlagSet::Bool(std::string_view name) const {
  const Value* value = find(name);
  return value != nullptr && value->boolean;
}

std::string FlagSet::String(std::string_view name) const {
  const Value* value = find(name);
  return value != nullptr ? value->text : std::string();
}

// Tells "--json=false" from no flag at all, where Bool gives false for both.
bool FlagSet::IsSet(std::string_view name) const {
  const Value* value = find(name);
  return value != nullptr && value->set;
}

}  // namespace cli
