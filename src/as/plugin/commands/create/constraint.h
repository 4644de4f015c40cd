#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace as::plugin::commands::create {

// The parsed form of a constraint string "default,bottom,top[,unit]". -1
// stands for "none" in the three numbers, so a value of -1 from the service
// means the same as "x".
struct Constraint {
  std::int64_t Default = -1;
  std::int64_t Bottom = -1;
  std::int64_t Top = -1;
  // Shown right after every number: "", "%" or a blank and the translated
  // unit word.
  std::string Unit;
};

// Parses a constraint string. Fewer than three fields, or a bottom or top
// field that is neither "x" nor a decimal integer, is a fault of the
// service's data and throws sdk::common::Abort with its text.
Constraint getConstraint(std::string_view constraintString);

// The text that follows a number question, such as "([1...100], default:
// 30)"; empty when the constraint has no default and no bounds.
std::string getConstraintPrompt(const Constraint& constraint);

// The fields of a constraint string: the texts between the commas.
std::vector<std::string> splitFields(std::string_view text);

// A decimal integer: an optional sign and digits that fit 64 bits, nothing
// else.
std::optional<std::int64_t> parseDecimal(std::string_view text);

}  // namespace as::plugin::commands::create
