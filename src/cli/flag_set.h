#pragma once

#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/flag.h"
#include "sdk/common/error.h"

namespace cli {

// The flags of one application or command, with the values parsed from a
// command line. Every name of a flag ("help, h") refers to the same value.
class FlagSet {
 public:
  FlagSet() = default;
  explicit FlagSet(std::vector<Flag> flags);

  // Parses flags from the front of `args` and returns the texts left over.
  // Parsing stops before the first text that is not a flag ("-" alone
  // counts as not a flag) and after "--", which is dropped. A flag is
  // written -name or --name; a text flag takes its value after "=" or as the
  // next text (whatever it looks like); a bool flag takes no separate value
  // but accepts "=" with 1, t, T, TRUE, true, True, 0, f, F, FALSE, false or
  // False. Errors read "flag provided but not defined: -x", "flag needs an
  // argument: -start-time", "invalid boolean value \"x\" for -json: parse
  // error" and "bad flag syntax: ---x".
  sdk::common::Result<std::vector<std::string>> Parse(std::span<const std::string> args);

  // The value of a bool flag (false when not given or not defined).
  bool Bool(std::string_view name) const;
  // The value of a text flag (empty when not given or not defined).
  std::string String(std::string_view name) const;
  // Whether the flag was given at all, also with an empty value.
  bool IsSet(std::string_view name) const;

  const std::vector<Flag>& Flags() const { return flags_; }

 private:
  struct Value {
    bool set = false;
    bool boolean = false;
    std::string text;
  };
  const Value* find(std::string_view name) const;

  std::vector<Flag> flags_;
  std::vector<Value> values_;  // one per flag
  std::map<std::string, std::size_t, std::less<>> indexByName_;
};

}  // namespace cli
